/*
 * Answers every account request before returning, with an error that an active SyncMonitor shows
 * as error.
 */
#include "app/storage/UnavailableCloudAccountStatus.h"

namespace stelvane {

void UnavailableCloudAccountStatus::accountStatus(Completion completion)
{
    completion(std::unexpected(CloudAccountError{QStringLiteral("Cloud sync is not available on this system.")}));
}

} // namespace stelvane
