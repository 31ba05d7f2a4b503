#pragma once

#include <QString>

class FileList;
class BusyState;

// What the join reads from and shows on the main window. The join reads each
// control afresh at the moment it needs it, because the window stays responsive
// and the user may change a control while a join runs.
class JoinControls {
public:
    virtual ~JoinControls() = default;
    virtual bool reducedSizeSelected() const = 0;  // "Reduced-size:" (Option7)
    virtual bool fullSizedSelected() const = 0;    // "Full-sized" (Option6)
    virtual bool horizontalSelected() const = 0;   // "Left and right (horizontal)" (Option1)
    virtual bool verticalSelected() const = 0;     // "Up and down (vertical)" (Option2)
    virtual int sliderValue() const = 0;           // Slider2, 1..100
    virtual QString outputFolderText() const = 0;  // Text1
    virtual const FileList& fileList() const = 0;  // ListView1
    virtual BusyState& busyState() = 0;            // the window's hourglass
    // ProgressBar1: value 0..100 and its shown text.
    virtual void setProgress(int value, const QString& text) = 0;
};
