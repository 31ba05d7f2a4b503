#pragma once

// Runs one of the built console tools as its own process, as the program does.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <string>

namespace tooltest {

struct ToolRun {
    bool finished = false;  // ended on its own, not crashed or killed
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// `inChild` runs in the tool's process before it starts (to lower its limits).
inline ToolRun runTool(const QString& name, const QStringList& arguments,
                       const std::function<void()>& inChild = {}) {
    QProcess process;
    if (inChild) process.setChildProcessModifier(inChild);
    process.start(QStringLiteral(OVINTA_BIN_DIR "/") + name, arguments);
    ToolRun run;
    // A bound on the wait, not a pause: the tools end in well under a second here.
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Every entry below `folder`, hidden ones included, files with their size and time,
// one a line: a leftover temporary file or a touched file shows here.
inline std::string folderState(const QString& folder) {
    QStringList state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // A folder's time changes when a temporary file comes and goes: only its name counts.
        const QFileInfo info = it.fileInfo();
        state << (info.isDir() ? it.filePath() + QLatin1Char('/')
                               : it.filePath() + QLatin1Char(' ') + QString::number(info.size()) +
                                     QLatin1Char(' ') +
                                     QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    state.sort();
    return state.join(QLatin1Char('\n')).toStdString();
}

}  // namespace tooltest
