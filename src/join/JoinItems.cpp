#include "join/JoinItems.h"

#include "app/ErrorReport.h"
#include "app/FileList.h"
#include "join/JoinControls.h"
#include "join/JoinPaths.h"

#include <algorithm>
#include <cmath>

QString itemText(const JoinControls& controls, int position) {
    const FileList& list = controls.fileList();
    if (position < 1 || position > list.count())
        throw StepFailure(QStringLiteral("The file list has no entry %1 any more").arg(position));
    return list.textAt(position);
}

int progressValue(int position, int count) {
    if (count < position || count <= 0) return 100;
    const double value = std::nearbyint(static_cast<double>(position) / count * 100.0);
    return std::clamp(static_cast<int>(value), 0, 100);
}

void showItemProgress(JoinControls& controls, int position, const QString& path) {
    controls.setProgress(progressValue(position, controls.fileList().count()),
                         QStringLiteral("Processing: ") + FileNameOfPath(path));
}
