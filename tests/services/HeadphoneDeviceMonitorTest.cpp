/*
 * Checks how the monitor turns the system's default output into a connected-or-not answer, a shown
 * name and two callbacks. The fake source holds the current device, answers reads on the spot and
 * signals changes; the monitor rereads on that signal while it is observing. The tests switch
 * devices and count callbacks, signals and reads, so they also pin down what must not happen:
 * repeated connects, second listeners, and calls after stop or destruction.
 */
#include "app/services/HeadphoneDeviceMonitor.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace stelvane;
using PortKind = OutputDeviceFacts::PortKind;

namespace {

// Answers at once with whatever is the default output now.
class FakeDeviceSource : public OutputDeviceSource {
public:
    std::optional<OutputDeviceFacts> defaultOutput;
    int reads = 0;

    void readDefaultOutput(QObject* context, Answer answer) override
    {
        ++reads;
        if (QPointer<QObject>(context)) {
            answer(defaultOutput);
        }
    }

    void switchTo(std::optional<OutputDeviceFacts> device)
    {
        // Set before the signal, because a listening monitor reads the new value from within the
        // emit.
        defaultOutput = std::move(device);
        Q_EMIT outputDevicesChanged();
    }
};

OutputDeviceFacts device(
    const char* name, const char* bus, const char* formFactor = "", PortKind port = PortKind::other)
{
    return {QString::fromUtf8(name), QString::fromUtf8(bus), QString::fromUtf8(formFactor), port};
}

const OutputDeviceFacts phonesA = device("Phones A", "bluetooth", "headphone");
const OutputDeviceFacts phonesB = device("Phones B", "bluetooth", "headset");
const OutputDeviceFacts speakers = device("Built-in Audio", "pci", "internal", PortKind::other);

struct Counting {
    int connects = 0;
    int disconnects = 0;

    void attach(HeadphoneDeviceMonitor& monitor)
    {
        // Both actions keep a pointer to this object, so it must stay where it is while the
        // monitor can still call them.
        monitor.setOnConnect([this] { ++connects; });
        monitor.setOnDisconnect([this] { ++disconnects; });
    }
};

} // namespace

