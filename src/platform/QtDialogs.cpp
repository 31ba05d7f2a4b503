/*
 * Shows message boxes, text prompts and file and folder dialogs through Qt's standard dialogs,
 * each modal over the widget last given to the constructor or setParent. Texts go through
 * messageBoxText, folder answers through folderWithoutFinalSeparator, and file filters are built
 * by openFilesFilter from the request's shown name and patterns.
 */
#include "platform/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

QtDialogs::QtDialogs(QWidget* parent) : m_parent(parent) {}

void QtDialogs::setParent(QWidget* parent) { m_parent = parent; }

MessageAnswer QtDialogs::showMessage(const QString& text, const QString& title,
                                     MessageButtons buttons, MessageIcon icon) {
    const bool yesNo = buttons == MessageButtons::YesNo;
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, messageBoxText(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, m_parent);
    // Paths may hold "<" and "&": the text is never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    const int answer = box.exec();
    // An Ok box answers Ok whatever exec returned, so closing it counts as Ok too.
    if (!yesNo) return MessageAnswer::Ok;
    // In a Yes/No box anything but Yes counts as No.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::optional<QString> QtDialogs::askText(const QString& prompt, const QString& title,
                                          const QString& defaultAnswer) {
    bool accepted = false;
    const QString answer = QInputDialog::getText(m_parent, title, messageBoxText(prompt),
                                                 QLineEdit::Normal, defaultAnswer, &accepted);
    // Cancelling gives nothing, while an accepted empty answer gives an empty text.
    if (!accepted) return std::nullopt;
    return answer;
}

QString QtDialogs::browseForFolder(const QString& title, const QString& startFolder) {
    const QString chosen =
        QFileDialog::getExistingDirectory(m_parent, title, startFolder, QFileDialog::ShowDirsOnly);
    return folderWithoutFinalSeparator(chosen);
}

QStringList QtDialogs::openFiles(const OpenFilesRequest& request) {
    const QString filter = openFilesFilter(request);
    if (request.multiSelect) {
        return QFileDialog::getOpenFileNames(m_parent, request.title, QString(), filter);
    }
    const QString chosen = QFileDialog::getOpenFileName(m_parent, request.title, QString(), filter);
    // A cancelled single pick gives an empty list, not a list holding one empty name.
    return chosen.isEmpty() ? QStringList() : QStringList{chosen};
}

QString messageBoxText(const QString& text) {
    QString shown = text;
    // CR LF is replaced first so that it becomes one line feed, not two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString folderWithoutFinalSeparator(const QString& folder) {
    QString result = folder;
    while (result.size() > 1 && result.endsWith(QLatin1Char('/'))) result.chop(1);
    return result;
}

QString openFilesFilter(const OpenFilesRequest& request) {
    const QString patterns = request.patterns.join(QLatin1Char(' '));
    // "Images (*.png)" is kept as given; with no patterns the shown name alone is the filter;
    // "PNG" with "*.png" and "*.PNG" becomes "PNG (*.png *.PNG)".
    if (request.filterText.contains(QLatin1Char('(')) || patterns.isEmpty()) {
        return request.filterText;
    }
    if (request.filterText.isEmpty()) return patterns;
    return QStringLiteral("%1 (%2)").arg(request.filterText, patterns);
}
