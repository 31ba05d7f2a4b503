#pragma once

#include <QString>

#include <functional>

struct Services;

// "...": picks the output folder with the folder dialog, starting at the folder
// picked last ("LastFolderDot"), and writes the choice, ending in "/", into the
// output-folder box.
class OutputFolderCommand {
public:
    using SetOutputFolderText = std::function<void(const QString&)>;

    OutputFolderCommand(const Services& services, SetOutputFolderText setOutputFolderText);

    void run();

    // The folder picked last; empty until the first read of "LastFolderDot".
    const QString& lastOutputFolder() const { return m_lastOutputFolder; }

private:
    const Services& m_services;
    SetOutputFolderText m_setOutputFolderText;
    QString m_lastOutputFolder;
};
