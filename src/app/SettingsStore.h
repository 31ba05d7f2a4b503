#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

// The per-user store of named text values, group "Ovinta". Every save is written
// through to the file before the caller goes on, because nothing is saved at exit.
// The store is handed to whoever needs it; tests give each its own file.
//
// A store file that cannot be read (no permission, or something other than a
// regular file in its place: a named pipe would never answer) leaves the run
// with the defaults; that, or else the first failed save, is reported once.
class SettingsStore {
public:
    // Opens the store kept in `filePath` (an INI text file). Only a regular file
    // (or a missing one) is ever opened; anything else is left untouched, and the
    // values saved during this run are then kept for the run only.
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();

    // $XDG_CONFIG_HOME/Brevmark/Brevmark.conf, where the program keeps its store.
    static QString defaultFilePath();

    QString filePath() const;

    // The stored text of `key`, or `defaultValue` when the key is missing.
    QString read(const QString& key, const QString& defaultValue) const;

    // Stores `value` under `key` and writes the file through. A failure is passed
    // to the failure handler once per run (later failures stay quiet).
    void save(const QString& key, const QString& value);

    // Receives the one message of the run about the store: it names the file and
    // the reason. A failure to read the file, met when the store was opened, is
    // passed on at once.
    void setFailureHandler(std::function<void(const QString& message)> handler);

private:
    bool writtenThrough() const;
    void reportFailure(const QString& message);

    QString m_filePath;
    // None when the file was refused: the values of this run live in m_unsaved.
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QString> m_unsaved;
    QString m_readFailure;
    std::function<void(const QString&)> m_onFailure;
    bool m_failureReported = false;
};

// The stored forms of Booleans and numbers, by the program's own rules (not Qt's).
QString booleanText(bool value);
// "True"/"False" in any letter case, or a decimal number (0 false, else true);
// blanks around the text are ignored. Nothing for any other text.
std::optional<bool> parseBoolean(const QString& text);
// A decimal number rounded to the nearest whole number, halves to the even one
// ("40.5" is 40, "41.5" is 42); blanks around it are ignored. Nothing when the
// text is not a decimal number or the number is out of range.
std::optional<int> parseWholeNumber(const QString& text);
