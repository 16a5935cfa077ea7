#include "app/temporary_name.hpp"

#include <algorithm>

namespace elkard {
namespace {

constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// splitmix64: consecutive seeds give unrelated names.
std::uint64_t mixed(std::uint64_t seed) noexcept {
    std::uint64_t bits = seed + 0x9E3779B97F4A7C15u;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    return bits ^ (bits >> 31);
}

}  // namespace

bool temporary_name(std::string_view target, std::uint64_t seed, char* name,
                    std::size_t capacity) noexcept {
    const std::size_t length = target.size() + TEMPORARY_INFIX_LENGTH + TEMPORARY_SUFFIX_LENGTH;
    if (length >= capacity) return false;
    char* out = std::copy(target.begin(), target.end(), name);
    out = std::copy_n(TEMPORARY_INFIX, TEMPORARY_INFIX_LENGTH, out);
    std::uint64_t bits = mixed(seed);
    for (std::size_t i = 0; i < TEMPORARY_SUFFIX_LENGTH; ++i) {
        *out++ = ALPHABET[bits % ALPHABET.size()];
        bits /= ALPHABET.size();
    }
    *out = '\0';
    return true;
}

bool is_temporary_name(std::string_view entry, std::string_view target_name) noexcept {
    if (entry.size() != target_name.size() + TEMPORARY_INFIX_LENGTH + TEMPORARY_SUFFIX_LENGTH ||
        !entry.starts_with(target_name)) {
        return false;
    }
    entry.remove_prefix(target_name.size());
    if (!entry.starts_with(std::string_view(TEMPORARY_INFIX, TEMPORARY_INFIX_LENGTH))) return false;
    entry.remove_prefix(TEMPORARY_INFIX_LENGTH);
    return std::all_of(entry.begin(), entry.end(),
                       [](char c) { return ALPHABET.find(c) != std::string_view::npos; });
}

}  // namespace elkard
