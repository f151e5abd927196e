/*
 * Checks how settings pass to and from JSON. Decoding lays the document's keys over the defaults,
 * so the table states each expected result as a change to a default object, or as a failure of the
 * whole document. Encoding is checked for its key count, for a round trip through text that must
 * give back an equal object, and for refusal of non-finite numbers. The last test pins the order
 * and raw values of two enumerations used as settings.
 */
#include "app/model/AppSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace stelvane;

namespace {

// EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. Text that does not parse marks the test as failed and then decodes as
// an empty object.
json::Result<AppSettings> decode(const char* text)
{
    const auto object = json::parseObject(QByteArray(text));
    EXPECT_TRUE(object.has_value()) << text;
    return AppSettings::fromJson(object.value_or(QJsonObject{}));
}

} // namespace

TEST(AppSettings, DecodesFromDefaultsAndFailsWholeDocumentOnABadValue)
{
    using Change = std::function<void(AppSettings&)>;
    struct Row {
        const char* name;
        const char* json;
        std::optional<Change> expected; // nothing: decoding fails
    };
    // A change that does nothing differs from no change: this one says that decoding succeeds and
    // leaves the defaults, while std::nullopt says that it fails. Unusable values of
    // historyViewMode and appearanceMode fall back to the default in this way, where a bad
    // beepSound fails the document.
    const Change none = [](AppSettings&) { };
    const Row rows[] = {
        {"empty object", "{}", none},
        {"unknown key of any type", R"({"futureSetting":{"a":[1,"b"]},"other":null})", none},
        {"warning delay raw value", R"({"warningDelay":30})",
            Change([](AppSettings& s) { s.warningDelay = WarningDelay::thirtySeconds; })},
        {"warning delay not a case", R"({"warningDelay":3})", std::nullopt},
        {"warning delay as case name", R"({"warningDelay":"fiveSeconds"})", std::nullopt},
        {"sensitivity capitalised", R"({"sensitivity":"Balanced"})", std::nullopt},
        {"beep sound outside the cases", R"({"beepSound":"loud","soundEnabled":false})", std::nullopt},
        {"string for a boolean", R"({"soundEnabled":"true"})", std::nullopt},
        {"number for a boolean", R"({"pauseWhenLocked":0})", std::nullopt},
        {"fraction for an integer", R"({"reminderHour":9.5})", std::nullopt},
        {"integer out of range", R"({"breakIntervalMinutes":1e19})", std::nullopt},
        {"whole number for an integer", R"({"reminderHour":7.0,"warningIntervalSeconds":-5})",
            Change([](AppSettings& s) {
                // 7.0 has no fraction and counts as the integer 7, while 9.5 fails, as does 1e19,
                // which is above the qint64 limit of about 9.2e18. The -5 is kept: decoding puts
                // no lower bound of zero on this number.
                s.reminderHour = 7;
                s.warningIntervalSeconds = -5;
            })},
        {"integer for a double", R"({"cueVolume":1})", Change([](AppSettings& s) { s.cueVolume = 1.0; })},
        {"null baseline", R"({"baselinePitch":null,"beepSound":null})", none},
        {"gravity of integers", R"({"uprightGravity":[0,-1,0],"baselinePitch":0.25})", Change([](AppSettings& s) {
             s.uprightGravity = QList<double>{0.0, -1.0, 0.0};
             s.baselinePitch = 0.25;
         })},
        {"gravity not an array", R"({"reclinedGravity":{"x":0}})", std::nullopt},
        {"gravity with a string", R"({"uprightGravity":[0,"-1",0]})", std::nullopt},
        {"gravity with a null", R"({"uprightGravity":[0,null,0]})", std::nullopt},
        {"calibration date with fraction", R"({"firstCalibrationDate":700000000.123456})",
            Change([](AppSettings& s) { s.firstCalibrationDate = Date{700000000.123456}; })},
        {"calibration date as text", R"({"firstCalibrationDate":"2024-01-01"})", std::nullopt},
        {"appearance outside the cases", R"({"appearanceMode":"blue","beepSound":"chime"})",
            Change([](AppSettings& s) { s.beepSound = BeepSound::chime; })},
        {"appearance as a number", R"({"appearanceMode":2})", none},
        {"history view outside the cases", R"({"historyViewMode":"grid"})", none},
        {"valid view and appearance", R"({"historyViewMode":"calendar","appearanceMode":"dark"})",
            Change([](AppSettings& s) {
                s.historyViewMode = HistoryViewMode::calendar;
                s.appearanceMode = AppearanceMode::dark;
            })},
        {"notifications off, never asked", R"({"notificationsEnabled":false})", none},
        {"notifications off, asking false",
            R"({"notificationsEnabled":false,"hasRequestedNotificationAuthorization":false})", none},
        {"notifications of wrong type, never asked", R"({"notificationsEnabled":"no"})", none},
        {"notifications off after asking",
            R"({"notificationsEnabled":false,"hasRequestedNotificationAuthorization":true})",
            Change([](AppSettings& s) {
                // The stored false counts only beside a true asking flag. Without that flag both
                // false and the wrongly typed "no" leave the default of true; with it, false is
                // kept and "no" fails the document.
                s.notificationsEnabled = false;
                s.hasRequestedNotificationAuthorization = true;
            })},
        {"notifications of wrong type after asking",
            R"({"notificationsEnabled":"no","hasRequestedNotificationAuthorization":true})", std::nullopt},
        {"asking flag of wrong type", R"({"hasRequestedNotificationAuthorization":"yes"})", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto decoded = decode(row.json);
        // Ends the test at the first row whose outcome differs, since the comparison below reads
        // *decoded and may do so only if decoding succeeded.
        ASSERT_EQ(decoded.has_value(), row.expected.has_value());
        if (row.expected) {
            AppSettings expected;
            (*row.expected)(expected);
            EXPECT_EQ(*decoded, expected);
        }
    }
}

TEST(AppSettings, DefaultsEncodeWithoutTheOptionalKeys)
{
    const auto object = AppSettings::defaults().toJson();
    ASSERT_TRUE(object.has_value());
    // A full object writes 30 keys. The four without a value are left out here, not written as
    // null.
    EXPECT_EQ(object->size(), 26);
    for (const char* key : {"baselinePitch", "uprightGravity", "reclinedGravity", "firstCalibrationDate"}) {
        EXPECT_FALSE(object->contains(QString::fromUtf8(key))) << key;
    }
    EXPECT_EQ(object->value(u"warningDelay"), QJsonValue(5));
    EXPECT_EQ(object->value(u"beepSound"), QJsonValue(QStringLiteral("subtle")));
    EXPECT_EQ(object->value(u"cueVolume"), QJsonValue(0.55));
    EXPECT_EQ(object->value(u"notificationsEnabled"), QJsonValue(true));
}

TEST(AppSettings, RoundTripKeepsEveryField)
{
    // All four optional fields are set, so no key drops out. The four elements of reclinedGravity
    // show that the list length is carried through and not held to three.
    AppSettings settings{
        .baselinePitch = -0.123456789,
        .uprightGravity = QList<double>{0.01, -0.98, 0.17},
        .reclinedGravity = QList<double>{0.0, -0.5, -0.86, 0.1},
        .sensitivity = SensitivityLevel::strict,
        .warningDelay = WarningDelay::twoSeconds,
        .warningIntervalSeconds = 9'007'199'254'740'993, // beyond what a double holds exactly
        .beepSound = BeepSound::strong,
        .soundEnabled = false,
        .notificationsEnabled = false,
        .audioDuckingEnabled = true,
        .cueVolume = 0.3,
        .autoStartOnConnect = false,
        .launchAtLoginEnabled = true,
        .menuBarOnlyMode = true,
        .pauseWhenLocked = false,
        .hasCompletedOnboarding = true,
        .remindersEnabled = true,
        .reminderHour = 23,
        .reminderMinute = 59,
        .breakRemindersEnabled = false,
        .breakIntervalMinutes = 90,
        .adaptiveSensitivityEnabled = false,
        .showSessionSummaryOnStop = false,
        .hasRequestedNotificationAuthorization = true,
        .historyViewMode = HistoryViewMode::calendar,
        .appearanceMode = AppearanceMode::light,
        .streakReminderEnabled = true,
        .firstCalibrationDate = Date{731'234'567.890123},
        .autoCheckUpdates = false,
        .autoInstallUpdates = true,
    };
    const auto object = settings.toJson();
    ASSERT_TRUE(object.has_value());
    EXPECT_EQ(object->size(), 30);
    // Going through serialized text also tests the number format: 9007199254740993 is 2^53 + 1,
    // and reading it back as a double would give 9007199254740992 and an unequal object.
    const auto reparsed = json::parseObject(json::serialize(*object));
    ASSERT_TRUE(reparsed.has_value());
    EXPECT_EQ(AppSettings::fromJson(*reparsed), settings);
}

TEST(AppSettings, NonFiniteNumbersRefuseToEncode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row spoils one field of a default object, so the refusal must come from that field. The
    // infinity sits inside a list, which shows that elements are checked too.
    const std::pair<const char*, AppSettings> rows[] = {
        {"baseline", AppSettings{.baselinePitch = nan}},
        {"gravity element", AppSettings{.uprightGravity = QList<double>{0, inf, 0}}},
        {"cue volume", AppSettings{.cueVolume = -inf}},
        {"calibration date", AppSettings{.firstCalibrationDate = Date{nan}}},
    };
    for (const auto& [name, settings] : rows) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(settings.toJson().has_value());
    }
}

TEST(SettingsEnumerations, CasesInDeclarationOrder)
{
    EXPECT_EQ(allCases<BeepSound>().front(), BeepSound::subtle);
    EXPECT_EQ(allCases<BeepSound>().back(), BeepSound::strong);
    QList<qint64> delays;
    for (WarningDelay delay : allCases<WarningDelay>()) {
        delays.append(seconds(delay));
    }
    EXPECT_EQ(delays, (QList<qint64>{2, 5, 10, 30}));
    // 3 lies between two cases and is refused, not rounded to 2 or 5.
    EXPECT_FALSE(warningDelayFromSeconds(3).has_value());
    EXPECT_EQ(warningDelayFromSeconds(10), WarningDelay::tenSeconds);
}
