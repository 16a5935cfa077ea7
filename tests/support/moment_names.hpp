// The names by which the tests ask the stopping copy of the tool to stop at
// a moment (see app/platform_moments.hpp).
#pragma once

#include "app/platform_moments.hpp"

namespace elkard::testing {

constexpr const char* name_of(platform::Moment moment) noexcept {
    switch (moment) {
        case platform::Moment::replacement_opened: return "replacement_opened";
        case platform::Moment::replacement_created: return "replacement_created";
        case platform::Moment::data_written: return "data_written";
        case platform::Moment::commit_begins: return "commit_begins";
        case platform::Moment::replacement_named: return "replacement_named";
        case platform::Moment::commit_ends: return "commit_ends";
    }
    return "";
}

}  // namespace elkard::testing
