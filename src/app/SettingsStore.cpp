#include "app/SettingsStore.h"

#include "app/ProductInfo.h"
#include "platform/FileProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <limits>

namespace {

QString groupKey(const QString& key) {
    return QString::fromLatin1(ProductInfo::kSettingsGroup) + QLatin1Char('/') + key;
}

// The system's words for an error number, in lower case after a colon
// ("permission denied").
QString systemReason(int error) {
    QString text = systemErrorText(error);
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

// Why the store file may not be opened at all, found from what stands at its
// path; empty for a regular file or nothing (a first run) there. Only the kind of
// the entry is looked at: opening a named pipe would wait for a writer forever.
QString refusalReason(const QString& filePath) {
    const EntryProbe entry = probeEntry(filePath);
    switch (entry.kind) {
        case EntryKind::Missing:
            // Missing, or a file where a folder of the path should be: nothing is
            // stored yet, and a save names what is in the way.
            return entry.error == ENOENT || entry.error == ENOTDIR ? QString()
                                                                   : systemReason(entry.error);
        case EntryKind::RegularFile:
            return {};
        case EntryKind::Folder:
            return QStringLiteral("a folder of that name is in the way");
        case EntryKind::NamedPipe:
            return QStringLiteral("a named pipe is in the file's place");
        case EntryKind::Socket:
            return QStringLiteral("a socket is in the file's place");
        default:
            return QStringLiteral("a device is in the file's place");
    }
}

// Why an existing store file could not be read.
QString readFailureReason(const QString& filePath) {
    const int error = openingError(filePath, OpenAccess::Read);
    return error != 0 ? systemReason(error) : QStringLiteral("the file could not be read");
}

// Why the store file could not be written, found by looking at its folder,
// trying to create a scratch file there (the store is written through a scratch
// file that replaces it) and opening the file without changing it.
QString saveFailureReason(const QString& filePath) {
    const QFileInfo file(filePath);
    const QString folderPath = file.absolutePath();
    const QFileInfo folder(folderPath);
    if (folder.exists() && !folder.isDir()) {
        return QStringLiteral("%1 is a file, not a folder")
            .arg(QDir::toNativeSeparators(folderPath));
    }
    if (!folder.exists()) {
        return QStringLiteral("the folder %1 could not be created")
            .arg(QDir::toNativeSeparators(folderPath));
    }
    if (file.isDir()) return QStringLiteral("a folder of that name is in the way");
    QTemporaryFile probe(folderPath + QStringLiteral("/.settings-XXXXXX"));
    if (!probe.open()) {
        return QStringLiteral("the folder %1 cannot be written (%2)")
            .arg(QDir::toNativeSeparators(folderPath), probe.errorString());
    }
    // The store is only written over a file that may be read and written.
    if (file.exists()) {
        const int error = openingError(filePath, OpenAccess::ReadWrite);
        if (error != 0) return systemReason(error);
    }
    return QStringLiteral("the file could not be written (the disk may be full)");
}

// A number written in decimal (blanks around it, a sign, a fraction and an
// exponent allowed); nothing for any other text.
std::optional<double> parseDecimal(const QString& text) {
    const QString trimmed = text.trimmed();
    for (const QChar ch : trimmed) {
        // Only decimal writing: no "inf", "nan" or hexadecimal forms.
        const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!digit && !QStringLiteral("+-.eE").contains(ch)) return std::nullopt;
    }
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

}  // namespace

SettingsStore::SettingsStore(const QString& filePath) : m_filePath(filePath) {
    const QString refused = refusalReason(filePath);
    if (refused.isEmpty()) {
        m_settings = std::make_unique<QSettings>(filePath, QSettings::NativeFormat);
        // A file that is there but may not be read gives no values and no error
        // of its own: the run would go on with the defaults without a word.
        if (m_settings->status() == QSettings::AccessError && QFileInfo::exists(filePath)) {
            m_readFailure = readFailureReason(filePath);
        }
    } else {
        m_readFailure = refused;
    }
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath() {
    // Where the native store of the user keeps the organisation's application,
    // found without opening it (a store object reads its file at once).
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QString::fromLatin1(ProductInfo::kOrganization) + QLatin1Char('/') +
           QString::fromLatin1(ProductInfo::kSettingsApplication) + QStringLiteral(".conf");
}

QString SettingsStore::filePath() const { return m_settings ? m_settings->fileName() : m_filePath; }

QString SettingsStore::read(const QString& key, const QString& defaultValue) const {
    if (!m_settings) return m_unsaved.value(key, defaultValue);
    const QVariant stored = m_settings->value(groupKey(key));
    if (!stored.isValid()) return defaultValue;
    return stored.toString();
}

void SettingsStore::save(const QString& key, const QString& value) {
    if (!m_settings) {
        // The refusal was reported as the run's one message about the store.
        m_unsaved.insert(key, value);
        return;
    }
    m_settings->setValue(groupKey(key), value);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError && !writtenThrough()) {
        reportFailure(
            QStringLiteral("The settings could not be saved to %1: %2.")
                .arg(QDir::toNativeSeparators(filePath()), saveFailureReason(filePath())));
    }
}

bool SettingsStore::writtenThrough() const {
    // A store's status never returns to NoError once set (a damaged file read at
    // the start keeps it, and so does an earlier failed write). A fresh view of the
    // same file writes whatever is still pending and tells the present state.
    const QSettings fresh(filePath(), QSettings::NativeFormat);
    return fresh.status() == QSettings::NoError;
}

void SettingsStore::reportFailure(const QString& message) {
    if (m_failureReported || !m_onFailure) return;
    m_failureReported = true;
    m_onFailure(message);
}

void SettingsStore::setFailureHandler(std::function<void(const QString&)> handler) {
    m_onFailure = std::move(handler);
    if (!m_readFailure.isEmpty()) {
        reportFailure(QStringLiteral("The settings could not be read from %1: %2. The program "
                                     "starts with its default settings, and changes made now "
                                     "may not be kept.")
                          .arg(QDir::toNativeSeparators(filePath()), m_readFailure));
    }
}

QString booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

std::optional<bool> parseBoolean(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
    if (trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    const std::optional<double> number = parseDecimal(trimmed);
    if (!number) return std::nullopt;
    return *number != 0.0;
}

std::optional<int> parseWholeNumber(const QString& text) {
    const std::optional<double> number = parseDecimal(text);
    if (!number) return std::nullopt;
    // Halves go to the even neighbour, as the stored numbers were always read.
    const int previousRounding = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double whole = std::nearbyint(*number);
    std::fesetround(previousRounding);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(whole);
}
