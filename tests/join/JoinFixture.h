#pragma once

#include "FakeJoinControls.h"
#include "app/ApplicationTitle.h"
#include "app/ErrorTags.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "support/FakeServices.h"
#include "support/SandboxDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <unistd.h>

// A join in a sandbox: TEMP points into it, the inputs and the output folder are
// in it, the clock is a fake that makes every one-second pause pass at once, and
// dialogs and error reports are recorded.
class JoinFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_hadTemp = qEnvironmentVariableIsSet("TEMP");
        m_oldTemp = qgetenv("TEMP");
        QDir().mkpath(sandbox.file(QStringLiteral("temp")));
        QDir().mkpath(sandbox.file(QStringLiteral("out")));
        qputenv("TEMP", sandbox.file(QStringLiteral("temp")).toUtf8());
        clock.stepMs = 1000;
        controls.outputFolder = sandbox.file(QStringLiteral("out")) + QLatin1Char('/');
    }
    void TearDown() override {
        if (m_hadTemp)
            qputenv("TEMP", m_oldTemp);
        else
            qunsetenv("TEMP");
    }

    // The join's private folder inside TEMP.
    QString tempFolder() const {
        return sandbox.file(QStringLiteral("temp/ovinta-")) + QString::number(geteuid());
    }
    QString out(const QString& name) const { return controls.outputFolder + name; }

    // Writes a picture of one colour (with alpha) into the sandbox's input folder, as
    // a PNG unless `format` says otherwise, and returns its path.
    QString picture(const QString& name, int width, int height, QColor colour,
                    const char* format = "PNG") const {
        QDir().mkpath(sandbox.file(QStringLiteral("in")));
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = sandbox.file(QStringLiteral("in/") + name);
        EXPECT_TRUE(image.save(path, format)) << path.toStdString();
        return path;
    }

    // Puts an earlier result in the output folder that no join can replace: a
    // folder under its name, or (`readOnlyFolder`) a file in a folder the user
    // may not write. False when that cannot be shown: the superuser writes into a
    // read-only folder all the same.
    bool plantUnreplaceableResult(bool readOnlyFolder) const {
        if (readOnlyFolder && geteuid() == 0) return false;
        if (readOnlyFolder) {
            sandbox.add(QStringLiteral("out/joined.png"), "the result of an earlier join");
            QFile::setPermissions(controls.outputFolder, QFile::ReadOwner | QFile::ExeOwner);
        } else {
            sandbox.add(QStringLiteral("out/joined.png/keep"), "a folder in the way");
        }
        return true;
    }
    void clearUnreplaceableResult() const {
        QFile::setPermissions(controls.outputFolder,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(out(QStringLiteral("joined.png"))).removeRecursively();
        QFile::remove(out(QStringLiteral("joined.png")));
    }

    QImage result(const QString& name = QStringLiteral("joined.png")) const {
        return QImage(out(name)).convertToFormat(QImage::Format_ARGB32);
    }

    // The fixture's services with other dialogs in place of its own.
    Services servicesWith(Dialogs& otherDialogs) {
        return Services{settings,    otherDialogs,     shell,         clock, random, errors,
                        userFolders, applicationTitle, sandbox.path()};
    }

    QList<int> joinSteps() const {
        QList<int> steps;
        for (const auto& report : errors.reports) {
            EXPECT_EQ(report.tag, QString::fromLatin1(ErrorTags::kJoinImages))
                << report.description.toStdString();
            steps << report.step;
        }
        return steps;
    }

    QStringList messages() const {
        QStringList texts;
        for (const auto& message : dialogs.messages) texts << message.text;
        return texts;
    }

    SandboxDir sandbox;
    FakeJoinControls controls;
    RecordingErrorReporter errors;
    FakeClock clock;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeRandom random;
    FakeUserFolders userFolders;
    ApplicationTitle applicationTitle;
    SettingsStore settings{sandbox.file(QStringLiteral("settings.conf"))};
    Services services{settings,    dialogs,          shell,         clock, random, errors,
                      userFolders, applicationTitle, sandbox.path()};

private:
    bool m_hadTemp = false;
    QByteArray m_oldTemp;
};

// Pixel-by-pixel comparison with the first difference in the message.
inline ::testing::AssertionResult samePixels(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << ", expected "
               << expected.width() << "x" << expected.height();
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < e.height(); ++y)
        for (int x = 0; x < e.width(); ++x)
            if (a.pixel(x, y) != e.pixel(x, y))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << std::hex << a.pixel(x, y)
                       << ", expected " << e.pixel(x, y);
    return ::testing::AssertionSuccess();
}
