#pragma once

#include "app/storage/SecureStoring.h"

#include <QString>

namespace stelvane {

// Secure storage in the desktop keyring through the Secret Service. Items are addressed by
// the service name and the key. Never falls back to a plain-text file. Calls return at once;
// the keyring answers when it can, which may be after the user has dealt with an unlock
// prompt, so there is no time limit.
class KeychainStore final : public SecureStoring {
public:
    explicit KeychainStore(QString service);

    void read(const QString& key, QObject* context, ReadReply reply) override;
    void write(const QByteArray& data, const QString& key, QObject* context, WriteReply reply) override;
    void remove(const QString& key, QObject* context, RemoveReply reply) override;

private:
    QString m_service;
};

} // namespace stelvane
