#pragma once

#include "app/foundation/RawEnum.h"

namespace stelvane {

// The synthesised cue that plays on a nudge; the settings default is subtle.
enum class BeepSound { subtle, chime, marimba, pluck, ping, strong };

template <>
struct EnumCases<BeepSound> {
    static constexpr std::array values{
        std::pair{BeepSound::subtle, u"subtle"},
        std::pair{BeepSound::chime, u"chime"},
        std::pair{BeepSound::marimba, u"marimba"},
        std::pair{BeepSound::pluck, u"pluck"},
        std::pair{BeepSound::ping, u"ping"},
        std::pair{BeepSound::strong, u"strong"},
    };
};

} // namespace stelvane
