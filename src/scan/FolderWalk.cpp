#include "scan/FolderWalk.h"

#include "app/ErrorTags.h"
#include "app/Helpers.h"
#include "app/Procedure.h"
#include "platform/EventLoop.h"
#include "platform/FileAttributes.h"
#include "platform/FileProbe.h"
#include "platform/FolderReading.h"

#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <optional>

namespace {

constexpr int kLongestPath = 259;
constexpr int kHiddenSystemFolder = 22;
constexpr int kHiddenSystemJunction = 1046;

// The folder's real place, so that two ways to one folder count as one.
QString folderIdentity(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? NormalizePath(folder) : canonical;
}

bool isDriveRoot(const QString& folder) { return folderIdentity(folder) == QLatin1String("/"); }

// A listing that ended because the folder is gone or may not be read; the walk
// drops such a folder quietly.
bool isQuietListingFailure(int error) {
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR;
}

bool isFollowableName(const QString& name) {
    return name.size() <= kLongestPath && !HasUnusualCharacters(name) &&
           !name.contains(QLatin1Char('?')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// One walk over a folder collection and, level by level, everything below it. It
// remembers every folder it has collected, so a link back up the tree ends there.
class FolderWalk {
public:
    FolderWalk(ErrorReporter& errors, const QStringList& folders) : m_errors(errors) {
        for (const QString& folder : folders) m_collected.insert(folderIdentity(folder));
    }

    void walk(QStringList& folders, bool recurse) {
        Procedure procedure(m_errors, QString::fromLatin1(ErrorTags::kFolderWalk));
        QStringList newFolders;
        procedure.step(100, [&] { newFolders.reserve(folders.size()); });
        bool listingStarted = false;
        const QStringList examined = folders;
        for (const QString& folder : examined) {
            if (!procedure.test(108, [&] { return IsDirectory(folder); })) continue;
            if (!procedure.test(110, [&] { return folder.size() <= kLongestPath; })) continue;
            std::optional<int> attributes;
            int lookupError = 0;
            procedure.step(112, [&] {
                attributes = fileAttributes(folder, &lookupError);
                if (attributes || listingStarted) return;
                throw StepFailure(QStringLiteral("The folder %1 cannot be examined: %2")
                                      .arg(folder, systemErrorText(lookupError)));
            });
            if (!attributes && listingStarted) {
                // Once listing has begun, a folder that cannot be looked up is
                // handled like one whose listing failed.
                if (isQuietListingFailure(lookupError)) folders.removeOne(folder);
                continue;
            }
            procedure.step(114, yieldToEvents);
            // Attributes that could not be read were reported above; the folder is
            // then listed, and a listing that fails drops it quietly.
            if (attributes && !procedure.test(116, [&] {
                    return walkEntersFolder(*attributes, isDriveRoot(folder));
                })) {
                continue;
            }
            listingStarted = true;
            listSubFolders(procedure, folder, folders, newFolders);
        }
        if (recurse && !newFolders.isEmpty()) {
            procedure.step(150, [&] { walk(newFolders, true); });
        }
        for (const QString& found : newFolders) {
            if (!procedure.test(152, [&] { return IsDirectory(found); })) continue;
            procedure.step(154, yieldToEvents);
            procedure.step(156, [&] {
                int error = 0;
                const std::optional<int> attributes = fileAttributes(found, &error);
                if (!attributes) {
                    throw StepFailure(QStringLiteral("The folder %1 cannot be examined: %2")
                                          .arg(found, systemErrorText(error)));
                }
                if (walkEntersFolder(*attributes, isDriveRoot(found))) folders.append(found);
            });
        }
    }

private:
    // Appends the sub-folders of `folder` to `newFolders`. A listing that fails
    // keeps what it found; a folder that vanished or may not be read leaves
    // `folders`.
    void listSubFolders(Procedure& procedure, const QString& folder, QStringList& folders,
                        QStringList& newFolders) {
        const FolderReading reading = readFolder(folder);
        for (const FolderEntry& entry : reading.entries) {
            if (!entry.isFolder) continue;
            procedure.step(118, yieldToEvents);
            procedure.step(120, [&] {
                if (!isFollowableName(entry.name)) return;
                const QString subFolder = folder + entry.name + QLatin1Char('/');
                const QString identity = folderIdentity(subFolder);
                if (m_collected.contains(identity)) return;
                m_collected.insert(identity);
                newFolders.append(subFolder);
            });
        }
        if (reading.error != 0 && isQuietListingFailure(reading.error)) folders.removeOne(folder);
    }

    ErrorReporter& m_errors;
    QSet<QString> m_collected;
};

}  // namespace

bool walkEntersFolder(int attributes, bool isDriveRoot) {
    return isDriveRoot ||
           (attributes != kHiddenSystemFolder && attributes != kHiddenSystemJunction);
}

void GetSubDirectories2016(QStringList& folders, bool recurse, ErrorReporter& errors) {
    FolderWalk(errors, folders).walk(folders, recurse);
}

bool HasUnusualCharacters(const QString& text) {
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?' || code == 0xFFFD) {
            return true;
        }
    }
    return false;
}
