#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>

namespace stelvane {

// A bundle's information dictionary, "Contents/Info.plist": an XML property list whose top
// level is one dictionary of keys and values. The installer reads a bundle before its
// signature is checked, so the reader is strict: at most 64 KiB, no entity declarations and
// no entities beyond the five predefined ones, nothing outside the one dictionary, no key
// twice. A value that is not a string is kept as "not text".
class BundleInfo {
public:
    static constexpr qint64 maxFileSize = 64 * 1024;
    // The identifier every Stelvane bundle carries; the installer expects nothing else.
    static constexpr QStringView applicationIdentifier = u"global.orrowin.stelvane.mac";
    static constexpr QStringView infoPath = u"Contents/Info.plist";

    static constexpr QStringView identifierKey = u"CFBundleIdentifier";
    static constexpr QStringView shortVersionKey = u"CFBundleShortVersionString";
    static constexpr QStringView buildVersionKey = u"CFBundleVersion";

    // The dictionary in a property list's bytes; nothing when they break a rule above.
    static std::optional<BundleInfo> parse(QByteArrayView bytes);
    // The dictionary of the bundle at bundlePath, read from its "Contents/Info.plist" without
    // following a link on the way; nothing when that is not a readable regular file.
    static std::optional<BundleInfo> readBundle(const QString& bundlePath);

    // The value under key when it is present and a string.
    std::optional<QString> text(QStringView key) const;
    bool contains(QStringView key) const { return m_values.find(key) != m_values.end(); }

    std::optional<QString> identifier() const { return text(identifierKey); }
    std::optional<QString> shortVersion() const { return text(shortVersionKey); }
    std::optional<QString> buildVersion() const { return text(buildVersionKey); }

private:
    // Every key; a value that is not a string is held as nothing.
    std::map<QString, std::optional<QString>, std::less<>> m_values;
};

} // namespace stelvane
