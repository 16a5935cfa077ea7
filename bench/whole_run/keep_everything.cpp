// The elongation filter of the conversion floor: every record is kept and
// nothing is computed. Linked with the tool's other sources in place of
// app/elongation_filter.cpp, it makes a tool that reads, cuts and writes
// exactly as elkard does, without the filter: the floor the whole-run
// benchmark measures elkard against.
#include "app/elongation_filter.hpp"

namespace elkard {

void keep_records(const std::array<RecordValues, FILTER_BATCH>& /*values*/, std::size_t count,
                  double /*min_elongation*/, SunCache& /*suns*/,
                  std::array<bool, FILTER_BATCH>& keep) noexcept {
    for (std::size_t i = 0; i < count; ++i) keep[i] = true;
}

}  // namespace elkard
