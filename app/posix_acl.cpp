/*
 * Works on the ACL's raw bytes. Each public function has entries_of check the format and note the
 * entries' offsets, then reads or writes permissions only there. Nothing is kept between calls, so
 * every call parses afresh.
 */
#include "app/posix_acl.hpp"

#include <cstdint>

namespace elkard {
namespace {

constexpr std::size_t HEADER_SIZE = 4;
constexpr std::size_t ENTRY_SIZE = 8;
constexpr std::uint32_t VERSION = 2;

// The tags of the entries.
constexpr unsigned OWNER = 0x01;
constexpr unsigned OWNING_GROUP = 0x04;
constexpr unsigned MASK = 0x10;
constexpr unsigned OTHERS = 0x20;

// Assembled byte by byte, so the host's byte order doesn't matter; at + 1 must lie inside bytes.
unsigned field16(std::span<const unsigned char> bytes, std::size_t at) noexcept {
    return static_cast<unsigned>(bytes[at]) | static_cast<unsigned>(bytes[at + 1]) << 8;
}

std::uint32_t field32(std::span<const unsigned char> bytes, std::size_t at) noexcept {
    return static_cast<std::uint32_t>(field16(bytes, at)) |
           static_cast<std::uint32_t>(field16(bytes, at + 2)) << 16;
}

// Where the entries of interest start (offsets into the ACL), and whether
// the ACL is in the format at all.
struct Entries {
    bool valid = false;
    std::size_t owning_group = 0;
    std::size_t mask = 0;  // 0: none
    std::size_t others = 0;
};

Entries entries_of(std::span<const unsigned char> acl) noexcept {
    Entries found;
    // Size comes first: below 4 bytes the subtraction would wrap and field32 read past the end. 28
    // bytes pass, a header and three entries.
    if (acl.size() < HEADER_SIZE || (acl.size() - HEADER_SIZE) % ENTRY_SIZE != 0 ||
        field32(acl, 0) != VERSION) {
        return found;
    }
    bool owner = false;
    for (std::size_t at = HEADER_SIZE; at < acl.size(); at += ENTRY_SIZE) {
        switch (field16(acl, at)) {
            case OWNER: owner = true; break;
            case OWNING_GROUP: found.owning_group = at; break;
            case MASK: found.mask = at; break;
            case OTHERS: found.others = at; break;
            default: break;
        }
    }
    // Offset 0 is the header, so it can mean not found; a mask is optional.
    found.valid = owner && found.owning_group != 0 && found.others != 0;
    return found;
}

unsigned permissions_at(std::span<const unsigned char> acl, std::size_t entry) noexcept {
    return field16(acl, entry + 2) & 7u;
}

}  // namespace

int owning_group_permissions(std::span<const unsigned char> acl) noexcept {
    const Entries found = entries_of(acl);
    if (!found.valid) return -1;
    unsigned permissions = permissions_at(acl, found.owning_group);
    // Group 6 under mask 5 gives 4.
    if (found.mask != 0) permissions &= permissions_at(acl, found.mask);
    return static_cast<int>(permissions);
}

bool give_owning_group_others_permissions(std::span<unsigned char> acl) noexcept {
    const Entries found = entries_of(acl);
    if (!found.valid) return false;
    const unsigned others = permissions_at(acl, found.others);
    // others is at most 7 and fits the low byte. The mask entry is untouched and still limits the
    // group.
    acl[found.owning_group + 2] = static_cast<unsigned char>(others);
    acl[found.owning_group + 3] = 0;
    return true;
}

}  // namespace elkard
