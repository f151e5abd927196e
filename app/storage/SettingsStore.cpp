#include "app/storage/SettingsStore.h"

#include "app/foundation/Defaults.h"
#include "app/foundation/Json.h"
#include "app/foundation/Observable.h"

namespace stelvane {

SettingsStore::SettingsStore(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_settings(load(defaults).value_or(AppSettings::defaults()))
    , m_defaults(defaults)
{
}

void SettingsStore::setSettings(const AppSettings& settings)
{
    const bool changed = !sameValue(m_settings, settings);
    m_settings = settings;
    save();
    if (changed) {
        emit settingsChanged();
    }
}

std::optional<AppSettings> SettingsStore::load(const Defaults& defaults)
{
    const auto bytes = defaults.data(settingsKey);
    if (!bytes) {
        return std::nullopt;
    }
    const auto object = json::parseObject(*bytes);
    if (!object) {
        return std::nullopt;
    }
    auto settings = AppSettings::fromJson(*object);
    if (!settings) {
        return std::nullopt;
    }
    return *settings;
}

void SettingsStore::save()
{
    const auto object = m_settings.toJson();
    if (object) {
        m_defaults.setData(settingsKey, json::serialize(*object));
    }
}

} // namespace stelvane
