#pragma once

#include <QString>

// The file list of the main window: the input pictures of the next join, in join
// order. Positions run from 1 (the first picture) to count(). Appending never
// checks for an existing entry.
class FileList {
public:
    virtual ~FileList() = default;
    virtual int count() const = 0;
    virtual QString textAt(int position) const = 0;
    virtual void append(const QString& text) = 0;
    // The new entry becomes `position`; count() + 1 appends.
    virtual void insert(int position, const QString& text) = 0;
    virtual void remove(int position) = 0;
    virtual void clear() = 0;
};
