#pragma once

#include "app/storage/SecureStoring.h"

#include <QString>

#include <chrono>

namespace stelvane {

// Secure storage in the desktop keyring through the Secret Service. Items are addressed by
// the service name and the key. Never falls back to a plain-text file. Each call waits for the
// keyring in a local event loop that leaves user input queued, since unlocking the keyring
// may show a prompt; an answer that takes longer than `timeout` counts as a failure.
class KeychainStore final : public SecureStoring {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{std::chrono::minutes(2)};

    explicit KeychainStore(QString service, std::chrono::milliseconds timeout = defaultTimeout);

    std::optional<QByteArray> read(const QString& key) override;
    bool write(const QByteArray& data, const QString& key) override;
    void remove(const QString& key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace stelvane
