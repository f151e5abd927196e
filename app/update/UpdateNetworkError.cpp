/*
 * Turns an update error into log text, with one lambda for each alternative of the variant.
 */
#include "app/update/UpdateNetworkError.h"

namespace stelvane {
namespace {

// The using declaration joins the lambdas' call operators into one overload set for std::visit.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

} // namespace

QString describe(const UpdateNetworkError& error)
{
    return std::visit(
        Overloaded{
            [](URLError url) {
                return url == URLError::badURL ? QStringLiteral("bad URL") : QStringLiteral("bad server response");
            },
            [](InstallFailure failure) { return QStringLiteral("install failure %1").arg(toRaw(failure)); },
            [](const TransportError& transport) {
                // The text goes in last, so a %1 inside it is not replaced.
                return QStringLiteral("transport error %1: %2")
                    .arg(static_cast<int>(transport.code))
                    .arg(transport.text);
            },
        },
        error);
}

} // namespace stelvane
