#pragma once

#include <QList>
#include <QString>

// One entry of a folder: its bare name and whether it leads to a folder (a link
// to a folder counts as a folder).
struct FolderEntry {
    QString name;
    bool isFolder = false;
};

// What one reading of a folder gave: its entries other than "." and "..", sorted
// by name without regard to letter case (see namesInListingOrder), and the system's error number of
// the failure that ended the reading (0 when it read the whole folder). Entries read before a
// failure are kept.
struct FolderReading {
    QList<FolderEntry> entries;
    int error = 0;
};

// Reads the entries of `folder` (with or without a final "/").
FolderReading readFolder(const QString& folder);

// True when `a` sorts before `b` by name without regard to letter case, comparing
// upper-case forms (so "_a" comes after "Z"); names that differ in letter case
// only are ordered by their exact text, so the order is always the same.
bool namesInListingOrder(const QString& a, const QString& b);
