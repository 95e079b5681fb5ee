#include "message/addressee.h"

#include <algorithm>

#include "message/message_layout.h"
#include "support/text_file.h"

namespace wx {

namespace {

// Headers are a few lines; a file that runs on in header lines is not read to its end.
constexpr size_t MaxHeaderLines = 1000;
constexpr size_t MaxLineRead = 1024;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The text after ^A and the kludge's name (followed by a blank or a colon), or nothing.
std::optional<std::string_view> KludgeValue(std::string_view line, std::string_view name) {
  if (line.size() < 1 + name.size() || line[0] != '\x01' || line.substr(1, name.size()) != name)
    return std::nullopt;
  std::string_view rest = line.substr(1 + name.size());
  if (!rest.empty() && rest[0] == ':')
    rest.remove_prefix(1);
  else if (!rest.empty() && !IsBlank(rest[0]))
    return std::nullopt;  // another kludge's name
  return Trim(rest);
}

std::string_view FirstWord(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  return text.substr(0, end);
}

std::optional<uint32_t> PointNumber(std::string_view text) {
  const std::string_view word = FirstWord(text);
  if (word.empty() || word.size() > 5) return std::nullopt;
  uint32_t v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  return v <= 65535 ? std::optional<uint32_t>(v) : std::nullopt;
}

bool IsEveryone(std::string_view name) {
  if (name.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i)
    if ((name[i] | 0x20) != "all"[i]) return false;
  return true;
}

}  // namespace

Addressee FindAddressee(const std::vector<std::string>& lines) {
  Addressee found;
  bool toSeen = false;
  std::optional<FidoAddress> toAddress, intl, reply;
  std::optional<uint32_t> toPoint;
  MessageLayout layout(true);
  MessageLayout::Scanner scan = layout.Scan();
  for (const std::string& line : lines) {
    if (scan.Classify(line) != Section::Header) break;
    if (scan.LastWasCarried()) continue;  // the line after the address line
    if (IsAddressLine(line)) {
      if (toSeen) continue;
      toSeen = true;
      const std::string_view rest = std::string_view(line).substr(4);
      const size_t comma = rest.find(',');
      const size_t address = FindFidoAddressStart(rest);
      const size_t nameEnd = std::min({comma, address, rest.size()});
      const std::string_view name = Trim(rest.substr(0, nameEnd));
      if (!IsEveryone(name)) found.Name = std::string(name);
      const auto all = FindFidoAddresses(rest.substr(nameEnd));
      if (!all.empty()) toAddress = all.front();
    } else if (const auto v = KludgeValue(line, "INTL")) {
      if (!intl) intl = ParseFidoAddress(FirstWord(*v));
    } else if (const auto v = KludgeValue(line, "TOPT")) {
      if (!toPoint) toPoint = PointNumber(*v);
    } else if (const auto v = KludgeValue(line, "REPLY")) {
      if (!reply) reply = ParseFidoAddress(FirstWord(*v));
    }
    // FMPT is the origin's point: it says nothing of the addressee.
  }
  if (toAddress) {
    found.Address = toAddress;
    // TOPT completes a node address when INTL, if there is one, names the same node.
    const bool sameNode = !intl || (intl->Zone == toAddress->Zone && intl->Net == toAddress->Net &&
                                    intl->Node == toAddress->Node);
    if (toAddress->Point == 0 && toPoint && sameNode) found.Address->Point = *toPoint;
  } else if (intl) {
    found.Address = intl;
    found.Address->Point = toPoint.value_or(0);
  } else if (reply) {
    found.Address = reply;
  }
  return found;
}

Addressee ReadAddressee(const std::string& messageFile) {
  TextReader in;
  if (!in.Open(messageFile)) return {};
  std::vector<std::string> lines;
  MessageLayout layout(true);
  MessageLayout::Scanner scan = layout.Scan();
  std::string line;
  while (lines.size() < MaxHeaderLines && in.ReadLine(line, MaxLineRead)) {
    if (scan.Classify(line) != Section::Header) break;
    lines.push_back(line);
  }
  return FindAddressee(lines);
}

std::string AddresseeText(const Addressee& a) {
  if (!a.Address) return a.Name;
  const std::string address = FidoAddressText(*a.Address);
  return a.Name.empty() ? address : a.Name + " <" + address + ">";
}

}  // namespace wx
