/*
 * Runs the output-folder command as a protected procedure. It reads the last folder from the
 * settings and opens the folder dialog there. A non-empty choice is remembered in the member and
 * in the setting. The choice is then handed, ending in "/", to the output-folder callback.
 */
#include "app/OutputFolderCommand.h"

#include "app/ErrorTags.h"
#include "app/Procedure.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "platform/FolderPicker.h"

#include <utility>

namespace {
const QString kLastFolderKey = QStringLiteral("LastFolderDot");
}

OutputFolderCommand::OutputFolderCommand(const Services& services,
                                         SetOutputFolderText setOutputFolderText)
    : m_services(services), m_setOutputFolderText(std::move(setOutputFolderText)) {}

void OutputFolderCommand::run() {
    Procedure procedure(m_services.errors, QString::fromLatin1(ErrorTags::kPickOutputFolder));
    procedure.step(
        100, [&] { m_lastOutputFolder = m_services.settings.read(kLastFolderKey, QString()); });
    // A dialog that fails counts as a cancel.
    QString chosen;
    procedure.step(100, [&] {
        chosen = BrowseForFolder(m_services.dialogs, QStringLiteral("Please select folder:"),
                                 m_lastOutputFolder);
    });
    // An empty choice (a cancel or a failed dialog) ends the command and leaves the remembered
    // folder and the setting unchanged.
    if (!procedure.test(102, [&] { return !chosen.isEmpty(); })) return;
    procedure.step(104, [&] { m_lastOutputFolder = chosen; });
    procedure.step(104, [&] { m_services.settings.save(kLastFolderKey, chosen); });
    // The folder dialog gives a folder without its final "/", except the root.
    if (procedure.test(104, [&] { return !chosen.endsWith(QLatin1Char('/')); })) {
        // A test that throws counts as true, so this branch also runs then and appends "/".
        procedure.step(106, [&] { m_setOutputFolderText(chosen + QLatin1Char('/')); });
    } else {
        procedure.step(108, [&] { m_setOutputFolderText(chosen); });
    }
}
