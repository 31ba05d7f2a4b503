#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Warning };
enum class MessageAnswer { Ok, Yes, No };

// What the "Add PNG File(s)" dialog is asked to show.
struct OpenFilesRequest {
    QString title;
    QString filterText;    // shown name, e.g. "PNG (*.png)"
    QStringList patterns;  // e.g. {"*.png"}
    bool multiSelect = true;
};

// Every modal box and dialog of the program goes through this interface, so tests
// can script the answers and nothing modal ever blocks a test.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box. `title` is shown as given (callers pass the application title).
    virtual MessageAnswer showMessage(const QString& text, const QString& title,
                                      MessageButtons buttons, MessageIcon icon) = 0;

    // A one-line text prompt; std::nullopt when cancelled.
    virtual std::optional<QString> askText(const QString& prompt, const QString& title,
                                           const QString& defaultAnswer) = 0;

    // The folder-browse dialog with `startFolder` preselected (nothing when empty).
    // Returns the chosen folder's path, or an empty text when cancelled.
    virtual QString browseForFolder(const QString& title, const QString& startFolder) = 0;

    // The multi-select open dialog. Returns the chosen files' full paths in the order
    // the dialog lists them; an empty list when cancelled.
    virtual QStringList openFiles(const OpenFilesRequest& request) = 0;
};
