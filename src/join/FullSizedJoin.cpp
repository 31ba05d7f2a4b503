#include "join/FullSizedJoin.h"

#include "app/FileList.h"
#include "app/Procedure.h"
#include "join/JoinControls.h"
#include "join/JoinFiles.h"
#include "join/JoinItems.h"
#include "join/JoinPaths.h"
#include "join/JoinTools.h"
#include "join/ListFileEntry.h"
#include "join/ResultFile.h"
#include "platform/EventLoop.h"

#include <QScopeGuard>

namespace {
const QString kListFileName = QStringLiteral("filelist.txt");
}  // namespace

FullSizedJoin::FullSizedJoin(Procedure& procedure, JoinControls& controls, Clock& clock)
    : m_procedure(procedure), m_controls(controls), m_clock(clock) {}

QStringList FullSizedJoin::run(const QString& outFile) {
    Procedure& p = m_procedure;
    QStringList written;

    QByteArrayView bytes;
    p.step(274, [&] { bytes = toolBytes(EmbeddedTool::Joiner); });
    p.step(276, [&] { writeToolFresh(bytes, toolPath(EmbeddedTool::Joiner)); });
    p.step(280, [&] { removeEarlierResult(m_controls); });
    QString stem;
    p.step(282, [&] { stem = dotSplit(outFile).stem; });
    QString outputPath;
    p.step(294, [&] { outputPath = stem + QStringLiteral("png"); });

    QString listText;
    int count = 0;
    p.step(298, [&] { count = m_controls.fileList().count(); });
    for (int i = 1; i <= count; ++i) {
        QString path;
        p.step(298, [&] {
            path = itemText(m_controls, i);
            showItemProgress(m_controls, i, path);
            yieldToEvents();
        });
        p.step(302, [&] {
            // An entry that cannot be read (missing, a named pipe, a device, a
            // folder) and a path the joiner would read back as another path are
            // reported and left out, as the reduced-size join's copy step does;
            // the joiner would skip a missing file without a word.
            requireListFileEntry(path);
            requireReadableFile(path);
            listText += path + QStringLiteral("\r\n");
            PauseSeconds(m_clock, 1);
        });
    }

    if (!p.test(306, [&] { return listText.isEmpty(); })) {
        p.step(308, [&] { listText.chop(2); });
        p.step(310, [&] {
            WriteTextFile(listText, joinTempFolder() + QLatin1Char('/') + kListFileName);
        });
        // The direction is read now, after the list has been gathered.
        QString direction;
        if (p.test(312, [&] { return m_controls.horizontalSelected(); }))
            direction = QStringLiteral("horizontal");
        else if (p.test(316, [&] { return m_controls.verticalSelected(); }))
            direction = QStringLiteral("vertical");
        if (!direction.isEmpty()) {
            p.step(direction == QStringLiteral("horizontal") ? 314 : 318, [&] {
                // The tool replaces the result; a file left from before (one that
                // could not be removed) must not pass for this join's result.
                // What the tool wrote counts even when it then failed.
                const ResultFile result(outputPath, listNamesFile(m_controls, outputPath));
                const auto record = qScopeGuard([&] {
                    if (result.written()) written << outputPath;
                });
                runTool(
                    EmbeddedTool::Joiner,
                    {direction, joinTempFolder() + QLatin1Char('/') + kListFileName, outputPath});
            });
        }
    }
    p.step(322, [&] { RemoveFile(toolPath(EmbeddedTool::Joiner)); });
    return written;
}
