/*
 * Defines the states the detector moves between and pairs each with a text form, for code that
 * converts enums through EnumCases.
 */
#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// The posture detector's state.
enum class PostureState { good, suspectedBad, bad, recovering };

template <>
struct EnumCases<PostureState> {
    static constexpr std::array values{
        std::pair{PostureState::good, u"good"},
        std::pair{PostureState::suspectedBad, u"suspectedBad"},
        std::pair{PostureState::bad, u"bad"},
        std::pair{PostureState::recovering, u"recovering"},
    };
};

} // namespace stelvane
