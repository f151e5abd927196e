#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <optional>

namespace stelvane::test {

// A throwaway certificate authority made in process, and a server certificate it issued for
// the IP address 127.0.0.1. Nothing is written to disk.
struct TestAuthority {
    QSslCertificate authority;
    QSslCertificate serverCertificate;
    QSslKey serverKey;

    // Nothing when OpenSSL fails (the reason is printed).
    static std::optional<TestAuthority> make();

    // A client configuration that trusts this authority and nothing else.
    QSslConfiguration clientConfiguration() const;
    // A server configuration presenting the certificate for 127.0.0.1.
    QSslConfiguration serverConfiguration() const;
};

} // namespace stelvane::test
