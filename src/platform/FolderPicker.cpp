#include "platform/FolderPicker.h"

#include "platform/Dialogs.h"

QString BrowseForFolder(Dialogs& dialogs, const QString& title, const QString& startFolder) {
    QString chosen = dialogs.browseForFolder(title, startFolder);
    // The dialog's answer ends at a NUL, as a path always does.
    const qsizetype end = chosen.indexOf(QChar(0));
    if (end >= 0) chosen.truncate(end);
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/'))) chosen.chop(1);
    return chosen;
}
