#pragma once

#include "platform/FileStamp.h"

#include <QString>

#include <optional>

// A result picture that a tool is about to write. What is under its name is
// removed first (unless `keepEarlier`: the earlier result is one of the pictures the
// tool reads, and the tool replaces it); whatever is still there is remembered, so
// that a file left from before never passes for this run's result.
class ResultFile {
public:
    explicit ResultFile(QString path, bool keepEarlier = false);

    // True when a file is there now that is not the one found before the run.
    bool written() const;

private:
    QString m_path;
    std::optional<FileStamp> m_before;
};

// Why a join wrote no result at `resultPath` (the output folder text +
// "joined.png"), when the reason can be seen: the folder that holds it cannot be
// written, or a folder stands under the result's name. Empty when no reason is
// known (the error reports and the tool's message tell the rest).
QString noResultReason(const QString& resultPath);