TEST(HeadphoneDeviceMonitor, StartReportsTheDefaultOutputOnce)
{
    struct Row {
        const char* name;
        std::optional<OutputDeviceFacts> device;
        bool headphones;
        std::optional<QString> shownName;
    };
    // Bluetooth counts whatever the form factor; in the other rows a headphone or headset port or
    // a headset form factor decides. The last row is connected yet has no name, since an empty
    // name is shown as none.
    const Row rows[] = {
        {"bluetooth headphones", phonesA, true, QStringLiteral("Phones A")},
        {"bluetooth speaker counts too", device("Box", "bluetooth", "speaker"), true, QStringLiteral("Box")},
        {"wired headphone port", device("Analog", "pci", "internal", PortKind::headphones), true,
            QStringLiteral("Analog")},
        {"headset port", device("Dock", "usb", "", PortKind::headset), true, QStringLiteral("Dock")},
        {"headset form factor", device("USB Headset", "usb", "headset"), true, QStringLiteral("USB Headset")},
        {"unknown transport, headphone port", device("Jack", "", "", PortKind::headphones), true,
            QStringLiteral("Jack")},
        {"built-in speakers", speakers, false, QStringLiteral("Built-in Audio")},
        {"usb speaker", device("Desk", "usb", "speaker"), false, QStringLiteral("Desk")},
        {"no default output", std::nullopt, false, std::nullopt},
        {"nameless headphones", device("", "bluetooth"), true, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeDeviceSource source;
        source.defaultOutput = row.device;
        HeadphoneDeviceMonitor monitor(&source);
        Counting calls;
        calls.attach(monitor);

        monitor.start();

        EXPECT_EQ(monitor.isHeadphonesConnected(), row.headphones);
        EXPECT_EQ(monitor.outputDeviceName(), row.shownName);
        // The monitor counts as disconnected before its first read, so headphones found at the
        // start are a connect, while speakers cause no disconnect.
        EXPECT_EQ(calls.connects, row.headphones ? 1 : 0);
        EXPECT_EQ(calls.disconnects, 0);
    }
}

TEST(HeadphoneDeviceMonitor, CallsOnlyWhenTheAnswerFlips)
{
    FakeDeviceSource source;
    source.defaultOutput = phonesA;
    HeadphoneDeviceMonitor monitor(&source);
    Counting calls;
    calls.attach(monitor);
    QSignalSpy connectedChanged(&monitor, &OutputDeviceObserving::isHeadphonesConnectedChanged);
    QSignalSpy nameChanged(&monitor, &OutputDeviceObserving::outputDeviceNameChanged);
    monitor.start();

    source.switchTo(phonesB);
    EXPECT_EQ(calls.connects, 1) << "one pair of headphones for another is no flip";
    EXPECT_EQ(monitor.outputDeviceName(), QStringLiteral("Phones B"));

    source.switchTo(speakers);
    EXPECT_FALSE(monitor.isHeadphonesConnected());
    EXPECT_EQ(calls.disconnects, 1);

    // The same device again must change nothing; the counts below would show it.
    source.switchTo(speakers);
    source.switchTo(phonesA);
    EXPECT_TRUE(monitor.isHeadphonesConnected());
    EXPECT_EQ(calls.connects, 2);
    EXPECT_EQ(calls.disconnects, 1);
    // Connected at the start, off at the speakers, on again: three flips. The name changes four
    // times, to Phones A, Phones B, Built-in Audio and Phones A.
    EXPECT_EQ(connectedChanged.count(), 3);
    EXPECT_EQ(nameChanged.count(), 4);
}

TEST(HeadphoneDeviceMonitor, ListensOnlyBetweenStartAndStop)
{
    FakeDeviceSource source;
    source.defaultOutput = phonesA;
    HeadphoneDeviceMonitor monitor(&source);

    monitor.stop();
    EXPECT_FALSE(monitor.isObserving());
    EXPECT_EQ(source.reads, 0);

    monitor.start();
    monitor.start();
    EXPECT_EQ(source.reads, 2) << "a second start only re-reads";
    source.switchTo(phonesB);
    EXPECT_EQ(source.reads, 3) << "the listener is registered once";

    monitor.stop();
    source.switchTo(speakers);
    EXPECT_EQ(source.reads, 3);
    // Still the answer from Phones B, the last device read: stop() doesn't reset the state.
    EXPECT_TRUE(monitor.isHeadphonesConnected());

    monitor.refresh();
    EXPECT_FALSE(monitor.isHeadphonesConnected()) << "a direct refresh still reads";
}

TEST(HeadphoneDeviceMonitor, ChangesAfterTheMonitorIsGoneReachNothing)
{
    FakeDeviceSource source;
    source.defaultOutput = speakers;
    int connects = 0;
    {
        HeadphoneDeviceMonitor monitor(&source);
        monitor.setOnConnect([&] { ++connects; });
        monitor.start();
    }
    source.switchTo(phonesA);
    // The one read is from start(); the switch after the monitor's end adds none.
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(connects, 0);
}

TEST(HeadphoneDeviceMonitor, AnActionMayReplaceItselfWhileRunning)
{
    FakeDeviceSource source;
    source.defaultOutput = phonesA;
    HeadphoneDeviceMonitor monitor(&source);
    // Large enough to live on the heap, so that running a destroyed action would show.
    auto runs = std::make_shared<int>(0);
    monitor.setOnConnect([&monitor, runs] {
        monitor.setOnConnect({});
        // Uses the capture after the action has been replaced, so the monitor must keep the
        // running action alive until it returns, for instance by calling a copy.
        ++*runs;
    });
    monitor.start();
    source.switchTo(speakers);
    source.switchTo(phonesA);
    // The second connect finds an empty action, which has to be skipped, not called.
    EXPECT_EQ(*runs, 1);
}
