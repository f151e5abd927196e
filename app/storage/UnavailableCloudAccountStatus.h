#pragma once

#include "app/storage/CloudAccountStatusProviding.h"

namespace stelvane {

// For systems without the cloud mirror: every request fails.
class UnavailableCloudAccountStatus final : public CloudAccountStatusProviding {
public:
    void accountStatus(Completion completion) override;
};

} // namespace stelvane
