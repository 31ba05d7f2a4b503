#pragma once

#include "join/JoinControls.h"
#include "ui/Form1Controls.h"

class FileListModel;
class WindowPointer;

// What the join reads from and shows on the main window, read afresh at each call.
class WindowJoinControls : public JoinControls {
public:
    WindowJoinControls(const Form1Controls& controls, FileListModel& fileList,
                       WindowPointer& pointer);

    bool reducedSizeSelected() const override;
    bool fullSizedSelected() const override;
    bool horizontalSelected() const override;
    bool verticalSelected() const override;
    int sliderValue() const override;
    QString outputFolderText() const override;
    const FileList& fileList() const override;
    BusyState& busyState() override;
    void setProgress(int value, const QString& text) override;

private:
    Form1Controls m_controls;
    FileListModel& m_fileList;
    WindowPointer& m_pointer;
};
