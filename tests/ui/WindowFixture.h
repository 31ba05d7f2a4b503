#pragma once

#include "app/Helpers.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "support/FakeServiceSet.h"
#include "support/SandboxDir.h"
#include "ui/FileListView.h"
#include "ui/Form1.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// Polls `condition`, handling events meanwhile, until it holds or `timeoutMs` passed.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}

// The desktop folder the tests' user folders answer.
inline const QString kTestDesktop = QStringLiteral("/home/tester/Desktop");

// A main window built on a temporary settings file, an empty application folder
// and fake dialogs. Settings and files are prepared before start() runs the
// window's start-up.
class WindowFixture : public ::testing::Test, public FakeServiceSet {
protected:
    WindowFixture() {
        services.applicationFolder = appFolder.path();
        userFolders.desktop = kTestDesktop;
    }

    void start() {
        window = std::make_unique<Form1>(services);
        window->setCloseAction([this] { ++closeRequests; });
    }

    // The stored text of `key` as the settings file holds it now.
    QString stored(const QString& key) const {
        const SettingsStore fresh(settings.filePath());
        return fresh.read(key, QStringLiteral("<missing>"));
    }

    template <typename Widget>
    Widget* control(const char* name) const {
        auto* found = window->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QRadioButton* option(const char* name) const { return control<QRadioButton>(name); }
    FileListView* list() const { return control<FileListView>("ListView1"); }

    void fillList(const QStringList& texts) {
        for (const QString& text : texts) window->fileList().append(text);
    }
    QStringList listTexts() const {
        QStringList texts;
        for (int p = 1; p <= window->fileList().count(); ++p) texts << window->fileList().textAt(p);
        return texts;
    }

    SandboxDir appFolder;
    std::unique_ptr<Form1> window;
    int closeRequests = 0;
};
