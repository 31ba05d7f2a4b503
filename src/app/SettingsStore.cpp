#include "app/SettingsStore.h"

#include "app/ProductInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

QString groupKey(const QString& key) {
    return QString::fromLatin1(ProductInfo::kSettingsGroup) + QLatin1Char('/') + key;
}

// Why the store file could not be written, found by looking at its folder and
// trying to create a scratch file there (the store is written through a scratch
// file that replaces it). Nothing of the store file itself is touched.
QString saveFailureReason(const QString& filePath) {
    const QFileInfo file(filePath);
    const QString folderPath = file.absolutePath();
    const QFileInfo folder(folderPath);
    if (folder.exists() && !folder.isDir()) {
        return QStringLiteral("%1 is a file, not a folder").arg(QDir::toNativeSeparators(folderPath));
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

SettingsStore::SettingsStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::NativeFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath() {
    const QSettings native(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromLatin1(ProductInfo::kOrganization),
                           QString::fromLatin1(ProductInfo::kSettingsApplication));
    return native.fileName();
}

QString SettingsStore::filePath() const { return m_settings->fileName(); }

QString SettingsStore::read(const QString& key, const QString& defaultValue) const {
    const QVariant stored = m_settings->value(groupKey(key));
    if (!stored.isValid()) return defaultValue;
    return stored.toString();
}

void SettingsStore::save(const QString& key, const QString& value) {
    m_settings->setValue(groupKey(key), value);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError && !writtenThrough()) reportSaveFailure();
}

bool SettingsStore::writtenThrough() const {
    // A store's status never returns to NoError once set (a damaged file read at
    // the start keeps it, and so does an earlier failed write). A fresh view of the
    // same file writes whatever is still pending and tells the present state.
    const QSettings fresh(filePath(), QSettings::NativeFormat);
    return fresh.status() == QSettings::NoError;
}

void SettingsStore::reportSaveFailure() {
    if (m_failureReported) return;
    m_failureReported = true;
    if (m_onSaveFailure) {
        m_onSaveFailure(QStringLiteral("The settings could not be saved to %1: %2.")
                            .arg(QDir::toNativeSeparators(filePath()),
                                 saveFailureReason(filePath())));
    }
}

void SettingsStore::setSaveFailureHandler(std::function<void(const QString&)> handler) {
    m_onSaveFailure = std::move(handler);
}

QString booleanText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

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
