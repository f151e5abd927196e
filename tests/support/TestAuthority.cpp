/*
 * Builds a two-level certificate chain in memory with OpenSSL and hands it to Qt. make() generates
 * two keys, signs the authority's certificate with its own key, signs the server's certificate
 * with the authority's key, then carries the results over to Qt's classes as PEM text. The
 * authority has to come first, because the server certificate takes its issuer name and key
 * identifier from it. Each step returns null or nothing on failure, and make() prints which step
 * failed. The two configuration methods then give the client and server ends of a matching TLS
 * connection.
 */
#include "tests/support/TestAuthority.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace stelvane::test {
namespace {

// The free function is part of the type, so a pointer needs no deleter argument, and
// makeCertificate can return a plain nullptr. unique_ptr skips the call when it holds null.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* pointer) const
    {
        Free(pointer);
    }
};

using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;

bool reportFailure(const char* step)
{
    // ERR_get_error takes the oldest entry off OpenSSL's queue. With a null buffer the text lands
    // in a static one, so it has to be printed before the next such call.
    std::fprintf(stderr, "test authority: %s failed: %s\n", step, ERR_error_string(ERR_get_error(), nullptr));
    return false;
}

// A failed generation yields a null KeyPtr, which make() checks before it uses either key.
KeyPtr makeKey()
{
    return KeyPtr(EVP_EC_gen("P-256"));
}

// Builds the extension from OpenSSL's configuration syntax, such as "critical,CA:TRUE". The
// context supplies the certificates that "hash" and "keyid" read from. X509_add_ext stores a copy,
// so the local one is freed on return.
bool addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// Valid from an hour ago for a day, so clocks a little apart agree.
CertPtr makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool isAuthority)
{
    CertPtr certificate(X509_new());
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    if (!certificate || X509_set_version(certificate.get(), 2) != 1) {
        return nullptr;
    }
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) {
        return nullptr;
    }
    // Clearing the top bit keeps the DER integer positive without an extra leading zero byte: a
    // first byte of 0xff becomes 0x7f, and the serial fits in 16 bytes.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    // Freed before the result is checked, so both outcomes release it; BN_free accepts null.
    BN_free(number);
    if (!serialSet || !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600)
        || !X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400)
        || X509_set_pubkey(certificate.get(), key) != 1) {
        return nullptr;
    }
    X509_NAME* name = X509_get_subject_name(certificate.get());
    if (X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0)
        != 1) {
        return nullptr;
    }
    // Without an issuer the certificate is its own signer. The issuer name is copied only after
    // the subject is filled in, since a self-signed certificate would otherwise copy an empty
    // name.
    X509* signer = issuer ? issuer : certificate.get();
    if (X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer)) != 1) {
        return nullptr;
    }
    // The subject key identifier is a hash of the public key, so the key must already be set.
    // "keyid:always" copies that identifier from the issuer and fails if it has none, which is why
    // the authority branch adds one.
    const bool extended = isAuthority
        ? addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE")
            && addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign")
            && addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash")
        : addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE")
            && addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature")
            && addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth")
            && addExtension(certificate.get(), signer, NID_subject_alt_name, "IP:127.0.0.1")
            && addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
    // Signing comes last because the signature covers all the fields above. X509_sign returns the
    // signature's size, so success is a positive number and not just 1.
    if (!extended || X509_sign(certificate.get(), issuerKey, EVP_sha256()) <= 0) {
        return nullptr;
    }
    return certificate;
}

// BIO_get_mem_data lends a pointer into the BIO's own buffer; the QByteArray copies the bytes, so
// they outlive the BIO.
QByteArray pem(const BioPtr& bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(length));
}

std::optional<QByteArray> certificatePem(X509* certificate)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) {
        return std::nullopt;
    }
    return pem(bio);
}

std::optional<QByteArray> keyPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // The null cipher writes the key unencrypted, so QSslKey can read it without a passphrase.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        return std::nullopt;
    }
    return pem(bio);
}

} // namespace

std::optional<TestAuthority> TestAuthority::make()
{
    const KeyPtr authorityKey = makeKey();
    const KeyPtr serverKey = makeKey();
    if (!authorityKey || !serverKey) {
        reportFailure("key generation");
        return std::nullopt;
    }
    const CertPtr authority
        = makeCertificate(authorityKey.get(), "Stelvane Test Authority", nullptr, authorityKey.get(), true);
    if (!authority) {
        reportFailure("authority certificate");
        return std::nullopt;
    }
    const CertPtr server = makeCertificate(serverKey.get(), "127.0.0.1", authority.get(), authorityKey.get(), false);
    if (!server) {
        reportFailure("server certificate");
        return std::nullopt;
    }
    const auto authorityPem = certificatePem(authority.get());
    const auto serverPem = certificatePem(server.get());
    const auto serverKeyPem = keyPem(serverKey.get());
    if (!authorityPem || !serverPem || !serverKeyPem) {
        reportFailure("PEM export");
        return std::nullopt;
    }
    TestAuthority result{QSslCertificate(*authorityPem, QSsl::Pem), QSslCertificate(*serverPem, QSsl::Pem),
        QSslKey(*serverKeyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey)};
    // Qt's constructors report unreadable input by producing null objects, so each one is checked
    // before the result is handed out.
    if (result.authority.isNull() || result.serverCertificate.isNull() || result.serverKey.isNull()) {
        std::fprintf(stderr, "test authority: Qt could not read the certificates (no OpenSSL TLS backend?)\n");
        return std::nullopt;
    }
    return result;
}

QSslConfiguration TestAuthority::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the default list of authorities instead of adding to it.
    configuration.setCaCertificates({authority});
    return configuration;
}

QSslConfiguration TestAuthority::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(serverCertificate);
    configuration.setPrivateKey(serverKey);
    // The server asks the client for no certificate; the client's own check of the server is
    // unaffected.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace stelvane::test
