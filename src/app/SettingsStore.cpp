#include "app/SettingsStore.h"

#include "app/ProductInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace {

QString groupKey(const QString& key) {
    return QString::fromLatin1(ProductInfo::kSettingsGroup) + QLatin1Char('/') + key;
}

// Why a write to `filePath` failed, in words a user understands.
QString saveFailureReason(const QString& filePath) {
    const QFileInfo file(filePath);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists()) return QStringLiteral("the folder could not be created");
    if (!folder.isWritable() && !file.exists()) return QStringLiteral("permission denied");
    if (file.exists() && !file.isWritable()) return QStringLiteral("the file is read-only");
    return QStringLiteral("the file could not be written");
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
    if (m_settings->status() == QSettings::NoError) return;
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
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number != 0.0;
}

std::optional<int> parseWholeNumber(const QString& text) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return number;
}
