/*
 * Runs the Add All command as a chain of numbered steps of a Procedure built with the error
 * reporter and the command's tag. It asks for an extension, then a folder, and saves each answer
 * to the settings. It then walks the folder tree and appends each file the per-file filter keeps.
 * An empty answer ends the command before anything later is saved or scanned. The busy state is
 * set only for the scan and then put back as it was.
 */
#include "scan/AddAllCommand.h"

#include "app/ApplicationTitle.h"
#include "app/BusyState.h"
#include "app/ErrorTags.h"
#include "app/FileList.h"
#include "app/Procedure.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "platform/Dialogs.h"
#include "platform/FileListing.h"
#include "platform/FolderPicker.h"
#include "scan/FolderFiles.h"
#include "scan/FolderWalk.h"
#include "scan/YieldPacer.h"

#include <optional>

namespace {

QString extensionPrompt() {
    return QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
           QStringLiteral("(* for all files, txt for all txt files, doc for all doc files, etc.)");
}

const QString kExtensionKey = QStringLiteral("Extension");
const QString kLastFolderKey = QStringLiteral("LastFolder");

// The listing pattern for the answer: "*" gives "*.*", every file.
QString patternFor(const QString& extension) { return QStringLiteral("*.") + extension; }

}  // namespace

void addAllCommand(const Services& services, FileList& list, BusyState& busy) {
    Procedure procedure(services.errors, QString::fromLatin1(ErrorTags::kAddAll));
    QString extension;
    procedure.step(100, [&] {
        // The saved extension is offered as the default, or "png" when none was saved; a cancelled
        // dialog gives no value and is treated like an empty answer.
        const std::optional<QString> answer =
            services.dialogs.askText(extensionPrompt(), services.applicationTitle.text(),
                                     services.settings.read(kExtensionKey, QStringLiteral("png")));
        extension = answer.value_or(QString());
        if (!extension.isEmpty()) services.settings.save(kExtensionKey, extension);
    });
    // An empty extension ends the command before any folder is asked for, so no extension is
    // saved.
    if (procedure.test(102, [&] { return extension.isEmpty(); })) return;

    QString folder;
    procedure.step(104, [&] {
        folder = BrowseForFolder(services.dialogs, QStringLiteral("Please select folder:"),
                                 services.settings.read(kLastFolderKey, QString()));
    });
    if (procedure.test(106, [&] { return folder.isEmpty(); })) return;
    QString chosen;
    procedure.step(333, [&] { chosen = folder; });
    procedure.step(334, [&] { services.settings.save(kLastFolderKey, chosen); });

    // A join that set the busy state before keeps it when the scan ends.
    const bool wasBusy = busy.isBusy();
    procedure.step(112, [&] { busy.setBusy(true); });
    QStringList folders;
    // The walk takes folder paths ending in "/", so the chosen folder gets one here; step 120
    // chops it off again before its files are listed.
    procedure.step(114, [&] { folders = {folder + QLatin1Char('/')}; });
    procedure.step(116, [&] { GetSubDirectories2016(folders, true, services.errors); });
    // The window keeps up while the files are added, also in a large folder.
    YieldPacer pacer(services.clock);
    for (const QString& found : folders) {
        QString current;
        procedure.step(120, [&] { current = found.chopped(1); });
        QStringList names;
        // With the extension "txt" the pattern is "*.txt", matched against each name in the
        // current folder.
        procedure.step(122, [&] { names = ListFiles(current, patternFor(extension)); });
        for (const QString& name : names) {
            // Pacing once per file, not once per folder, keeps the window handling events inside a
            // single large folder too.
            procedure.step(124, [&] { pacer.pace(); });
            std::optional<QString> path;
            procedure.step(126, [&] { path = collectedPath(current, name); });
            // collectedPath gives nothing for names starting with "~", files that vanished and
            // hidden archive files, which are then skipped.
            if (path) procedure.step(132, [&] { list.append(*path); });
        }
    }
    procedure.step(136, [&] { busy.setBusy(wasBusy); });
}
