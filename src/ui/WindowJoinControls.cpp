/*
 * Adapts the main window to the join's JoinControls interface: each query reads the live widget,
 * so a join sees the choices as they stand when it asks, and progress goes straight to the
 * window's bar. The file list and pointer are borrowed and must outlive this object.
 */
#include "ui/WindowJoinControls.h"

#include "ui/FileListModel.h"
#include "ui/WindowPointer.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>

WindowJoinControls::WindowJoinControls(const Form1Controls& controls, FileListModel& fileList,
                                       WindowPointer& pointer)
    : m_controls(controls), m_fileList(fileList), m_pointer(pointer) {}

bool WindowJoinControls::reducedSizeSelected() const { return m_controls.option7->isChecked(); }
bool WindowJoinControls::fullSizedSelected() const { return m_controls.option6->isChecked(); }
bool WindowJoinControls::horizontalSelected() const { return m_controls.option1->isChecked(); }
bool WindowJoinControls::verticalSelected() const { return m_controls.option2->isChecked(); }
int WindowJoinControls::sliderValue() const { return m_controls.slider2->value(); }
QString WindowJoinControls::outputFolderText() const { return m_controls.text1->text(); }
const FileList& WindowJoinControls::fileList() const { return m_fileList; }
// The window's pointer is the busy state, so busy shows as the hourglass.
BusyState& WindowJoinControls::busyState() { return m_pointer; }

void WindowJoinControls::setProgress(int value, const QString& text) {
    m_controls.progressBar1->setValue(value);
    m_controls.progressBar1->setFormat(text);
}
