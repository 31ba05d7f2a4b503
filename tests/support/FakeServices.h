#pragma once

#include "app/BusyState.h"
#include "app/ErrorReport.h"
#include "app/FileList.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/UserFolders.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// Dialogs that record every call and give scripted answers. An answer not
// scripted is the cancel (or OK) answer, so nothing ever waits for a person.
class FakeDialogs : public Dialogs {
public:
    struct Message {
        QString text;
        QString title;
        MessageButtons buttons;
        MessageIcon icon;
    };
    std::vector<Message> messages;
    std::deque<MessageAnswer> messageAnswers;

    struct Prompt {
        QString prompt;
        QString title;
        QString defaultAnswer;
    };
    std::vector<Prompt> prompts;
    std::deque<std::optional<QString>> promptAnswers;

    struct FolderRequest {
        QString title;
        QString startFolder;
    };
    std::vector<FolderRequest> folderRequests;
    std::deque<QString> folderAnswers;

    std::vector<OpenFilesRequest> openFilesRequests;
    std::deque<QStringList> openFilesAnswers;

    MessageAnswer showMessage(const QString& text, const QString& title, MessageButtons buttons,
                              MessageIcon icon) override;
    std::optional<QString> askText(const QString& prompt, const QString& title,
                                   const QString& defaultAnswer) override;
    QString browseForFolder(const QString& title, const QString& startFolder) override;
    QStringList openFiles(const OpenFilesRequest& request) override;
};

// Records the error reports instead of showing a box.
class RecordingErrorReporter : public ErrorReporter {
public:
    struct Report {
        QString description;
        QString tag;
        int step;
    };
    std::vector<Report> reports;
    void reportError(const QString& description, const QString& tag, int step) override;
    QList<int> steps() const;
};

class FakeShell : public Shell {
public:
    QStringList openedFolders;
    QStringList openedUrls;
    void openFolder(const QString& folderPath) override { openedFolders << folderPath; }
    void openUrl(const QString& url) override { openedUrls << url; }
};

// A clock that moves forward by `stepMs` every time it is read, so a wait for a
// second finishes at once in a test.
class FakeClock : public Clock {
public:
    std::int64_t now = 0;
    std::int64_t stepMs = 250;
    std::int64_t nowMs() override {
        now += stepMs;
        return now;
    }
};

// User folders with a scripted desktop (folder 0); empty, the default, is a
// desktop folder that cannot be found. Other folders are never there.
class FakeUserFolders : public UserFolders {
public:
    QString desktop;
    QString folderPath(int folderId) override { return folderId == 0 ? desktop : QString(); }
};

class FakeRandom : public RandomSource {
public:
    std::deque<double> values;
    int seeds = 0;
    void seedFromTimer() override { ++seeds; }
    double next() override;
};

// A plain file list for tests of commands that only append and read.
class VectorFileList : public FileList {
public:
    QStringList items;
    int count() const override { return int(items.size()); }
    QString textAt(int position) const override { return items.at(position - 1); }
    void append(const QString& text) override { items.append(text); }
    void insert(int position, const QString& text) override { items.insert(position - 1, text); }
    void remove(int position) override { items.removeAt(position - 1); }
    void clear() override { items.clear(); }
};

class FakeBusyState : public BusyState {
public:
    bool busy = false;
    std::vector<bool> changes;
    bool isBusy() const override { return busy; }
    void setBusy(bool value) override {
        busy = value;
        changes.push_back(value);
    }
};
