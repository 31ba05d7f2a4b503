#pragma once

#include "ui/Form1Controls.h"

struct Services;
class FileListModel;
class OptionHandlers;
class QWidget;
class WindowPointer;

// The main window's start-up, run once before the window is first shown: the
// optional skin, the custom pointer, the home-page draw, the sample list, caption
// and icon, the list's column, then the options and the output folder restored
// from the settings store. A failing step is reported with its line and start-up
// goes on with the next one.
void runFormLoad(QWidget& window, const Services& services, const Form1Controls& controls,
                 FileListModel& fileList, WindowPointer& pointer, OptionHandlers& options);
