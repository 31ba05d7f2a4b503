#pragma once

class FileListView;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

// The controls of the main window, by their names. Each widget also carries its
// name as objectName.
struct Form1Controls {
    QPushButton* pushButton1 = nullptr;  // "Add PNG File(s)"
    QPushButton* pushButton2 = nullptr;  // "Start Joining"
    QPushButton* pushButton3 = nullptr;  // "Move Up"
    QPushButton* pushButton4 = nullptr;  // "Add All PNG File(s) In Folder"
    QPushButton* pushButton5 = nullptr;  // "Move Down"
    QPushButton* pushButton6 = nullptr;  // "Clear List"
    QPushButton* pushButton7 = nullptr;  // "Load Sample/Example Files"
    QPushButton* pushButton8 = nullptr;  // "Help"
    QPushButton* pushButton9 = nullptr;  // "..."
    FileListView* listView1 = nullptr;
    QGroupBox* frame1 = nullptr;      // "Join Images As.."
    QGroupBox* frame2 = nullptr;      // "Picture Formation"
    QGroupBox* frame3 = nullptr;      // "Save Results To This Folder"
    QRadioButton* option1 = nullptr;  // "Left and right (horizontal)"
    QRadioButton* option2 = nullptr;  // "Up and down (vertical)"
    QRadioButton* option6 = nullptr;  // "Full-sized"
    QRadioButton* option7 = nullptr;  // "Reduced-size:"
    QSlider* slider2 = nullptr;
    QLineEdit* text1 = nullptr;
    QProgressBar* progressBar1 = nullptr;

    // The nine push buttons, PushButton1 to PushButton9.
    QPushButton* pushButtons[9] = {};
};

// Creates the controls in `window` (536 x 600 pixels) at their places, with their
// captions and fonts. `listView` is the already made file list; it comes first
// in the tab order.
Form1Controls createForm1Controls(QWidget& window, FileListView* listView);
