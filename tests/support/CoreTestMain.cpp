// The main of the imaging core's and the tools' tests: an event loop for QProcess and
// Qt's picture plugins to check pixels against, no window system.
#include "support/TestMain.h"

#include <QCoreApplication>

int main(int argc, char** argv) { return runTests<QCoreApplication>(argc, argv); }
