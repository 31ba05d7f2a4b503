#pragma once

#include <QString>

// The join's private work folder: "ovinta-<user id>" inside the folder named by
// the environment variable TEMP (the system's temporary folder when TEMP is unset
// or empty). TEMP is read afresh every time the path is built.
//
// The folder is used only when it is a real folder (not a link) that belongs to
// the user and gives nobody else any access, so no other user can plant or swap
// files that the join writes, reads or runs there.
class TempFolder {
public:
    // The folder's path, no final "/", whether or not it exists.
    static QString path();

    // Makes the folder (mode 0700) when it is missing and checks it. The result is
    // its path, or an error that names the folder and the reason.
    struct Result {
        QString path;
        QString error;
        bool ok() const { return error.isEmpty(); }
    };
    static Result prepare();
};
