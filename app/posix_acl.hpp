// The access ACL of a file as Linux keeps it in the extended attribute
// "system.posix_acl_access": a 4-byte header holding the format's version
// (2), then one 8-byte entry per grant: a 2-byte tag (whose permissions:
// the owner, a named user, the owning group, a named group, the mask, the
// others), 2 bytes of permissions (read 4, write 2, execute 1), a 4-byte
// user or group number; every field little-endian.
//
// The platform file for POSIX systems reads and adjusts the old catalogue's
// ACL here before it hands it to the new file.
#pragma once

#include <cstddef>
#include <span>

namespace elkard {

// The permissions (0 to 7) that the ACL grants the file's owning group: its
// owning-group entry as its mask entry, where it has one, limits it. These
// are the group's permission bits the file has without the ACL.
//   returns: -1 when acl is not an ACL in that format (wrong size or version,
//            or lacking the owner's, the owning group's or the others' entry)
int owning_group_permissions(std::span<const unsigned char> acl) noexcept;

// Gives the ACL's owning-group entry the permissions of its entry for
// others, in place: for a new file whose owning group is another than the
// old file's, so that the new group gets no more than others.
//   returns: false (acl unchanged) when acl is not an ACL in that format
bool give_owning_group_others_permissions(std::span<unsigned char> acl) noexcept;

}  // namespace elkard
