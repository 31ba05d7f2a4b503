// The main of the program's logic (src/app, src/scan, src/join): it uses QtGui's
// colours and pictures, never a widget.
#include "support/TestMain.h"

#include <QGuiApplication>

int main(int argc, char** argv) { return runTests<QGuiApplication>(argc, argv); }
