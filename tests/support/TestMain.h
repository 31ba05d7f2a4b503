#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

// The tests' main, for the Qt application class a test program needs (QCoreApplication
// for the imaging core and the tools, QGuiApplication for the program's logic,
// QApplication for the window): offscreen, so no test needs a display, and with a
// private configuration folder, so no test touches the user's settings.
template <class Application>
int runTests(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
