// The names the new catalogue has while it is written or put in place: the
// catalogue's name, ".tmp-" and six letters or digits, for example
// "asteroid.cat.tmp-q3ZkT0". Both platform files make them here, and the
// clean-up of what killed runs left behind recognises them here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace elkard {

// Writes target's temporary name for seed into name, NUL-terminated.
//   target:   the catalogue's path
//   seed:     any number; names for different seeds differ mostly (not
//             always: uniqueness comes from the system refusing a name that
//             exists, and the caller trying the next seed)
//   capacity: bytes at name
//   returns:  false when the name does not fit (nothing useful is written)
bool temporary_name(std::string_view target, std::uint64_t seed, char* name,
                    std::size_t capacity) noexcept;

// target's temporary name with wildcard in place of each of the six
// characters (a search pattern), as temporary_name writes it.
bool temporary_name_pattern(std::string_view target, char wildcard, char* name,
                            std::size_t capacity) noexcept;

// Whether entry (a name inside the catalogue's directory) is a temporary
// name of the catalogue whose name inside that directory is target_name.
bool is_temporary_name(std::string_view entry, std::string_view target_name) noexcept;

}  // namespace elkard
