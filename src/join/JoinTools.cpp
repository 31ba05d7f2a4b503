/*
 * Runs the embedded tools from the join's temporary folder and turns every failure into a
 * StepFailure message. toolPath goes through joinTempFolder on each call, so a tool path is only
 * built once the folder has passed its check. runTool hands the path to runChild and picks a
 * message from the result. Start failures, encoded as kRunErrorBase plus an error number, get
 * their own text. Otherwise the message is the tool's last error line, or else how the tool ended.
 */
#include "join/JoinTools.h"

#include "app/ErrorReport.h"
#include "join/RunAndWait.h"
#include "platform/TempFolder.h"

namespace {

// The last line of what a tool said, without white space around it.
QString lastLine(const QString& text) {
    // Blank lines are dropped here, and lines holding only white space are skipped below. For
    // example, "warn\nerror: x\n  \n" gives "error: x".
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (!line->trimmed().isEmpty()) return line->trimmed();
    return {};
}

QString failureText(const QString& path, const ChildRun& run) {
    // Start failures are checked first, because a child that never started said nothing.
    if (run.exitCode == kRunErrorBase + kRunErrorFileNotFound)
        return QStringLiteral("Cannot run the tool \"%1\": it is missing").arg(path);
    if (run.exitCode == kRunErrorBase + kRunErrorPermissionDenied)
        return QStringLiteral(
                   "Cannot run the tool \"%1\": it may not be run there (no "
                   "permission, or the folder's file system does not allow programs "
                   "to run)")
            .arg(path);
    if (const QString said = lastLine(run.errorText); !said.isEmpty()) return said;
    // runChild reports a crash exit as -1.
    if (run.exitCode < 0)
        return QStringLiteral("The tool \"%1\" was stopped before it ended").arg(path);
    return QStringLiteral("The tool \"%1\" failed with exit status %2").arg(path).arg(run.exitCode);
}

}  // namespace

QString joinTempFolder() {
    const TempFolder::Result folder = TempFolder::prepare();
    if (!folder.ok()) throw StepFailure(folder.error);
    return folder.path;
}

QString toolPath(EmbeddedTool tool) {
    return joinTempFolder() + QLatin1Char('/') + embeddedToolFileName(tool);
}

QByteArrayView toolBytes(EmbeddedTool tool) {
    const QByteArrayView bytes = embeddedToolBytes(tool);
    if (bytes.isEmpty())
        throw StepFailure(QStringLiteral("The tool \"%1\" is not built into this program")
                              .arg(embeddedToolFileName(tool)));
    return bytes;
}

void runTool(EmbeddedTool tool, const QStringList& arguments) {
    const QString path = toolPath(tool);
    const ChildRun run = runChild(path, arguments);
    if (run.exitCode != 0) throw StepFailure(failureText(path, run));
}

void runConverter(const QString& format, const QString& path, bool composed) {
    // The path always comes last. For example, ("png", "/t/joined.bmp", true) gives -out png
    // -composed /t/joined.bmp.
    QStringList arguments{QStringLiteral("-out"), format};
    if (composed) arguments << QStringLiteral("-composed");
    runTool(EmbeddedTool::Converter, arguments << path);
}
