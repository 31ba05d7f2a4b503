/*
 * Fakes answer from scripted queues: each call is first recorded, then given the front answer of
 * its queue, which is removed so the next call takes the next one. An empty queue gives a
 * cancel-like default. The error reporter only stores reports, and the random source hands out its
 * queued values in order.
 */
#include "support/FakeServices.h"

MessageAnswer FakeDialogs::showMessage(const QString& text, const QString& title,
                                       MessageButtons buttons, MessageIcon icon) {
    messages.push_back({text, title, buttons, icon});
    if (!messageAnswers.empty()) {
        const MessageAnswer answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // With no scripted answer left, a Yes/No question is answered No and any other Ok.
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

std::optional<QString> FakeDialogs::askText(const QString& prompt, const QString& title,
                                            const QString& defaultAnswer) {
    prompts.push_back({prompt, title, defaultAnswer});
    // The swap moves the scripted answer out, and that answer may itself be empty to script a
    // cancel; with the queue empty the result stays empty.
    std::optional<QString> answer;
    if (!promptAnswers.empty()) {
        answer.swap(promptAnswers.front());
        promptAnswers.pop_front();
    }
    return answer;
}

QString FakeDialogs::browseForFolder(const QString& title, const QString& startFolder) {
    folderRequests.push_back({title, startFolder});
    if (folderAnswers.empty()) return {};
    QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

QStringList FakeDialogs::openFiles(const OpenFilesRequest& request) {
    openFilesRequests.push_back(request);
    if (openFilesAnswers.empty()) return {};
    QStringList answer = openFilesAnswers.front();
    openFilesAnswers.pop_front();
    return answer;
}

void RecordingErrorReporter::reportError(const QString& description, const QString& tag, int step) {
    reports.push_back({description, tag, step});
}

QList<int> RecordingErrorReporter::steps() const {
    QList<int> result;
    for (const auto& report : reports) result << report.step;
    return result;
}

double FakeRandom::next() {
    if (values.empty()) return 0.0;
    const double value = values.front();
    values.pop_front();
    return value;
}
