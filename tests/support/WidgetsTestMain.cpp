// The main of the window's tests and of the platform's Qt dialogs.
#include "support/TestMain.h"

#include <QApplication>

int main(int argc, char** argv) { return runTests<QApplication>(argc, argv); }
