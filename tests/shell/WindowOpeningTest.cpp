/*
 * Checks how requests to open a window reach the code that can open it, and that window and
 * sidebar identifiers map to fixed strings. The proxy queues what open() is given until
 * registerAction() supplies a usable action, which then receives the queue in order. From then on
 * open() calls the action directly and also activates the application. The fake application counts
 * those activations, which tells the two paths apart.
 */
#include "app/shell/OpenWindowProxy.h"
#include "app/shell/SidebarItem.h"
#include "tests/shell/FakePlatformApp.h"

#include <gtest/gtest.h>

using namespace stelvane;

namespace {

class OpenWindowProxyTest : public ::testing::Test {
protected:
    // The action keeps a reference to the list, so the list has to be alive for as long as the
    // proxy may still call the action.
    OpenWindowProxy::Action recorder(QList<WindowID>& into)
    {
        return [&into](WindowID id) { into.append(id); };
    }

    // Declared before the proxy because members are initialised in this order and the proxy is
    // constructed with it.
    test::FakePlatformApp app;
    OpenWindowProxy proxy{app};
    QList<WindowID> opened;
};

TEST_F(OpenWindowProxyTest, RequestsBeforeRegistrationWaitOnceEachAndOpenInOrderWithoutActivating)
{
    proxy.open(WindowID::onboarding);
    proxy.open(WindowID::main);
    // A repeated request keeps its first place: three calls leave two entries, with onboarding
    // still ahead of main.
    proxy.open(WindowID::onboarding);
    EXPECT_EQ(proxy.pending(), (QList{WindowID::onboarding, WindowID::main}));
    EXPECT_FALSE(proxy.hasAction());

    proxy.registerAction(recorder(opened));
    EXPECT_EQ(opened, (QList{WindowID::onboarding, WindowID::main}));
    EXPECT_TRUE(proxy.pending().isEmpty());
    EXPECT_EQ(app.activations, 0);
}

TEST_F(OpenWindowProxyTest, TheFirstRegistrationWins)
{
    QList<WindowID> second;
    // An empty action doesn't count as a registration, so the next one is still the first and gets
    // the windows.
    proxy.registerAction({});
    EXPECT_FALSE(proxy.hasAction());
    proxy.registerAction(recorder(opened));
    proxy.registerAction(recorder(second));
    proxy.open(WindowID::summary);
    EXPECT_EQ(opened, QList{WindowID::summary});
    EXPECT_TRUE(second.isEmpty());
}

// Nothing is merged once an action is there, unlike in the queue: two requests for main give two
// calls and two activations.
TEST_F(OpenWindowProxyTest, OnceRegisteredEveryOpenActivatesEvenForAWindowAlreadyOpen)
{
    proxy.registerAction(recorder(opened));
    proxy.open(WindowID::main);
    proxy.open(WindowID::main);
    EXPECT_EQ(opened, (QList{WindowID::main, WindowID::main}));
    EXPECT_EQ(app.activations, 2);
    EXPECT_TRUE(proxy.pending().isEmpty());
}

// Onboarding is taken from the queue first, and its action asks for calibration. The action is
// already registered by then, so calibration opens at once, ahead of main, which is still waiting.
// That direct open accounts for the single activation; the two queued windows add none.
TEST_F(OpenWindowProxyTest, AWindowOpenedWhileThePendingOnesOpenGoesStraightThrough)
{
    proxy.open(WindowID::onboarding);
    proxy.open(WindowID::main);
    proxy.registerAction([this](WindowID id) {
        opened.append(id);
        if (id == WindowID::onboarding) {
            proxy.open(WindowID::calibration);
        }
    });
    EXPECT_EQ(opened, (QList{WindowID::onboarding, WindowID::calibration, WindowID::main}));
    EXPECT_EQ(app.activations, 1);
    EXPECT_TRUE(proxy.pending().isEmpty());
}

TEST(WindowIdentifiers, ComeFromExactRawStringsOnly)
{
    const std::pair<WindowID, const char*> cases[] = {
        {WindowID::main, "main"},
        {WindowID::calibration, "calibration"},
        {WindowID::onboarding, "onboarding"},
        {WindowID::summary, "summary"},
    };
    for (const auto& [id, raw] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(toRaw(id), QLatin1String(raw));
        EXPECT_EQ(fromRaw<WindowID>(QString::fromLatin1(raw)), id);
    }
    // The lookup neither trims nor ignores case, and a string that names no window gives no value
    // instead of a default.
    for (const char* raw : {"Main", "", " main", "main ", "MAIN", "settings"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(fromRaw<WindowID>(QString::fromLatin1(raw)), std::nullopt);
    }
}

TEST(SidebarItems, HaveTheirRawValuesTitlesAndSymbolsInSidebarOrder)
{
    struct Row {
        SidebarItem item;
        const char* raw;
        const char* title;
        const char* symbol;
    };
    const Row rows[] = {
        {SidebarItem::today, "today", "Today", "figure.seated.side"},
        {SidebarItem::history, "history", "History", "list.bullet.rectangle"},
        {SidebarItem::trends, "trends", "Trends", "chart.xyaxis.line"},
        {SidebarItem::insights, "insights", "Insights", "sparkles"},
        {SidebarItem::progress, "progress", "Progress", "leaf"},
    };
    const auto order = allCases<SidebarItem>();
    // Has to be fatal: the loop uses the index of `order` on `rows`, so a longer list would read
    // past the end of the array.
    ASSERT_EQ(order.size(), std::size(rows));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(order[i], row.item);
        EXPECT_EQ(fromRaw<SidebarItem>(QString::fromLatin1(row.raw)), row.item);
        EXPECT_EQ(toRaw(row.item), QLatin1String(row.raw));
        EXPECT_EQ(sidebarTitle(row.item), QLatin1String(row.title));
        EXPECT_EQ(sidebarSymbolName(row.item), QLatin1String(row.symbol));
    }
    // "main" is the raw string of a window, not of a sidebar item, so the two sets must not be
    // mixed up.
    for (const char* raw : {"Today", "", "today ", "main"}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(fromRaw<SidebarItem>(QString::fromLatin1(raw)), std::nullopt);
    }
}

} // namespace
