/*
 * Pins the wording and rounding of percentages, masses and unit names shown to the user. Each
 * locale is built by name, so the results don't depend on the machine's own settings. Two policies
 * for bad numbers meet here: the whole-mass text turns them into a number at one end of its range,
 * while the quality and load texts return nothing.
 */
#include "shared/PostureFormat.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stelvane;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

LocaleFormat format(const char* name)
{
    return LocaleFormat(QLocale(QString::fromLatin1(name)));
}

} // namespace

TEST(PostureFormat, QualityPercentages)
{
    struct Row {
        const char* name;
        std::optional<double> fraction;
        std::optional<QString> percent;
    };
    const Row rows[] = {
        {"half", 0.5, QStringLiteral("50%")},
        {"half a percent rounds up", 0.005, QStringLiteral("1%")},
        {"below half a percent", 0.004, QStringLiteral("0%")},
        {"87.5 rounds up", 0.875, QStringLiteral("88%")},
        {"above one", 1.2, QStringLiteral("100%")},
        {"negative", -0.3, QStringLiteral("0%")},
        {"not a number", notANumber, std::nullopt},
        {"infinite", infinity, std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PostureFormat::qualityPercentValue(row.fraction), row.percent);
        // The longer text is derived from the same row, so both functions must agree on rounding,
        // on clamping and on when there is nothing to show.
        EXPECT_EQ(PostureFormat::qualityGoodText(row.fraction),
            row.percent ? std::optional(*row.percent + QStringLiteral(" good")) : std::nullopt);
    }
}

TEST(PostureFormat, WholeMassClampsKilogramsBeforeConverting)
{
    struct Row {
        const char* locale;
        double kg;
        UnitWidth width;
        QString expected;
    };
    // The limit applies to kilograms, not to the displayed unit: 5000 kg becomes 999 kg, and 999 ×
    // 2.20462 = 2202.4 gives 2,202 lb. Clamping after the conversion would stop at 999 lb instead.
    // Infinity lands on the upper limit, and not-a-number on zero.
    const Row rows[] = {
        {"en_GB", 12.4, UnitWidth::abbreviated, QStringLiteral("12 kg")},
        {"en_GB", 12.5, UnitWidth::abbreviated, QStringLiteral("13 kg")},
        {"en_GB", -1, UnitWidth::abbreviated, QStringLiteral("0 kg")},
        {"en_GB", notANumber, UnitWidth::abbreviated, QStringLiteral("0 kg")},
        {"en_GB", 5000, UnitWidth::abbreviated, QStringLiteral("999 kg")},
        {"en_GB", 12, UnitWidth::wide, QStringLiteral("12 kilograms")},
        {"en_US", 1, UnitWidth::abbreviated, QStringLiteral("2 lb")},
        {"en_US", 5000, UnitWidth::abbreviated, QStringLiteral("2,202 lb")},
        {"en_US", infinity, UnitWidth::abbreviated, QStringLiteral("2,202 lb")},
        {"en_US", 1, UnitWidth::wide, QStringLiteral("2 pounds")},
        {"de_DE", 12, UnitWidth::wide, QStringLiteral("12 Kilogramm")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + " " + std::to_string(row.kg));
        EXPECT_EQ(PostureFormat::wholeMass(row.kg, row.width, format(row.locale)), row.expected);
    }
    // The numeric form keeps its fraction; rounding belongs to the text.
    EXPECT_NEAR(PostureFormat::displayMass(1, format("en_US")), 2.20462, 1e-5);
    EXPECT_EQ(PostureFormat::displayMass(1, format("en_GB")), 1.0);
}

TEST(PostureFormat, LoadTextsNeedAFiniteMass)
{
    const LocaleFormat metric = format("en_GB");
    // Conversion comes before rounding: 3.5 kg is 7.72 lb and shows as 8, whereas rounding to 4 kg
    // first would give 8.82 and show 9. A negative mass is held at zero.
    EXPECT_EQ(PostureFormat::load(5.4, metric), QStringLiteral("~5 kg est."));
    EXPECT_EQ(PostureFormat::addedLoad(-2, metric), QStringLiteral("+~0 kg"));
    EXPECT_EQ(PostureFormat::addedLoad(3.5, format("en_US")), QStringLiteral("+~8 lb"));
    const std::optional<double> missingMasses[] = {std::nullopt, notANumber, infinity, -infinity};
    for (const auto& missing : missingMasses) {
        EXPECT_EQ(PostureFormat::load(missing, metric), std::nullopt);
        EXPECT_EQ(PostureFormat::addedLoad(missing, metric), std::nullopt);
        // The same values are what the engine leaves out of the widget's snapshot.
        EXPECT_EQ(missing.and_then(PostureFormat::knownValue), std::nullopt);
    }
    // Zero is a real measurement and must not be treated as missing.
    EXPECT_EQ(PostureFormat::knownValue(0.0), 0.0);
    EXPECT_EQ(PostureFormat::unknownText(), QStringLiteral("\u2014"));
}

TEST(PostureFormat, UnitNamesFollowTheMeasurementSystem)
{
    struct Row {
        const char* locale;
        const char* symbol;
        const char* name;
    };
    // The name stays English for de_DE, unlike the wide mass text above, which is translated to
    // "Kilogramm".
    const Row rows[] = {
        {"en_US", "lb", "pounds"},
        {"en_GB", "kg", "kilograms"},
        {"de_DE", "kg", "kilograms"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(PostureFormat::massUnitSymbol(format(row.locale)), QString::fromLatin1(row.symbol));
        EXPECT_EQ(PostureFormat::massUnitName(format(row.locale)), QString::fromLatin1(row.name));
    }
}
