#pragma once

#include "app/foundation/RawEnum.h"
#include "app/services/HeadMotionOrigin.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace stelvane {

// The five steps of the welcome flow, in order. Raw values are the step's index, 0 to 4.
enum class OnboardingStep { welcome, hardware, privacy, notifications, ready };

template <>
struct EnumCases<OnboardingStep> {
    static constexpr std::array values{
        std::pair{OnboardingStep::welcome, qint64{0}},
        std::pair{OnboardingStep::hardware, qint64{1}},
        std::pair{OnboardingStep::privacy, qint64{2}},
        std::pair{OnboardingStep::notifications, qint64{3}},
        std::pair{OnboardingStep::ready, qint64{4}},
    };
};

constexpr qint64 rawValue(OnboardingStep step)
{
    return toRawInteger(step);
}

// Nothing for a value outside 0...4.
constexpr std::optional<OnboardingStep> onboardingStepFromRaw(qint64 raw)
{
    return fromRawInteger<OnboardingStep>(raw);
}

// One step on; the last step stays where it is.
constexpr OnboardingStep next(OnboardingStep step)
{
    return onboardingStepFromRaw(rawValue(step) + 1).value_or(step);
}

// One step back; the first step stays where it is.
constexpr OnboardingStep previous(OnboardingStep step)
{
    return onboardingStepFromRaw(rawValue(step) - 1).value_or(step);
}

// What a step says: its symbol, title and body.
struct OnboardingStepContent {
    QString symbol;
    QString title;
    QString body;
};

// What the steps' words depend on.
struct OnboardingContext {
    // Where head motion comes from, for the headset step.
    HeadMotionOrigin motionOrigin = {};
    // The privacy step offers cloud sync only when this run can sync; otherwise the history
    // stays on this computer.
    bool isSyncAvailable = false;
};

OnboardingStepContent onboardingStepContent(OnboardingStep step, const OnboardingContext& context = {});

} // namespace stelvane
