/*
 * Builds and recognises names made of a target, a fixed infix and six characters. Both writers get
 * the checked buffer from suffix_place and differ only in how they fill the six places. The
 * recogniser takes the same parts off from the front.
 */
#include "app/temporary_name.hpp"

#include <algorithm>

namespace elkard {
namespace {

constexpr std::string_view INFIX = ".tmp-";
constexpr std::size_t SUFFIX_LENGTH = 6;
constexpr std::string_view ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// splitmix64: consecutive seeds give unrelated names.
std::uint64_t mixed(std::uint64_t seed) noexcept {
    // Each step is reversible modulo 2^64, so different seeds never collide here, only when cut to
    // six characters.
    std::uint64_t bits = seed + 0x9E3779B97F4A7C15u;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    return bits ^ (bits >> 31);
}

// Writes target and the infix into name and returns where the suffix goes
// (its NUL already in place), or nullptr when the name does not fit.
char* suffix_place(std::string_view target, char* name, std::size_t capacity) noexcept {
    // Equality fails too, since the NUL needs a byte: "asteroid.cat" takes 12 + 5 + 6 and fits
    // from capacity 24.
    if (target.size() + INFIX.size() + SUFFIX_LENGTH >= capacity) return nullptr;
    char* suffix =
        std::copy(INFIX.begin(), INFIX.end(), std::copy(target.begin(), target.end(), name));
    suffix[SUFFIX_LENGTH] = '\0';
    return suffix;
}

}  // namespace

bool temporary_name(std::string_view target, std::uint64_t seed, char* name,
                    std::size_t capacity) noexcept {
    char* suffix = suffix_place(target, name, capacity);
    if (suffix == nullptr) return false;
    std::uint64_t bits = mixed(seed);
    for (std::size_t i = 0; i < SUFFIX_LENGTH; ++i) {
        // Base-62 digits, lowest first: bits of 63 would give "BBAAAA".
        suffix[i] = ALPHABET[bits % ALPHABET.size()];
        bits /= ALPHABET.size();
    }
    return true;
}

bool temporary_name_pattern(std::string_view target, char wildcard, char* name,
                            std::size_t capacity) noexcept {
    char* suffix = suffix_place(target, name, capacity);
    if (suffix == nullptr) return false;
    std::fill_n(suffix, SUFFIX_LENGTH, wildcard);
    return true;
}

bool is_temporary_name(std::string_view entry, std::string_view target_name) noexcept {
    // The exact length keeps both remove_prefix calls in bounds and leaves six characters for the
    // last test.
    if (entry.size() != target_name.size() + INFIX.size() + SUFFIX_LENGTH ||
        !entry.starts_with(target_name)) {
        return false;
    }
    entry.remove_prefix(target_name.size());
    if (!entry.starts_with(INFIX)) return false;
    entry.remove_prefix(INFIX.size());
    return std::all_of(entry.begin(), entry.end(),
                       [](char c) { return ALPHABET.find(c) != std::string_view::npos; });
}

}  // namespace elkard
