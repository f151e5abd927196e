#include "app/storage/SettingsStore.h"

#include "app/foundation/Defaults.h"
#include "app/foundation/Json.h"
#include "app/foundation/Logging.h"
#include "app/foundation/Observable.h"

namespace stelvane {

struct SettingsStore::Stored {
    std::optional<AppSettings> settings{};
    // Set when a document is there but cannot be used.
    std::optional<QByteArray> unreadable{};
    QString reason{};
    // Set when the settings were there but cannot be read; with or without the document.
    bool lost = false;
};

SettingsStore::Stored SettingsStore::read(const Defaults& defaults)
{
    if (!defaults.contains(settingsKey)) {
        // Missing from a file that could not be read whole: most likely in the part that was lost.
        if (defaults.foundUnreadable()) {
            return {.reason = QStringLiteral("the defaults file could not be read"), .lost = true};
        }
        return {};
    }
    const auto bytes = defaults.data(settingsKey);
    if (!bytes) {
        return {.unreadable = defaults.string(settingsKey).value_or(QString()).toUtf8(),
            .reason = QStringLiteral("not stored as bytes"),
            .lost = true};
    }
    const auto object = json::parseObject(*bytes);
    if (!object) {
        return {.unreadable = bytes, .reason = object.error().message, .lost = true};
    }
    auto settings = AppSettings::fromJson(*object);
    if (!settings) {
        return {.unreadable = bytes, .reason = settings.error().message, .lost = true};
    }
    return {.settings = std::move(*settings)};
}

SettingsStore::SettingsStore(Defaults& defaults, QObject* parent)
    : SettingsStore(defaults, read(defaults), parent)
{
}

SettingsStore::SettingsStore(Defaults& defaults, Stored stored, QObject* parent)
    : QObject(parent)
    , m_settings(stored.settings.value_or(AppSettings::defaults()))
    , m_defaults(defaults)
    , m_unreadable(std::move(stored.unreadable))
    , m_foundUnreadable(stored.lost)
{
    connect(&m_defaults, &Defaults::writeFailedChanged, this, &SettingsStore::lastSaveFailedChanged);
    connect(&m_defaults, &Defaults::unreadableFileChanged, this, &SettingsStore::unreadableFileChanged);
    if (m_foundUnreadable && !m_unreadable) {
        qCWarning(lcPersistence).noquote()
            << QStringLiteral("Stored settings are unreadable (%1); using the defaults.").arg(stored.reason);
    }
    if (m_unreadable) {
        // The reason names the field at fault, never a value.
        qCWarning(lcPersistence).noquote()
            << QStringLiteral("Stored settings are unreadable (%1); using the defaults. The document is kept under "
                              "\"%2\" when the settings are next saved.")
                   .arg(stored.reason, unreadableSettingsKey);
    }
}

void SettingsStore::setSettings(const AppSettings& settings)
{
    const bool changed = !sameValue(m_settings, settings);
    m_settings = settings;
    save();
    if (changed) {
        Q_EMIT settingsChanged();
    }
}

std::optional<AppSettings> SettingsStore::load(const Defaults& defaults)
{
    return read(defaults).settings;
}

bool SettingsStore::lastSaveFailed() const
{
    return m_defaults.writeFailed();
}

const std::optional<Defaults::WriteFailure>& SettingsStore::saveFailure() const
{
    return m_defaults.writeFailure();
}

bool SettingsStore::fileFoundUnreadable() const
{
    return m_defaults.foundUnreadable();
}

QString SettingsStore::keptAsidePath() const
{
    return m_defaults.keptAsidePath();
}

void SettingsStore::save()
{
    const auto object = m_settings.toJson();
    if (!object) {
        return;
    }
    // Set aside before anything overwrites it, the file as it was too; both reach the disk in
    // the same write.
    if (m_unreadable) {
        m_defaults.keepAsideBeforeNextWrite();
        m_defaults.setData(unreadableSettingsKey, *m_unreadable);
        m_unreadable.reset();
    }
    m_defaults.setData(settingsKey, json::serialize(*object));
    // On disk now, not at the event loop's next turn: a change must survive a crash right after it.
    // A failure shows through lastSaveFailed, and the next write tries again.
    m_defaults.sync();
}

} // namespace stelvane
