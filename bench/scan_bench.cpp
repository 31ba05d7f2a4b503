// Times "Add All" and a drop over a large folder tree and shows how well the
// window would keep up meanwhile: a zero-interval timer stands for the window's
// events, so the number of its ticks is how often events were handled during the
// scan, and the longest gap between ticks is the longest the window would freeze.
//
// scan_bench [files] [files-per-folder]   (defaults: 20000 files, 50 per folder)
// A files-per-folder equal to files puts every file in one folder.
#include "app/ApplicationTitle.h"
#include "app/BusyState.h"
#include "app/ErrorReport.h"
#include "app/FileList.h"
#include "app/Services.h"
#include "app/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/SystemClock.h"
#include "platform/XdgUserFolders.h"
#include "scan/AddAllCommand.h"
#include "scan/DropFiles.h"
#include "ui/FileListModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

class ScriptedDialogs : public Dialogs {
public:
    QString folder;
    MessageAnswer showMessage(const QString&, const QString&, MessageButtons,
                              MessageIcon) override {
        return MessageAnswer::Ok;
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override {
        return QStringLiteral("png");
    }
    QString browseForFolder(const QString&, const QString&) override { return folder; }
    QStringList openFiles(const OpenFilesRequest&) override { return {}; }
};

class NoShell : public Shell {
public:
    void openFolder(const QString&) override {}
    void openUrl(const QString&) override {}
};

class NoRandom : public RandomSource {
public:
    void seedFromTimer() override {}
    double next() override { return 0.0; }
};

class CountingReporter : public ErrorReporter {
public:
    int reports = 0;
    void reportError(const QString& description, const QString&, int step) override {
        ++reports;
        std::fprintf(stderr, "error report at step %d: %s\n", step, qPrintable(description));
    }
};

class PlainBusy : public BusyState {
public:
    bool busy = false;
    bool isBusy() const override { return busy; }
    void setBusy(bool value) override { busy = value; }
};

// The window's own file-list model, shown (or not) by a one-column tree view set
// up like the window's list.
class ShownFileList {
public:
    explicit ShownFileList(bool shown) {
        if (!shown) return;
        m_view.setModel(&m_model);
        m_view.setRootIsDecorated(false);
        m_view.setUniformRowHeights(true);
        m_view.resize(400, 300);
        m_view.show();
    }
    FileList& list() { return m_model; }

private:
    FileListModel m_model;
    QTreeView m_view;
};

// Counts the ticks of a zero-interval timer and the longest gap between them.
class EventWatch {
public:
    EventWatch() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    }
    void start() {
        m_ticks = 0;
        m_longestGapMs = 0;
        m_clock.start();
        m_lastMs = 0;
        m_timer.start();
    }
    void stop() {
        tick();
        --m_ticks;  // the closing measurement is no event
        m_timer.stop();
    }
    qint64 elapsedMs() const { return m_lastMs; }
    int ticks() const { return m_ticks; }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    void tick() {
        const qint64 now = m_clock.elapsed();
        m_longestGapMs = std::max(m_longestGapMs, now - m_lastMs);
        m_lastMs = now;
        ++m_ticks;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    qint64 m_longestGapMs = 0;
    int m_ticks = 0;
};

// A tree of `files` small PNG-named files, `perFolder` to a folder, spread over
// three levels of folders (ten sub-folders a folder), plus a few files the scan
// leaves out.
int buildTree(const QString& root, int files, int perFolder) {
    QStringList folders{root};
    const int needed = (files + perFolder - 1) / perFolder;
    for (int parent = 0; folders.size() < needed; ++parent) {
        for (int child = 0; child < 10 && folders.size() < needed; ++child) {
            const QString sub = folders.at(parent) + QStringLiteral("/sub%1").arg(child);
            QDir().mkpath(sub);
            folders.append(sub);
        }
    }
    int made = 0;
    for (const QString& folder : folders) {
        for (int i = 0; i < perFolder && made < files; ++i, ++made) {
            QFile file(folder +
                       QStringLiteral("/picture%1.png").arg(made, 6, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly)) return -1;
        }
        QFile(folder + QStringLiteral("/~skipped.png")).open(QIODevice::WriteOnly);
    }
    return int(folders.size());
}

void report(const char* what, const EventWatch& watch, int entries, int errors) {
    std::printf("%-34s %7lld ms  %6d entries  %5d event rounds  longest freeze %5lld ms%s\n", what,
                static_cast<long long>(watch.elapsedMs()), entries, watch.ticks(),
                static_cast<long long>(watch.longestGapMs()), errors ? "  (errors!)" : "");
}

void measure(const char* what, bool shown, const std::function<void(FileList&)>& work, int errors) {
    ShownFileList shownList(shown);
    QCoreApplication::processEvents();
    EventWatch watch;
    watch.start();
    work(shownList.list());
    watch.stop();
    report(what, watch, shownList.list().count(), errors);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int perFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50;
    if (files <= 0 || perFolder <= 0) {
        std::fprintf(stderr, "usage: scan_bench [files] [files-per-folder]\n");
        return 2;
    }
    QTemporaryDir work;
    const QString root = work.path() + QStringLiteral("/tree");
    QDir().mkpath(root);
    QElapsedTimer building;
    building.start();
    const int folders = buildTree(root, files, perFolder);
    if (folders < 0) {
        std::fprintf(stderr, "could not build the tree in %s\n", qPrintable(root));
        return 1;
    }
    std::printf("tree: %d files in %d folders (built in %lld ms)\n", files, folders,
                static_cast<long long>(building.elapsed()));

    ScriptedDialogs dialogs;
    dialogs.folder = root;
    NoShell shell;
    SystemClock clock;
    NoRandom random;
    CountingReporter errors;
    SettingsStore settings(work.path() + QStringLiteral("/Brevmark.conf"));
    XdgUserFolders userFolders;
    ApplicationTitle applicationTitle;
    const Services services{settings,    dialogs,          shell,    clock, random, errors,
                            userFolders, applicationTitle, QString()};
    PlainBusy busy;

    for (const bool shown : {false, true}) {
        const char* addAll = shown ? "Add All, list shown in a view" : "Add All, list not shown";
        const char* drop = shown ? "drop, list shown in a view" : "drop, list not shown";
        measure(
            addAll, shown, [&](FileList& list) { addAllCommand(services, list, busy); },
            errors.reports);
        measure(
            drop, shown, [&](FileList& list) { dropPaths({root}, list, errors); }, errors.reports);
    }
    return errors.reports == 0 ? 0 : 1;
}
