#pragma once

#include "platform/Dialogs.h"

class QWidget;

// The program's boxes and dialogs as Qt shows them, modal over `parent` (or over
// the whole application when there is none).
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr);

    // Boxes shown after this are modal over `parent`.
    void setParent(QWidget* parent);

    MessageAnswer showMessage(const QString& text, const QString& title, MessageButtons buttons,
                              MessageIcon icon) override;
    std::optional<QString> askText(const QString& prompt, const QString& title,
                                   const QString& defaultAnswer) override;
    QString browseForFolder(const QString& title, const QString& startFolder) override;
    QStringList openFiles(const OpenFilesRequest& request) override;

private:
    QWidget* m_parent;
};

// A message as a box shows it: each carriage return, alone or before a line
// feed, starts a new line, as it does in the program's messages.
QString messageBoxText(const QString& text);

// The folder a folder dialog answered, without a final "/" except for the root.
QString folderWithoutFinalSeparator(const QString& folder);

// The file dialog's filter text for a request: "PNG (*.png)" from the shown name
// "PNG" and the pattern "*.png"; a shown name that already names its patterns in
// brackets is used as it is.
QString openFilesFilter(const OpenFilesRequest& request);
