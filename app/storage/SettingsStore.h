#pragma once

#include "app/foundation/Defaults.h"
#include "app/model/AppSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace stelvane {

// Owns the live settings and keeps them as one JSON document in the standard defaults. A
// missing or unreadable document gives the default settings and is left as it is until the
// first assignment replaces it. An unreadable one is logged with the reason and, just before
// that first assignment overwrites it, copied verbatim under `unreadableSettingsKey` and the
// defaults file kept aside as it was (Defaults::keepAsideBeforeNextWrite), so what it held (a
// calibration, say) can still be recovered; foundUnreadable tells the user. A save that cannot
// be written (a full disk, a read-only folder) shows through lastSaveFailed; the settings stay
// as set and go out with the next write of the defaults. Main thread only.
class SettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool lastSaveFailed READ lastSaveFailed NOTIFY lastSaveFailedChanged)
    Q_PROPERTY(QString keptAsidePath READ keptAsidePath NOTIFY unreadableFileChanged)

public:
    static inline const QString settingsKey = QStringLiteral("stelvane.settings");
    // The latest unreadable document, as it was stored (text stored in place of bytes is kept
    // as its UTF-8 bytes).
    static inline const QString unreadableSettingsKey = QStringLiteral("stelvane.settings.unreadable");

    // Never writes to the defaults.
    explicit SettingsStore(Defaults& defaults, QObject* parent = nullptr);

    const AppSettings& settings() const { return m_settings; }
    // Stores and saves every value, also an equal one; notifies only on a real change.
    void setSettings(const AppSettings& settings);

    // The stored settings, or nothing when the document is missing or cannot be decoded.
    static std::optional<AppSettings> load(const Defaults& defaults);
    // Writes the current value; a value that cannot be encoded leaves the stored document.
    void save();
    // Whether the latest write of the defaults that hold the settings failed; false again once
    // one succeeds.
    bool lastSaveFailed() const;
    // Why; nothing while writes succeed. lastSaveFailedChanged also tells of a new cause.
    const std::optional<Defaults::WriteFailure>& saveFailure() const;

    // Whether the stored settings were there but could not be read, so the defaults are in
    // use: their document does not decode, or the defaults file could not be read whole and
    // yields none. Fixed at construction.
    bool foundUnreadable() const { return m_foundUnreadable; }
    // Whether the defaults file could not be read whole, the settings in it readable or not.
    bool fileFoundUnreadable() const;
    // Where the old defaults file was kept aside; empty until it was.
    QString keptAsidePath() const;

Q_SIGNALS:
    void settingsChanged();
    void lastSaveFailedChanged();
    void unreadableFileChanged();

private:
    struct Stored;
    // The document under settingsKey: missing, readable, or unreadable with the reason.
    static Stored read(const Defaults& defaults);
    explicit SettingsStore(Defaults& defaults, Stored stored, QObject* parent);

    AppSettings m_settings;
    Defaults& m_defaults;
    // The unreadable document found at construction, until it has been set aside.
    std::optional<QByteArray> m_unreadable;
    bool m_foundUnreadable = false;
};

} // namespace stelvane
