/*
 * Parses a group file held in memory into an image, answers queries on it, edits it and turns it
 * back into bytes. ParseGroupFile keeps the header, the count block and the records as raw
 * strings, so bytes that are not interpreted come out again as they went in. The edits change the
 * vectors alone; Bytes derives the group count and the member counts from the vector sizes when it
 * writes. Names are compared byte for byte, and several groups may carry the same one.
 */
#include "groups/group_file.h"

#include <algorithm>

namespace wx {

namespace {

// The length byte at 0 and up to 10 name bytes at 1 to 10 put the member count at 11.
constexpr size_t NameOffset = 0, MemberCountOffset = 11;
// Both counts are stored in 16 bits, so a larger one would wrap when Bytes narrows it.
constexpr size_t MaxCount = 0xFFFF;

// The inner casts stop a byte of 0x80 or more from being sign-extended. Bytes 2C 01 give 0x012C,
// which is 300. The caller makes sure that at + 1 lies inside b.
uint16_t Le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

void PutLe16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void AppendLe32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string_view Cut(std::string_view name) {
  return name.substr(0, GroupNameMax);
}

}  // namespace

std::string Group::Name() const {
  // The clamp keeps an oversized length byte from drawing the member count and the bytes after it
  // into the name.
  const size_t len = std::min<size_t>(static_cast<uint8_t>(Record[NameOffset]), GroupNameMax);
  return Record.substr(NameOffset + 1, len);
}

std::string GroupRecordFor(std::string_view name, uint16_t memberCount) {
  const std::string_view cut = Cut(name);
  std::string record(GroupRecordSize, '\0');
  record[NameOffset] = static_cast<char>(cut.size());
  std::copy(cut.begin(), cut.end(), record.begin() + NameOffset + 1);
  PutLe16(record, MemberCountOffset, memberCount);
  return record;
}

GroupFileImage GroupFileImage::Empty() {
  GroupFileImage image;
  image.Header.assign(GroupFileSignature);
  image.Header.resize(GroupHeaderSize, '\0');
  image.CountBlock.assign(GroupCountBlockSize, '\0');
  return image;
}

std::string GroupFileImage::Bytes() const {
  std::string out = Header + CountBlock;
  // This lands on the first two bytes of the count block only if Header is exactly 100 bytes long,
  // as Empty and a successful parse leave it.
  PutLe16(out, GroupHeaderSize, static_cast<uint16_t>(Groups.size()));
  for (const Group& g : Groups) {
    // The stored count can be stale, since AppendGroup writes 0 and ReplaceMembers leaves the
    // record alone, so a copy is patched with the real one.
    std::string record = g.Record;
    PutLe16(record, MemberCountOffset, static_cast<uint16_t>(g.Members.size()));
    out += record;
    for (uint32_t id : g.Members) AppendLe32(out, id);
  }
  return out + Tail;
}

bool GroupFileImage::FindGroup(std::string_view name) const {
  const std::string_view cut = Cut(name);
  return std::any_of(Groups.begin(), Groups.end(), [&](const Group& g) { return g.Name() == cut; });
}

std::vector<std::string> GroupFileImage::Names() const {
  std::vector<std::string> names;
  for (const Group& g : Groups) names.push_back(g.Name());
  return names;
}

// The name is compared uncut here, unlike in FindGroup, so one of more than 10 characters matches
// no group.
std::vector<uint32_t> GroupFileImage::Members(std::string_view name) const {
  std::vector<uint32_t> members;
  for (const Group& g : Groups)
    if (g.Name() == name) members.insert(members.end(), g.Members.begin(), g.Members.end());
  return members;
}

bool GroupFileImage::AppendGroup(std::string_view name, const std::vector<uint32_t>& members) {
  // Both limits are tested before anything is added, so a refusal leaves the image unchanged.
  if (Groups.size() >= MaxCount || members.size() > MaxCount) return false;
  Groups.push_back({GroupRecordFor(name, 0), members});
  return true;
}

bool GroupFileImage::ReplaceMembers(std::string_view name, const std::vector<uint32_t>& members) {
  if (members.size() > MaxCount) return false;
  for (Group& g : Groups) {
    if (g.Name() == name) {
      g.Members = members;
      return true;
    }
  }
  return false;
}

size_t GroupFileImage::RemoveGroup(std::string_view name) {
  const size_t before = Groups.size();
  std::erase_if(Groups, [&](const Group& g) { return g.Name() == name; });
  // What followed the old last group was never read as a group; a shorter file would
  // make it look like one, so it goes with the removal.
  Tail.clear();
  return before - Groups.size();
}

GroupFileCheck ParseGroupFile(std::string_view bytes, GroupFileImage& image) {
  // Clearing first means that no group of an earlier parse survives; after a failure the image may
  // still hold the groups read up to that point.
  image = GroupFileImage{};
  // Empty input equals the empty prefix of the signature and so counts as Truncated.
  if (bytes.size() < GroupFileSignature.size()) {
    // Too short to hold the header text: tell a foreign file from a cut one.
    return bytes == GroupFileSignature.substr(0, bytes.size()) ? GroupFileCheck::Truncated
                                                                : GroupFileCheck::BadHeader;
  }
  if (bytes.substr(0, GroupFileSignature.size()) != GroupFileSignature)
    return GroupFileCheck::BadHeader;
  if (bytes.size() < GroupsStart) return GroupFileCheck::Truncated;
  image.Header.assign(bytes.substr(0, GroupHeaderSize));
  image.CountBlock.assign(bytes.substr(GroupHeaderSize, GroupCountBlockSize));
  const size_t count = Le16(bytes, GroupHeaderSize);
  size_t pos = GroupsStart;
  for (size_t i = 0; i < count; ++i) {
    // pos stays within bytes.size(), so the unsigned subtraction cannot wrap.
    if (bytes.size() - pos < GroupRecordSize) return GroupFileCheck::Truncated;
    Group g;
    g.Record.assign(bytes.substr(pos, GroupRecordSize));
    const uint8_t nameLength = static_cast<uint8_t>(g.Record[NameOffset]);
    if (nameLength == 0 || nameLength > GroupNameMax) return GroupFileCheck::BadName;
    pos += GroupRecordSize;
    const size_t members = Le16(g.Record, MemberCountOffset);
    // This comes before the reserve, so a count the file cannot back allocates nothing. With 10
    // bytes left, 10 / 4 allows 2 members and a count of 3 is Truncated.
    if ((bytes.size() - pos) / 4 < members) return GroupFileCheck::Truncated;
    g.Members.reserve(members);
    for (size_t m = 0; m < members; ++m, pos += 4) {
      uint32_t id = 0;
      // Going from the last byte to the first undoes the little-endian order: 78 56 34 12 becomes
      // 0x12345678.
      for (int k = 3; k >= 0; --k) id = id << 8 | static_cast<uint8_t>(bytes[pos + k]);
      g.Members.push_back(id);
    }
    image.Groups.push_back(std::move(g));
  }
  image.Tail.assign(bytes.substr(pos));
  return GroupFileCheck::Ok;
}

}  // namespace wx
