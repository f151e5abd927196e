/*
 * Signs a bundle's file list with Ed25519 and checks a bundle against such a list. sign() scans
 * the folder, hashes the files, builds the canonical bytes and signs them; check() goes the other
 * way, from the signature over the raw bytes to the parsed list, the identifiers, the folder's
 * shape and at last the digests. Both use the same scan and the same mode rule, so a change to
 * either must keep what sign() writes acceptable to check(). verify() narrows the reasons check()
 * gives to a single install failure, and builtInRequirement() supplies the expected key and
 * identifiers.
 */
#include "app/update/BundleSignature.h"

#include "app/foundation/RegularFile.h"
#include "app/update/BundleFileList.h"
#include "app/update/BundleInfo.h"
#include "app/update/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <openssl/evp.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace stelvane::BundleSignature {
namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The bundle's own folder, never through a link.
Descriptor openBundle(const QString& bundlePath)
{
    return Descriptor(
        ::open(QFile::encodeName(bundlePath).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The list leaves out the bundle's folder, the list and its signature, yet a group or others
// able to write any of them could swap what the list vouches for. None may carry a special bit.
bool isSafeMode(mode_t mode)
{
    // 0755 passes; 0775 fails on the group's write bit 0020, and 04755 on the setuid bit.
    return (mode & (S_ISUID | S_ISGID | S_ISVTX | S_IWGRP | S_IWOTH)) == 0;
}

bool isSafeFolder(int folderFd)
{
    struct stat status{};
    return ::fstat(folderFd, &status) == 0 && S_ISDIR(status.st_mode) && isSafeMode(status.st_mode);
}

std::expected<QByteArray, BundleCheckFailure> readBelow(int bundleFd, std::string_view path, qint64 limit)
{
    // Non-blocking, so opening a pipe returns at once and the type test below can refuse it. Mode
    // and content are both taken from this descriptor, so they belong to the same file even if the
    // name is replaced meanwhile.
    const Descriptor file = openBeneath(bundleFd, path, O_RDONLY | O_NONBLOCK);
    struct stat status{};
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0) {
        return std::unexpected(BundleCheckFailure::unreadable);
    }
    if (!S_ISREG(status.st_mode) || !isSafeMode(status.st_mode)) {
        return std::unexpected(BundleCheckFailure::forbiddenItem);
    }
    auto bytes = RegularFile::read(file.get(), limit);
    if (!bytes) {
        return std::unexpected(BundleCheckFailure::unreadable);
    }
    return std::move(*bytes);
}

// True only for a result of exactly 1: OpenSSL answers 0 for a signature that does not match and
// may answer a negative number for other errors, which a plain truth test would take for success.
bool signatureVerifies(QByteArrayView list, QByteArrayView signature, QByteArrayView publicKey)
{
    const PKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                       reinterpret_cast<const unsigned char*>(publicKey.data()), static_cast<size_t>(publicKey.size())),
        EVP_PKEY_free);
    const DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 hashes the message itself: no digest is named, and the one-shot call is required.
    return key && context && signature.size() == signatureSize
        && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
               static_cast<size_t>(signature.size()), reinterpret_cast<const unsigned char*>(list.data()),
               static_cast<size_t>(list.size()))
        == 1;
}

std::optional<QByteArray> signatureOf(QByteArrayView list, EVP_PKEY* privateKey)
{
    const DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(signatureSize, Qt::Uninitialized);
    // Holds the buffer's capacity going in and the number of bytes written coming out; the last
    // comparison below rejects a signature that did not fill the buffer.
    size_t length = static_cast<size_t>(signature.size());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, privateKey) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
               reinterpret_cast<const unsigned char*>(list.data()), static_cast<size_t>(list.size()))
            != 1
        || length != static_cast<size_t>(signatureSize)) {
        return std::nullopt;
    }
    return signature;
}

BundleCheckFailure fromScan(BundleScanFailure failure)
{
    return failure == BundleScanFailure::forbiddenItem ? BundleCheckFailure::forbiddenItem
                                                       : BundleCheckFailure::unreadable;
}

bool writeFile(const QString& path, QByteArrayView content)
{
    // Writes to a temporary file that replaces path only in commit(), so a failure in an earlier
    // step leaves an existing file as it was. The permissions come to 0644, which isSafeMode()
    // accepts when check() reads the file back.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content.data(), content.size()) == content.size()
        && file.setPermissions(
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther)
        && file.commit();
}

} // namespace

Requirement builtInRequirement()
{
    // The key and the team come from build-time macros. A key that does not decode to
    // publicKeySize bytes makes check() answer noKey before it opens the bundle.
    return {
        .publicKey = QByteArray::fromHex(STELVANE_UPDATE_PUBLIC_KEY),
        .bundleIdentifier = BundleInfo::applicationIdentifier.toString(),
        .teamIdentifier = QStringLiteral(STELVANE_TEAM_IDENTIFIER),
    };
}

