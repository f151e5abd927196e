/*
 * Checks the wording a head-motion source offers when no motion arrives. One table runs through
 * three kinds of origin, a tracker on a port, a recording and the default one, each with both a
 * missing device and unsupported motion, and compares title and text exactly. A separate set of
 * checks covers the phrase that names the source.
 */
#include "app/services/HeadMotionOrigin.h"
#include "tests/support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <optional>

namespace stelvane {
namespace {

TEST(HeadMotionOriginTest, EachCauseOfMissingMotionHasItsOwnWords)
{
    // The port and the file name must turn up in the expected texts below, which shows that the
    // words are built from the origin's own values.
    const HeadMotionOrigin tracker = HeadMotionOrigin::tracker(4242);
    const HeadMotionOrigin recording = HeadMotionOrigin::recording(QStringLiteral("desk.txt"));
    struct Row {
        const char* name;
        HeadMotionOrigin origin;
        MotionAvailability availability;
        // nullopt means that the origin has nothing to say and the caller must bring its own
        // words.
        std::optional<QString> title;
        std::optional<QString> text;
    };
    const Row rows[] = {
        {"no tracker sending yet", tracker, MotionAvailability::noDevice, QStringLiteral("Head tracker not connected"),
            QStringLiteral("Start a head tracker that sends \u201CUDP over network\u201D poses to 127.0.0.1:4242, or "
                           "replay a recording with --motion-replay.")},
        {"the tracker's port held by another program", tracker, MotionAvailability::unsupported,
            QStringLiteral("Tracker port in use"),
            QStringLiteral("Can't listen for a head tracker on 127.0.0.1:4242. Is another program using the port?")},
        {"a recording played to its end", recording, MotionAvailability::noDevice,
            QStringLiteral("Recording has ended"),
            QStringLiteral("The recording desk.txt has played to its end. Start Stelvane again to replay it.")},
        {"a recording missing or unreadable", recording, MotionAvailability::unsupported,
            QStringLiteral("Recording can't be read"), QStringLiteral("The recording desk.txt can't be read.")},
        // Each screen keeps its own sentence for a headset's sensors.
        {"a headset away", HeadMotionOrigin{}, MotionAvailability::noDevice, std::nullopt, std::nullopt},
        {"a headset without motion", HeadMotionOrigin{}, MotionAvailability::unsupported, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.origin.missingMotionTitle(row.availability), row.title);
        EXPECT_EQ(row.origin.missingMotionText(row.availability), row.text);
    }
    EXPECT_EQ(tracker.sourcePhrase(), QStringLiteral("the head tracker on 127.0.0.1:4242"));
    EXPECT_EQ(recording.sourcePhrase(), QStringLiteral("the recording desk.txt"));
    // The default origin names no source either, so whoever uses the phrase has to cope without
    // one.
    EXPECT_EQ(HeadMotionOrigin{}.sourcePhrase(), std::nullopt);
}

} // namespace
} // namespace stelvane
