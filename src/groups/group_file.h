// GROUPS.DAT, the recipient groups, as bytes: a 100-byte header ending the text with
// Ctrl-Z, a 30-byte count block, then every group as a 41-byte record (a length-prefixed
// name of 1 to 10 characters and the member count) followed by its members, one 32-bit
// key ID each. All numbers are little-endian. Nothing here touches a file: the file is
// read whole, checked within its own length, and every change is a new image of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

inline constexpr char GroupFileName[] = "GROUPS.DAT";
inline constexpr char GroupTempName[] = "TMPGRP.DAT";

inline constexpr size_t GroupHeaderSize = 100;
inline constexpr size_t GroupCountBlockSize = 30;
inline constexpr size_t GroupsStart = GroupHeaderSize + GroupCountBlockSize;  // 130
inline constexpr size_t GroupRecordSize = 41;
inline constexpr size_t GroupNameMax = 10;
// The header text and its Ctrl-Z: the part of the header that is compared.
inline constexpr std::string_view GroupFileSignature =
    "Wendax Group file. Please do not edit.\x1A";

struct Group {
  std::string Record;  // the 41 record bytes as stored (reserved bytes kept)
  std::vector<uint32_t> Members;
  std::string Name() const;  // the length-prefixed name of the record
};

enum class GroupFileCheck {
  Ok,
  BadHeader,  // the header text and Ctrl-Z differ
  Truncated,  // shorter than 130 bytes, or a record or its members run past the end
  BadName,    // a name length of 0 or over 10
};

struct GroupFileImage {
  std::string Header;      // 100 bytes as read
  std::string CountBlock;  // 30 bytes as read; its reserved bytes are carried over
  std::vector<Group> Groups;
  std::string Tail;  // bytes after the last counted group, carried by rewrites

  // A file without groups, as a new GROUPS.DAT begins.
  static GroupFileImage Empty();
  // The bytes of the file.
  std::string Bytes() const;

  // Whether a group carries exactly this name (cut to 10 characters first).
  bool FindGroup(std::string_view name) const;
  // The names in file order.
  std::vector<std::string> Names() const;
  // The members of every group of that name, in file order.
  std::vector<uint32_t> Members(std::string_view name) const;

  // A group added at the end; false when the count cannot grow any more (65535 groups).
  bool AppendGroup(std::string_view name, const std::vector<uint32_t>& members);
  // The first group of that name given a new member list; false when there is none.
  bool ReplaceMembers(std::string_view name, const std::vector<uint32_t>& members);
  // Every group of that name dropped, and the count lowered by as many; the number dropped.
  size_t RemoveGroup(std::string_view name);
};

// Reads an image of the file; on anything but Ok the image is not to be used.
GroupFileCheck ParseGroupFile(std::string_view bytes, GroupFileImage& image);

// The name as a record stores it: length byte, up to 10 characters, zeros after them.
std::string GroupRecordFor(std::string_view name, uint16_t memberCount);

}  // namespace wx
