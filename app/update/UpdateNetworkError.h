#pragma once

#include "app/update/InstallFailure.h"

#include <QNetworkReply>
#include <QString>

#include <variant>

namespace stelvane {

// The two refusals of a request that no transport error explains.
enum class URLError {
    badURL, // the URL could not be formed, or is not https
    badServerResponse, // no HTTP response, a status other than 200, or a length over the limit
};

// A failure of the connection itself (no network, DNS, TLS, a time-out), with Qt's code and text.
struct TransportError {
    QNetworkReply::NetworkError code = QNetworkReply::UnknownNetworkError;
    QString text;

    friend bool operator==(const TransportError&, const TransportError&) = default;
};

// Every way a request of the self-update can fail.
using UpdateNetworkError = std::variant<URLError, InstallFailure, TransportError>;

// One line for the log.
QString describe(const UpdateNetworkError& error);

} // namespace stelvane
