#pragma once

#include "app/OutputFolderCommand.h"
#include "app/Services.h"
#include "ui/FileListModel.h"
#include "ui/Form1Controls.h"
#include "ui/WindowPointer.h"

#include <QWidget>

#include <functional>
#include <memory>

class JoinControls;
class OptionHandlers;
class PointerFeedback;
class StartJoiningCommand;
class WindowJoinControls;

// The program's one window. Creating it runs the start-up (error boxes of the
// start-up appear before the window is shown); closing it ends the program.
class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(const Services& services, QWidget* parent = nullptr);
    ~Form1() override;

    const Form1Controls& controls() const { return m_controls; }
    FileListModel& fileList() { return m_fileList; }
    WindowPointer& windowPointer() { return m_pointer; }
    JoinControls& joinControls();

    // Adds files and folders to the list as dropping them on it does.
    void addDroppedFiles(const QStringList& paths);

    // What closing the window does once a join under way has been stopped and
    // cleared up; ending the process at once unless replaced.
    void setCloseAction(std::function<void()> action);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void connectCommands();

    Services m_services;
    FileListModel m_fileList;
    WindowPointer m_pointer;
    Form1Controls m_controls;
    OptionHandlers* m_options = nullptr;
    PointerFeedback* m_pointerFeedback = nullptr;
    std::unique_ptr<WindowJoinControls> m_joinControls;
    std::unique_ptr<StartJoiningCommand> m_startJoining;
    OutputFolderCommand m_outputFolder;
    std::function<void()> m_closeAction;
};
