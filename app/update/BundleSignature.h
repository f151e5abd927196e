#pragma once

#include "app/update/InstallFailure.h"

#include "app/foundation/RawEnum.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <expected>
#include <utility>

typedef struct evp_pkey_st EVP_PKEY;

namespace stelvane {

// Why a bundle fails its signature check; the installer only ever reports signature.
enum class BundleCheckFailure {
    noKey, // no public key configured, or not 32 bytes
    unreadable, // the bundle, its list or its signature cannot be read
    badSignature, // the signature does not verify over the list's bytes with the key
    malformedList, // the signed bytes are not a list in its one canonical form
    wrongIdentifier, // the list names another bundle identifier
    wrongTeam, // the list names another team
    forbiddenItem, // a device, pipe, socket or special mode bit in the bundle, a folder or file (the bundle's own
                   // folder, the list and its signature included) writable by group or others, the list or its
                   // signature no regular file, or a name the list cannot hold
    contentsDiffer, // an item added, removed, or of another type, mode or link target
    digestDiffers, // a file's content differs
    linkEscapes, // a link is absolute or leads out of the bundle
};

template <>
struct EnumCases<BundleCheckFailure> {
    static constexpr std::array values{
        std::pair{BundleCheckFailure::noKey, u"noKey"},
        std::pair{BundleCheckFailure::unreadable, u"unreadable"},
        std::pair{BundleCheckFailure::badSignature, u"badSignature"},
        std::pair{BundleCheckFailure::malformedList, u"malformedList"},
        std::pair{BundleCheckFailure::wrongIdentifier, u"wrongIdentifier"},
        std::pair{BundleCheckFailure::wrongTeam, u"wrongTeam"},
        std::pair{BundleCheckFailure::forbiddenItem, u"forbiddenItem"},
        std::pair{BundleCheckFailure::contentsDiffer, u"contentsDiffer"},
        std::pair{BundleCheckFailure::digestDiffers, u"digestDiffers"},
        std::pair{BundleCheckFailure::linkEscapes, u"linkEscapes"},
    };
};

// The code signature of an application bundle: an Ed25519 signature over the bundle's file
// list (BundleFileList), checked against a public key pinned at build time. The key stands in
// for a certificate chain: whoever holds its private half is the maker.
namespace BundleSignature {

inline constexpr qsizetype publicKeySize = 32;
inline constexpr qsizetype signatureSize = 64;

// What a bundle must carry besides a good signature.
struct Requirement {
    QByteArray publicKey; // the raw 32-byte Ed25519 key; anything else fails every check
    QString bundleIdentifier;
    QString teamIdentifier;
};

// The build's key (empty unless the build pinned one), the application's identifier and the
// build's team.
Requirement builtInRequirement();

// Passes only when a key is configured, the signature verifies over the list's exact bytes,
// the list is canonical and names the required identifier and team, walking the bundle without
// following links finds exactly the listed items with their types, modes, digests and link
// targets, every link stays inside, and nothing else is there; the bundle's folder itself is a
// folder, not a link. Blocks for the whole walk.
std::expected<void, BundleCheckFailure> check(const QString& bundlePath, const Requirement& requirement);

// check, answered the way the installer reports it.
std::expected<void, InstallFailure> verify(const QString& bundlePath, const Requirement& requirement);

// Lists the bundle and writes the list and its signature made with privateKey (Ed25519) into
// "Contents/_CodeSignature/". An error text when the bundle cannot be listed or written, holds
// an item the list cannot hold or that check refuses (its own folder included), or the key is
// not an Ed25519 private key.
std::expected<void, QString> sign(
    const QString& bundlePath, EVP_PKEY* privateKey, const QString& teamIdentifier, const QString& bundleIdentifier);

} // namespace BundleSignature

} // namespace stelvane
