#pragma once

#include "app/foundation/RawEnum.h"

#include <array>
#include <utility>

namespace stelvane {

// Why an update could not be downloaded or installed. The cases carry no texts: the update
// checker words each for the user. The raw values name them in the log.
enum class InstallFailure {
    download, // folder not made, request failed, status other than 200, or a write failed
    tooLarge, // the declared or the streamed size is over the limit
    checksum, // no usable URL, digest or version, or the file's digest differs
    foreignFolder, // the update folder belongs to another user
    mount, // the image could not be opened
    wrongApp, // the image holds no application with the expected identifier and version
    signature, // the application fails the signature requirement
    notReplaceable, // the running application cannot be replaced where it lies
    copy, // copying the new application next to the running one failed
    swap, // swapping the copy into place failed
};

template <>
struct EnumCases<InstallFailure> {
    static constexpr std::array values{
        std::pair{InstallFailure::download, u"download"},
        std::pair{InstallFailure::tooLarge, u"tooLarge"},
        std::pair{InstallFailure::checksum, u"checksum"},
        std::pair{InstallFailure::foreignFolder, u"foreignFolder"},
        std::pair{InstallFailure::mount, u"mount"},
        std::pair{InstallFailure::wrongApp, u"wrongApp"},
        std::pair{InstallFailure::signature, u"signature"},
        std::pair{InstallFailure::notReplaceable, u"notReplaceable"},
        std::pair{InstallFailure::copy, u"copy"},
        std::pair{InstallFailure::swap, u"swap"},
    };
};

} // namespace stelvane
