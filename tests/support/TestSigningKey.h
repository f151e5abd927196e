#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace stelvane::test {

// A throwaway Ed25519 key pair made when a test starts; it never leaves the test's own folders.
class TestSigningKey {
public:
    TestSigningKey()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free)
    {
    }

    EVP_PKEY* get() const { return m_key.get(); }

    // The raw 32-byte public key, as a build pins it.
    QByteArray publicKey() const
    {
        QByteArray raw(32, Qt::Uninitialized);
        size_t length = static_cast<size_t>(raw.size());
        if (!m_key
            || EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1) {
            return {};
        }
        raw.truncate(static_cast<qsizetype>(length));
        return raw;
    }

    // The Ed25519 signature of bytes.
    QByteArray sign(const QByteArray& bytes) const
    {
        const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        QByteArray signature(64, Qt::Uninitialized);
        size_t length = static_cast<size_t>(signature.size());
        if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) != 1
            || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()))
                != 1) {
            return {};
        }
        return signature;
    }

    // Writes the private key as unencrypted PKCS #8 PEM, owner-only.
    bool writePrivatePem(const QString& path) const
    {
        const std::unique_ptr<BIO, decltype(&BIO_free)> file(
            BIO_new_file(QFile::encodeName(path).constData(), "w"), BIO_free);
        return file && PEM_write_bio_PrivateKey(file.get(), m_key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1
            && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

} // namespace stelvane::test
