/*
 * Carries out the "Start Joining" click as a run of numbered tests and steps, each run through a
 * Procedure bound to the error services. run() checks the file list and the output folder, marks
 * the command busy, and hands the join to runJoin. runJoin takes the temporary-folder lock and
 * records the output as debris before JoinImages runs. While the join yields to events, stopJoin
 * can stop the waited child and remove that debris. The closing message depends only on whether
 * the join returned any written file.
 */
#include "join/StartJoiningCommand.h"

#include "app/ApplicationTitle.h"
#include "app/BusyState.h"
#include "app/ErrorReport.h"
#include "app/ErrorTags.h"
#include "app/FileList.h"
#include "app/Helpers.h"
#include "app/Procedure.h"
#include "join/JoinControls.h"
#include "join/JoinImages.h"
#include "join/JoinPaths.h"
#include "join/ResultFile.h"
#include "join/RunAndWait.h"
#include "platform/Dialogs.h"
#include "platform/TempFolder.h"
#include "platform/TempFolderLock.h"

StartJoiningCommand::StartJoiningCommand(const Services& services, JoinControls& controls)
    : m_services(services), m_controls(controls) {}

void StartJoiningCommand::run() {
    Procedure p(m_services.errors, QString::fromLatin1(ErrorTags::kStartJoining));
    // A press that arrives while an earlier join is yielding to events finds the flag set and
    // returns before anything is touched.
    if (p.test(100, [&] { return m_joinRunning; })) return;
    p.step(102, [&] { m_joinRunning = true; });

    if (p.test(104, [&] { return m_controls.fileList().count() >= 1; })) {
        if (p.test(106, [&] { return IsDirectory(m_controls.outputFolderText()); })) {
            p.step(108, [&] { m_controls.busyState().setBusy(true); });
            QString outFile;
            // No separator is added here, so the folder text is used as given: "/tmp/out/" gives
            // "/tmp/out/joined.bmp".
            p.step(110,
                   [&] { outFile = m_controls.outputFolderText() + QStringLiteral("joined.bmp"); });
            JoinImages join(m_controls, m_services.errors, m_services.clock);
            QStringList written;
            // Vertical is tested first. When neither direction is selected, written stays empty
            // and the failure message follows.
            if (p.test(112, [&] { return m_controls.verticalSelected(); })) {
                p.step(114, [&] { written = runJoin(join, outFile, true); });
            } else if (p.test(116, [&] { return m_controls.horizontalSelected(); })) {
                p.step(118, [&] { written = runJoin(join, outFile, false); });
            }
            // Dropped once the join has returned, so a stopJoin after this point finds no debris
            // to remove.
            m_debris.reset();
            p.step(120, [&] { m_controls.busyState().setBusy(false); });
            p.step(122, [&] { m_controls.setProgress(0, QStringLiteral("Progress Bar")); });
            // "Done." only when this join wrote a picture; a join that wrote nothing
            // (a tool failed, no input could be read, no direction was chosen, the
            // earlier result could not be replaced) says so, and why when it can
            // be seen.
            p.step(126, [&] {
                if (!written.isEmpty()) {
                    showMessage(QStringLiteral("Done."));
                    return;
                }
                QString text = QStringLiteral("Joining failed: no picture was written.");
                // The reason is looked up for the dotSplit stem of outFile with "png" added.
                // outFile is empty only when step 110 did not set it, and then no reason is given.
                const QString reason =
                    outFile.isEmpty()
                        ? QString()
                        : noResultReason(dotSplit(outFile).stem + QStringLiteral("png"));
                if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
                showMessage(text);
            });
        } else {
            p.step(128, [&] {
                showMessage(QStringLiteral("Folder does not exist. Please select another folder."));
            });
        }
    } else {
        p.step(130, [&] { showMessage(QStringLiteral("No files added.")); });
    }
    // Reached on every branch: after a join, after a missing folder, and after an empty list.
    p.step(132, [&] { m_joinRunning = false; });
}

QStringList StartJoiningCommand::runJoin(JoinImages& join, const QString& outFile, bool vertical) {
    // Held until the join ends. A folder that cannot be used is left to the join's
    // own steps, which say why.
    TempFolderLock folder;
    // Refused before the debris is recorded, so a stopJoin at this point removes nothing. The lock
    // is released when folder goes out of scope, after join.run returns or throws.
    if (folder.take() == TempFolderLock::HeldElsewhere)
        throw StepFailure(QStringLiteral("Another Ovinta window is joining pictures in the "
                                         "temporary folder \"%1\"; start this join when that "
                                         "one has finished")
                              .arg(TempFolder::path()));
    // Recorded before join.run starts, so a stopJoin made while the join yields can remove what it
    // has written so far.
    m_debris.emplace(outFile);
    return join.run(outFile, vertical);
}

void StartJoiningCommand::stopJoin() {
    if (!m_joinRunning) return;
    // The child is stopped and waited for before the debris is removed, so no tool is still
    // writing while its files are deleted.
    stopWaitedChild(m_services.clock, kStopGraceMs);
    if (m_debris) m_debris->remove();
}

void StartJoiningCommand::showMessage(const QString& text) {
    m_services.dialogs.showMessage(text, m_services.applicationTitle.text(), MessageButtons::Ok,
                                   MessageIcon::None);
}
