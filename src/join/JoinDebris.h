#pragma once

#include "platform/FileStamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What a join leaves half-done when it is stopped midway: the bitmaps it composes
// in the output folder before converting them ("joined.bmp", "joined-1.bmp", ...),
// the hidden partial files written there before a rename (".joined.png.Ab12Cd",
// ".joined-2.bmp.x9Yz0Q"), and the tool copies in the temporary folder. It is
// looked at when the join starts; remove() then takes away every such file that
// is new or has been written since, and leaves alone what was there before and
// has not changed. Finished pictures ("joined.png", "joined-1.png") are never
// touched.
class JoinDebris {
public:
    // `outFile`: the output folder text + "joined.bmp", as the join is given it.
    explicit JoinDebris(const QString& outFile);

    void remove() const;

    // The files that remove() would take away now.
    QStringList leftovers() const;

private:
    QStringList candidates() const;

    QString m_folder;    // the folder the results go to, with a final "/"
    QString m_baseName;  // "joined" (or what the output folder text makes of it)
    QStringList m_toolPaths;
    QHash<QString, FileStamp> m_before;
};
