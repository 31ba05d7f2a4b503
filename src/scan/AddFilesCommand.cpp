/*
 * Builds the open dialog's answer in the single-text form and parses it back to add the chosen PNG
 * files. openDialogResult packs the chosen paths into one NUL-separated text that starts with
 * their common folder. addFilesCommand checks that text against the dialog's room and then splits
 * it. One part is a single path, added as it is. More parts are the folder followed by names, each
 * joined to the folder and normalized.
 */
#include "scan/AddFilesCommand.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorTags.h"
#include "app/FileList.h"
#include "app/Helpers.h"
#include "app/Procedure.h"
#include "app/Services.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace {

// The deepest folder that holds every path ("" standing for the root).
QString commonFolder(const QStringList& paths) {
    // Called only with two or more paths; it starts from the first path's folder and cuts one
    // level per round until every path lies below it. For example, /a/b/x.png and /a/c/y.png start
    // at /a/b and stop at /a.
    const QString& first = paths.first();
    QString folder = first.left(std::max<qsizetype>(0, first.lastIndexOf(QLatin1Char('/'))));
    const auto holdsAll = [&] {
        return std::all_of(paths.begin(), paths.end(), [&](const QString& path) {
            return path.startsWith(folder + QLatin1Char('/'));
        });
    };
    while (!folder.isEmpty() && !holdsAll()) {
        folder.truncate(std::max<qsizetype>(0, folder.lastIndexOf(QLatin1Char('/'))));
    }
    return folder;
}

QString tooManyFilesMessage() {
    return QStringLiteral("You've selected too many files to add.") + QStringLiteral("\r\r") +
           QStringLiteral("Please try adding via the \"Add All\" button.");
}

}  // namespace

QString openDialogResult(const QStringList& chosenPaths) {
    if (chosenPaths.isEmpty()) return {};
    if (chosenPaths.size() == 1) return chosenPaths.first();
    const QString folder = commonFolder(chosenPaths);
    // An empty common folder stands for the root and is written as "/"; names are still cut after
    // folder.size()+1 characters, so "/x.png" gives "x.png".
    QString result = folder.isEmpty() ? QStringLiteral("/") : folder;
    // Each name is the path after the folder and its "/": with the folder /a, "/a/c/y.png" gives
    // "c/y.png", so a name may hold sub-folders.
    for (const QString& path : chosenPaths) result += QChar(0) + path.mid(folder.size() + 1);
    return result;
}

void addFilesCommand(const Services& services, FileList& list) {
    Procedure procedure(services.errors, QString::fromLatin1(ErrorTags::kAddFiles));
    OpenFilesRequest request;
    procedure.step(104, [&] { request = OpenFilesRequest{}; });
    procedure.step(106, [&] { request.multiSelect = true; });
    procedure.step(108, [&] {
        request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
    });
    procedure.step(110, [&] {
        request.filterText = QStringLiteral("PNG (*.png)");
        request.patterns = {QStringLiteral("*.png")};
    });
    QString result;
    bool tooMany = false;
    procedure.step(112, [&] {
        result = openDialogResult(services.dialogs.openFiles(request));
        // The +1 counts the closing NUL the dialog's room must also hold; this check comes before
        // the emptiness test, so an oversized choice shows the message and adds nothing.
        tooMany = result.size() + 1 > kOpenDialogBufferLength;
    });
    if (tooMany) {
        services.dialogs.showMessage(tooManyFilesMessage(), services.applicationTitle.text(),
                                     MessageButtons::Ok, MessageIcon::None);
        return;
    }
    if (procedure.test(114, [&] { return result.isEmpty(); })) return;
    QStringList parts;
    procedure.step(116, [&] { parts = result.split(QChar(0)); });
    // One part means a single chosen path with no NUL in it, appended as the dialog gave it and
    // not normalized.
    if (procedure.test(118, [&] { return parts.size() == 1; })) {
        QString path;
        procedure.step(120, [&] { path = parts.first(); });
        procedure.step(122, [&] { list.append(path); });
        return;
    }
    // After the single-part case, any answer left has at least two parts: the folder and one or
    // more names.
    if (!procedure.test(124, [&] { return parts.size() > 1; })) return;
    qsizetype first = 0;
    qsizetype last = 0;
    procedure.step(126, [&] { first = 1; });
    procedure.step(128, [&] { last = parts.size() - 1; });
    for (qsizetype i = first; i <= last; ++i) {
        QString path;
        // Part 0 is the folder and parts 1 onward are names; each is rejoined with "/" and then
        // put in normal form.
        procedure.step(136, [&] { path = parts.at(0) + QLatin1Char('/') + parts.at(i); });
        procedure.step(138, [&] { path = NormalizePath(path); });
        procedure.step(140, [&] { list.append(path); });
    }
}
