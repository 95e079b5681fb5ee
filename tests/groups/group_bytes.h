// GROUPS.DAT built by hand, byte for byte, for the group tests: what the file must be,
// written out independently of the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wx::test {

inline std::string GroupHeaderBytes() {
  std::string h = "Wendax Group file. Please do not edit.\x1A";
  h.resize(100, '\0');
  return h;
}

inline std::string CountBlockBytes(uint16_t count, const std::string& reserved = "") {
  std::string b(30, '\0');
  b[0] = static_cast<char>(count & 0xFF);
  b[1] = static_cast<char>(count >> 8);
  for (size_t i = 0; i < reserved.size() && i + 2 < 30; ++i) b[i + 2] = reserved[i];
  return b;
}

inline std::string Le32Bytes(uint32_t v) {
  std::string b;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return b;
}

// A record and its members; nameLength overrides the length byte when given.
inline std::string GroupBytes(const std::string& name, const std::vector<uint32_t>& ids,
                              int nameLength = -1, int memberCount = -1) {
  std::string r(41, '\0');
  r[0] = static_cast<char>(nameLength < 0 ? name.size() : static_cast<size_t>(nameLength));
  for (size_t i = 0; i < name.size() && i < 10; ++i) r[1 + i] = name[i];
  const size_t count = memberCount < 0 ? ids.size() : static_cast<size_t>(memberCount);
  r[11] = static_cast<char>(count & 0xFF);
  r[12] = static_cast<char>(count >> 8);
  for (uint32_t id : ids) r += Le32Bytes(id);
  return r;
}

struct GroupSpec {
  std::string name;
  std::vector<uint32_t> ids;
};

inline std::string GroupFileBytes(const std::vector<GroupSpec>& groups) {
  std::string f = GroupHeaderBytes() + CountBlockBytes(static_cast<uint16_t>(groups.size()));
  for (const GroupSpec& g : groups) f += GroupBytes(g.name, g.ids);
  return f;
}

}  // namespace wx::test
