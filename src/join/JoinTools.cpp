#include "join/JoinTools.h"

#include "app/ErrorReport.h"
#include "join/RunAndWait.h"
#include "platform/TempFolder.h"

namespace {
constexpr int kHidden = 0;
}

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

void runConverter(const QString& format, const QString& path, bool composed) {
    QStringList arguments{QStringLiteral("-out"), format};
    if (composed) arguments << QStringLiteral("-composed");
    RunAndWait(toolPath(EmbeddedTool::Converter), arguments << path, kHidden);
}
