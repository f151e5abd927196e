#pragma once

#include "app/model/AppSettings.h"

#include <QObject>
#include <QString>

#include <optional>

namespace stelvane {

class Defaults;

// Owns the live settings and keeps them as one JSON document in the standard defaults. A
// missing or unreadable document gives the default settings and is left as it is until the
// first assignment replaces it. Main thread only.
class SettingsStore : public QObject {
    Q_OBJECT

public:
    static inline const QString settingsKey = QStringLiteral("stelvane.settings");

    // Never writes to the defaults.
    explicit SettingsStore(Defaults& defaults, QObject* parent = nullptr);

    const AppSettings& settings() const { return m_settings; }
    // Stores and saves every value, also an equal one; notifies only on a real change.
    void setSettings(const AppSettings& settings);

    // The stored settings, or nothing when the document is missing or cannot be decoded.
    static std::optional<AppSettings> load(const Defaults& defaults);
    // Writes the current value; a value that cannot be encoded leaves the stored document.
    void save();

signals:
    void settingsChanged();

private:
    AppSettings m_settings;
    Defaults& m_defaults;
};

} // namespace stelvane
