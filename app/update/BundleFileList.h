#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace stelvane {

// One item of a bundle as the signed list records it.
struct BundleEntry {
    enum class Type { directory, file, link };

    QByteArray path; // relative to the bundle, UTF-8, components joined by "/"
    Type type = Type::file;
    unsigned mode = 0; // permission bits; special bits are never allowed
    QByteArray digest; // a file's SHA-256 (32 bytes), empty otherwise
    QByteArray target; // a link's target as stored, empty otherwise

    bool operator==(const BundleEntry&) const = default;
};

// The signed list of a bundle's files: the team and bundle identifiers and every entry below
// the bundle's folder except the list and its signature. It has exactly one byte form:
//
//   "stelvane-bundle-files" TAB "1" LF
//   "team" TAB team LF
//   "identifier" TAB identifier LF
//   then one line per entry, sorted by the path's bytes, each path once:
//   path TAB "dir" TAB mode LF | path TAB "file" TAB mode TAB sha256 LF | path TAB "link" TAB mode TAB target LF
//
// with the mode as four octal digits and the digest as 64 lower-case hexadecimal digits.
// Paths and targets are valid UTF-8 without control characters; a path has no empty, "." or
// ".." component.
struct BundleFileList {
    static constexpr int formatVersion = 1;
    // The list and its signature, the only files the list leaves out.
    static constexpr std::string_view listPath = "Contents/_CodeSignature/BundleFiles";
    static constexpr std::string_view signaturePath = "Contents/_CodeSignature/BundleFiles.sig";
    static constexpr qint64 maxListSize = 16 * 1024 * 1024;

    QString teamIdentifier;
    QString bundleIdentifier;
    std::vector<BundleEntry> entries;

    // The canonical bytes. Entries must already be sorted, as a scan and a parse give them.
    QByteArray toBytes() const;
    // The list in bytes that are exactly its canonical form; nothing for any other bytes.
    static std::optional<BundleFileList> parse(QByteArrayView bytes);

    bool operator==(const BundleFileList&) const = default;
};

// Why a bundle's folder could not be listed.
enum class BundleScanFailure {
    unreadable, // a folder or file could not be opened or read, or the bundle is no folder
    forbiddenItem, // a device, pipe or socket, a setuid, setgid or sticky bit, a folder or file writable
                   // by group or others, or a name the list cannot hold
};

namespace BundleScan {

// Every item below the bundle's folder, not following links, sorted as the list holds them;
// the list and its signature are left out. Files carry no digest yet.
std::expected<std::vector<BundleEntry>, BundleScanFailure> structure(int bundleFd);

// Fills in the digest of every file entry, opening each below the bundle without following a
// link. Fails when an item is no longer a regular file or cannot be read.
std::expected<void, BundleScanFailure> addDigests(int bundleFd, std::vector<BundleEntry>& entries);

// True when every link is relative and, resolved through the listed links as the system would,
// never leaves the bundle.
bool linksStayInside(const std::vector<BundleEntry>& entries);

} // namespace BundleScan

} // namespace stelvane
