/*
 * Checks how a login-item service turns a registry's raw integers into states, when it announces a
 * change, and in which order it calls the registry. A fake registry stands in for the platform:
 * each test scripts its statuses and outcomes, drives the service through refresh or setEnabled,
 * then compares state, result or recorded calls. A refresh goes through renew and then status,
 * while a switch goes through register or unregister and then status. The service works on the
 * registry by reference, so each test declares the registry first and it is destroyed last.
 */
#include "app/services/LaunchAtLoginService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using namespace stelvane;

namespace {

// Records the calls and answers with scripted statuses and outcomes.
class FakeRegistry final : public LoginItemRegistry {
public:
    int status() const override
    {
        calls.push_back("status");
        return currentStatus;
    }
    std::expected<void, LoginItemError> registerItem() override
    {
        calls.push_back("register");
        // Applied even when outcome is an error, so a test of a failed switch must set this to the
        // status that should remain, such as 1 for an item still enabled.
        currentStatus = statusAfterSwitch;
        return outcome;
    }
    std::expected<void, LoginItemError> unregisterItem() override
    {
        calls.push_back("unregister");
        currentStatus = statusAfterSwitch;
        return outcome;
    }
    std::expected<void, LoginItemError> renewItem() override
    {
        calls.push_back("renew");
        return renewal;
    }
    void openSystemSettings() override { calls.push_back("open"); }

    int currentStatus = 0;
    int statusAfterSwitch = 0;
    // Default-constructed, both expected values hold success; a test assigns std::unexpected to
    // script a failure.
    std::expected<void, LoginItemError> outcome;
    std::expected<void, LoginItemError> renewal;
    // Mutable because status() is const and still has to be recorded for the order checks.
    mutable std::vector<std::string> calls;
};

} // namespace

TEST(LaunchAtLoginService, MapsPlatformStatusValues)
{
    struct Row {
        int status;
        LoginItemState state;
    };
    const Row rows[] = {
        {0, LoginItemState::notRegistered},
        {1, LoginItemState::enabled},
        {2, LoginItemState::requiresApproval},
        {3, LoginItemState::notFound},
        {4, LoginItemState::unknown},
        {7, LoginItemState::unknown},
        {-1, LoginItemState::unknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        FakeRegistry registry;
        registry.currentStatus = row.status;
        LaunchAtLoginService service(registry);
        EXPECT_EQ(service.state(), LoginItemState::notRegistered) << "nothing is read at construction";
        service.refresh();
        EXPECT_EQ(service.state(), row.state);
    }
}

TEST(LaunchAtLoginService, NotifiesOnlyWhenTheStateChanges)
{
    FakeRegistry registry;
    LaunchAtLoginService service(registry);
    QSignalSpy changes(&service, &LoginItemControlling::stateChanged);

    service.refresh();
    EXPECT_EQ(changes.count(), 0) << "notRegistered read over notRegistered";
    registry.currentStatus = 1;
    service.refresh();
    // The second read of 1 finds the state already enabled, so the count stays at 1.
    service.refresh();
    EXPECT_EQ(changes.count(), 1);
}

TEST(LaunchAtLoginService, EnablingPendingApprovalIsNoError)
{
    FakeRegistry registry;
    // Registering succeeds but leaves raw status 2, so the call returns a value while the state
    // becomes requiresApproval.
    registry.statusAfterSwitch = 2;
    LaunchAtLoginService service(registry);

    const auto result = service.setEnabled(true);
    EXPECT_TRUE(result.has_value());
    EXPECT_EQ(service.state(), LoginItemState::requiresApproval);
}

TEST(LaunchAtLoginService, FailedSwitchRefreshesBeforeReportingTheError)
{
    FakeRegistry registry;
    registry.currentStatus = 1;
    registry.statusAfterSwitch = 1;
    registry.outcome = std::unexpected(LoginItemError{QStringLiteral("denied")});
    LaunchAtLoginService service(registry);
    // Starts as unknown, which differs from the expected enabled, so the check below fails if no
    // notification comes.
    LoginItemState stateWhenNotified = LoginItemState::unknown;
    QObject::connect(&service, &LoginItemControlling::stateChanged, [&] { stateWhenNotified = service.state(); });

    const auto result = service.setEnabled(false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, QStringLiteral("denied"));
    EXPECT_EQ(service.state(), LoginItemState::enabled);
    EXPECT_EQ(stateWhenNotified, LoginItemState::enabled);
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"unregister", "status"}));
}

// An item an earlier build registered is renewed before each refresh reads the state, even
// when renewing fails; switching reads the state it just wrote and renews nothing.
TEST(LaunchAtLoginService, ARefreshRenewsTheItemFirst)
{
    FakeRegistry registry;
    registry.currentStatus = 1;
    registry.renewal = std::unexpected(LoginItemError{QStringLiteral("read-only folder")});
    LaunchAtLoginService service(registry);

    service.refresh();
    EXPECT_EQ(service.state(), LoginItemState::enabled);
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"renew", "status"}));

    registry.calls.clear();
    registry.statusAfterSwitch = 1;
    ASSERT_TRUE(service.setEnabled(true).has_value());
    EXPECT_EQ(registry.calls, (std::vector<std::string>{"register", "status"}));
}
