#pragma once

#include "platform/FileDescriptor.h"

// A join holds the user's private temporary folder (TempFolder) while it runs. Two
// windows of the same user share that folder, and joins running in both at once
// would mix their scratch files: the list file, the copies of the pictures (a copy
// of the same name replaces the other's), the tool copies (the join that ends
// first removes the tool the other runs). The hold is a lock on the folder
// (flock), which the system lets go of when the program ends, however it ends;
// the tools a join runs do not inherit it. It lasts as long as the object.
class TempFolderLock {
public:
    enum Outcome {
        Taken,
        HeldElsewhere,  // another program's join holds the folder
        Unavailable,    // the folder cannot be used; the join's own steps say why
    };

    // Takes the folder (made when missing) for this join.
    Outcome take();

private:
    FileDescriptor m_folder;
};
