#pragma once

#include "app/ApplicationTitle.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "support/AccessOverride.h"
#include "support/FakeServices.h"
#include "support/SandboxDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

#include <sys/stat.h>

// The services of a command, made of fakes and a settings store on its own file.
struct CommandServices {
    FakeDialogs dialogs;
    FakeShell shell;
    FakeClock clock;
    FakeRandom random;
    RecordingErrorReporter errors;
    FakeUserFolders userFolders;
    ApplicationTitle applicationTitle;
    QTemporaryDir settingsDir;
    SettingsStore settings{settingsDir.path() + QStringLiteral("/Brevmark.conf")};
    Services services{settings,    dialogs,          shell,    clock, random, errors,
                      userFolders, applicationTitle, QString()};
};

// Records a sample (by default the size of a list) each time the window's events
// are handled, from its making until its end, so a test sees whether and when
// events were handled during a command.
class EventProbe {
public:
    explicit EventProbe(std::function<int()> sample) : m_sample(std::move(sample)) { post(); }
    explicit EventProbe(const VectorFileList& list)
        : EventProbe([&list] { return int(list.items.size()); }) {}
    ~EventProbe() { *m_alive = false; }
    EventProbe(const EventProbe&) = delete;
    EventProbe& operator=(const EventProbe&) = delete;

    int rounds() const { return int(samples.size()); }

    // True when events were handled after the first entry was appended and before
    // the last one (`total` entries in all).
    bool handledWhileAppending(int total) const {
        for (const int size : samples) {
            if (size > 0 && size < total) return true;
        }
        return false;
    }

    QList<int> samples;

private:
    void post() {
        QMetaObject::invokeMethod(
            qApp,
            [this, alive = m_alive] {
                if (!*alive) return;
                samples.append(m_sample());
                post();
            },
            Qt::QueuedConnection);
    }

    std::function<int()> m_sample;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The paths with the sandbox's own path in front taken off, so expected lists read
// as the tree was written ("a/b.png", "a/sub/").
inline QStringList relativeTo(const SandboxDir& dir, const QStringList& paths) {
    const QString prefix = dir.path() + QLatin1Char('/');
    QStringList result;
    for (const QString& path : paths) {
        result.append(path.startsWith(prefix) ? path.mid(prefix.size()) : path);
    }
    return result;
}

// The paths of the sandbox entries.
inline QStringList inSandbox(const SandboxDir& dir, const QStringList& relatives) {
    QStringList result;
    for (const QString& relative : relatives) result.append(dir.file(relative));
    return result;
}

// Makes `name` in the sandbox a symbolic link to `target` (an absolute path, or a
// sandbox entry).
inline void makeLink(const SandboxDir& dir, const QString& target, const QString& name) {
    const QString absolute = target.startsWith(QLatin1Char('/')) ? target : dir.file(target);
    QFile::link(absolute, dir.file(name));
}

// Sets the mode bits of a sandbox entry.
inline void setMode(const SandboxDir& dir, const QString& relative, unsigned mode) {
    ::chmod(QFile::encodeName(dir.file(relative)).constData(), mode);
}
