/*
 * Records and reloads the shipped sample pictures through one scrambled setting. BuildSampleList
 * lists the Samples folder and saves the full paths joined with "|". LoadSampleFiles reverses that
 * with the same key and separator, appends the paths that still exist, then offers to open the
 * folder. Both functions must keep that key and separator in step, or the stored list no longer
 * reads back.
 */
#include "app/SampleFiles.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorTags.h"
#include "app/FileList.h"
#include "app/Helpers.h"
#include "app/Procedure.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "platform/Dialogs.h"
#include "platform/FileListing.h"
#include "platform/Shell.h"

#include <QStringList>

namespace {

const QString kSnapshotKey = QStringLiteral("Snapshot");
const QString kScrambleKey = QStringLiteral("marzipol");
const QChar kSeparator = QLatin1Char('|');

}  // namespace

QString sampleFolder(const QString& applicationFolder) {
    return applicationFolder + QStringLiteral("/Samples");
}

void BuildSampleList(const Services& services) {
    const QString folder = sampleFolder(services.applicationFolder);
    QStringList paths;
    for (const QString& name : ListFiles(folder, QStringLiteral("*.*")))
        paths << folder + QLatin1Char('/') + name;
    services.settings.save(kSnapshotKey, ScrambleText(paths.join(kSeparator), kScrambleKey));
}

void LoadSampleFiles(const Services& services, FileList& fileList) {
    // A missing key reads as "False", which unscrambles to a name that is no file.
    const QString recorded =
        UnscrambleText(services.settings.read(kSnapshotKey, QStringLiteral("False")), kScrambleKey);
    // Splitting an empty text would give one empty path, so an empty record (no sample files at
    // build time) is turned into no paths.
    const QStringList paths = recorded.isEmpty() ? QStringList{} : recorded.split(kSeparator);
    for (const QString& path : paths) {
        // Checking the list first keeps a repeated load from adding the same path twice.
        if (PathExists(path) && !ListContains(fileList, path)) fileList.append(path);
    }

    const MessageAnswer answer = services.dialogs.showMessage(
        QStringLiteral("Would you like this software to open the folder where these sample "
                       "files are stored (so that you can view them before working with them)?"),
        services.applicationTitle.text(), MessageButtons::YesNo, MessageIcon::None);
    if (answer == MessageAnswer::Yes)
        services.shell.openFolder(sampleFolder(services.applicationFolder) + QLatin1Char('/'));
}

void loadSamplesCommand(const Services& services, FileList& fileList) {
    Procedure procedure(services.errors, QString::fromLatin1(ErrorTags::kLoadSamples));
    procedure.step(100, [&] { LoadSampleFiles(services, fileList); });
}
