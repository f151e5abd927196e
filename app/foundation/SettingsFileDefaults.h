#pragma once

#include "app/foundation/Defaults.h"

#include <QSettings>

#include <memory>

namespace stelvane {

// Defaults stored in an INI file through QSettings. The file is created owner-only
// (0600), since it may hold account state and settings.
class SettingsFileDefaults final : public Defaults {
public:
    // A reader creates no folder or file, changes no permission and ignores writes.
    enum class Access { readWrite, readOnly };

    explicit SettingsFileDefaults(const QString& filePath, Access access = Access::readWrite);
    ~SettingsFileDefaults() override;

    // $XDG_CONFIG_HOME/<suiteName>.conf, given the configuration directory.
    static QString pathForSuite(const QString& configDirectory, const QString& suiteName);

    bool contains(const QString& key) const override;
    void remove(const QString& key) override;
    // Writes pending changes to disk and re-reads a file changed by another instance; false
    // when the file could not be written.
    bool sync() override;
    QString filePath() const;

protected:
    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    void restrictPermissions() const;

    std::unique_ptr<QSettings> m_settings;
    Access m_access = Access::readWrite;
};

} // namespace stelvane
