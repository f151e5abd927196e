#include "app/foundation/SettingsFileDefaults.h"

#include "app/foundation/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace stelvane {

SettingsFileDefaults::SettingsFileDefaults(const QString& filePath, Access access)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
    , m_access(access)
{
    if (m_access == Access::readOnly) {
        return;
    }
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (!QFileInfo::exists(filePath)) {
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly)) {
            file.close();
        } else {
            qCWarning(lcPersistence) << "Creating defaults file failed:" << file.errorString();
        }
    }
    restrictPermissions();
}

SettingsFileDefaults::~SettingsFileDefaults()
{
    sync();
}

QString SettingsFileDefaults::pathForSuite(const QString& configDirectory, const QString& suiteName)
{
    return QDir(configDirectory).filePath(suiteName + QStringLiteral(".conf"));
}

bool SettingsFileDefaults::contains(const QString& key) const
{
    return m_settings->contains(key);
}

void SettingsFileDefaults::remove(const QString& key)
{
    if (m_access == Access::readOnly) {
        return;
    }
    m_settings->remove(key);
}

bool SettingsFileDefaults::sync()
{
    m_settings->sync();
    if (m_access == Access::readOnly) {
        // Nothing to write: this re-read what another process wrote.
        return m_settings->status() == QSettings::NoError;
    }
    restrictPermissions();
    if (m_settings->status() != QSettings::NoError) {
        qCWarning(lcPersistence) << "Writing defaults failed:" << m_settings->fileName();
        return false;
    }
    return true;
}

QString SettingsFileDefaults::filePath() const
{
    return m_settings->fileName();
}

std::optional<QVariant> SettingsFileDefaults::value(const QString& key) const
{
    if (!m_settings->contains(key)) {
        return std::nullopt;
    }
    return m_settings->value(key);
}

void SettingsFileDefaults::setValue(const QString& key, const QVariant& stored)
{
    if (m_access == Access::readOnly) {
        return;
    }
    m_settings->setValue(key, stored);
}

void SettingsFileDefaults::restrictPermissions() const
{
    QFile::setPermissions(m_settings->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace stelvane