std::expected<void, BundleCheckFailure> check(const QString& bundlePath, const Requirement& requirement)
{
    if (requirement.publicKey.size() != publicKeySize) {
        return std::unexpected(BundleCheckFailure::noKey);
    }
    const Descriptor bundle = openBundle(bundlePath);
    if (!bundle.isOpen()) {
        return std::unexpected(BundleCheckFailure::unreadable);
    }
    // Both are read before either is judged, and the list's failure is reported first. A bundle
    // without a list ends here as unreadable, not as badSignature.
    const auto listBytes = readBelow(bundle.get(), BundleFileList::listPath, BundleFileList::maxListSize);
    const auto signature = readBelow(bundle.get(), BundleFileList::signaturePath, signatureSize);
    if (!listBytes) {
        return std::unexpected(listBytes.error());
    }
    if (!signature) {
        return std::unexpected(signature.error());
    }
    // Nothing of the list is read before its bytes are known to be the maker's.
    if (!signatureVerifies(*listBytes, *signature, requirement.publicKey)) {
        return std::unexpected(BundleCheckFailure::badSignature);
    }
    const auto list = BundleFileList::parse(*listBytes);
    if (!list) {
        return std::unexpected(BundleCheckFailure::malformedList);
    }
    if (list->bundleIdentifier != requirement.bundleIdentifier) {
        return std::unexpected(BundleCheckFailure::wrongIdentifier);
    }
    if (list->teamIdentifier != requirement.teamIdentifier) {
        return std::unexpected(BundleCheckFailure::wrongTeam);
    }
    if (!isSafeFolder(bundle.get())) {
        return std::unexpected(BundleCheckFailure::forbiddenItem);
    }
    // The shape first, so an added or missing item fails before any content is hashed.
    auto found = BundleScan::structure(bundle.get());
    if (!found) {
        return std::unexpected(fromScan(found.error()));
    }
    const auto sameShape = [](const BundleEntry& listed, const BundleEntry& seen) {
        return listed.path == seen.path && listed.type == seen.type && listed.mode == seen.mode
            && listed.target == seen.target;
    };
    // Both sides are sorted by path, so comparing position by position is enough. With both end
    // iterators given, unequal lengths count as different: a, b, c listed against a, c found is
    // refused for the missing b.
    if (!std::equal(list->entries.begin(), list->entries.end(), found->begin(), found->end(), sameShape)) {
        return std::unexpected(BundleCheckFailure::contentsDiffer);
    }
    if (!BundleScan::linksStayInside(list->entries)) {
        return std::unexpected(BundleCheckFailure::linkEscapes);
    }
    if (auto hashed = BundleScan::addDigests(bundle.get(), *found); !hashed) {
        return std::unexpected(fromScan(hashed.error()));
    }
    if (*found != list->entries) {
        return std::unexpected(BundleCheckFailure::digestDiffers);
    }
    return {};
}

// Drops the reason for a refusal; a caller that needs it calls check().
std::expected<void, InstallFailure> verify(const QString& bundlePath, const Requirement& requirement)
{
    if (!check(bundlePath, requirement)) {
        return std::unexpected(InstallFailure::signature);
    }
    return {};
}

std::expected<void, QString> sign(
    const QString& bundlePath, EVP_PKEY* privateKey, const QString& teamIdentifier, const QString& bundleIdentifier)
{
    if (!privateKey || !EVP_PKEY_is_a(privateKey, "ED25519")) {
        return std::unexpected(QStringLiteral("the key is not an Ed25519 private key"));
    }
    const Descriptor bundleFd = openBundle(bundlePath);
    if (!bundleFd.isOpen()) {
        return std::unexpected(QStringLiteral("cannot open %1").arg(bundlePath));
    }
    // The check refuses such a bundle whatever its list says, so it is never signed.
    if (!isSafeFolder(bundleFd.get())) {
        return std::unexpected(QStringLiteral("the bundle's folder is writable by group or others or has a special "
                                              "mode bit"));
    }
    const QDir bundle(bundlePath);
    const QString folder = bundle.filePath(QString::fromLatin1(BundleFileList::listPath).section(u'/', 0, -2));
    // The folder exists before the walk, so the list holds it too.
    if (!bundle.mkpath(folder)) {
        return std::unexpected(QStringLiteral("cannot make %1").arg(folder));
    }
    auto entries = BundleScan::structure(bundleFd.get());
    if (entries) {
        if (auto hashed = BundleScan::addDigests(bundleFd.get(), *entries); !hashed) {
            entries = std::unexpected(hashed.error());
        }
    }
    if (!entries) {
        return std::unexpected(entries.error() == BundleScanFailure::forbiddenItem
                ? QStringLiteral("the bundle holds a special file, a special mode bit, an item writable by group or "
                                 "others or a name the list cannot hold")
                : QStringLiteral("the bundle cannot be read"));
    }
    const BundleFileList list{
        .teamIdentifier = teamIdentifier, .bundleIdentifier = bundleIdentifier, .entries = std::move(*entries)};
    const QByteArray bytes = list.toBytes();
    // Reads the bytes back as check() will. A tab or line feed in an identifier, for instance,
    // would shift the fields or add a line, and such a list must not be signed.
    if (!BundleFileList::parse(bytes)) {
        return std::unexpected(QStringLiteral("the identifiers cannot be written into the list"));
    }
    // entries has been moved from, so the links are read from list.
    if (!BundleScan::linksStayInside(list.entries)) {
        return std::unexpected(QStringLiteral("a link is absolute or leads out of the bundle"));
    }
    const auto signature = signatureOf(bytes, privateKey);
    if (!signature) {
        return std::unexpected(QStringLiteral("signing failed"));
    }
    // The list goes first, and the signature is not written if that fails. Should only the second
    // write fail, a changed list stands beside an old signature or none, and check() refuses it.
    // Neither write upsets the entries just signed, since the scan leaves both files out.
    if (!writeFile(bundle.filePath(QString::fromLatin1(BundleFileList::listPath)), bytes)
        || !writeFile(bundle.filePath(QString::fromLatin1(BundleFileList::signaturePath)), *signature)) {
        return std::unexpected(QStringLiteral("cannot write the signature files"));
    }
    return {};
}

} // namespace stelvane::BundleSignature
