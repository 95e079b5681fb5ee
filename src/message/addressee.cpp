/*
 * Works out whom a message is written to from its header lines. ReadAddressee gathers the header,
 * FindAddressee scans it and notes what each kind of line offers, and only then ranks those
 * sources and completes the point. DecodeAddresseeName has to run after that, since it derives the
 * matching and display forms from the raw name. AddresseeText prefers the display form.
 */
#include "message/addressee.h"

#include <algorithm>

#include "message/message_layout.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "support/message_charset.h"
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
  // The size test comes first, so an empty line never reaches line[0]. The name must match in case
  // as well.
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
  // Five digits are enough for 65535 and keep v at or below 99999, so the sum below cannot
  // overflow.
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
  // Setting bit 0x20 folds the case: "A" (0x41) becomes "a" (0x61).
  for (size_t i = 0; i < 3; ++i)
    if ((name[i] | 0x20) != "all"[i]) return false;
  return true;
}

}  // namespace

// The sources are ranked after the loop, not within it, because a kludge may stand before or after
// the address line.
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
      // The first address line counts even when it gave no address, so the name of one line is
      // never paired with the address of another.
      if (toSeen) continue;
      toSeen = true;
      // Skips the four characters of "To: ". substr throws on a shorter line, so this relies on
      // what IsAddressLine accepts.
      const std::string_view rest = std::string_view(line).substr(4);
      const size_t comma = rest.find(',');
      const size_t address = FindFidoAddressStart(rest);
      // Whichever comes first ends the name. In "Joe Sysop, 2:999/5" that is the comma at 9;
      // without a comma find gives npos, which never wins against rest.size().
      const size_t nameEnd = std::min({comma, address, rest.size()});
      const std::string_view name = Trim(rest.substr(0, nameEnd));
      if (!IsEveryone(name)) found.Name = std::string(name);
      const auto all = FindFidoAddresses(rest.substr(nameEnd));
      if (!all.empty()) toAddress = all.front();
    } else if (const auto v = KludgeValue(line, "INTL")) {
      // The first word is the destination. A value that does not parse leaves intl empty, so a
      // later INTL line can still fill it.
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
    // "To: Joe Sysop, 2:999/5" with TOPT 3 gives 2:999/5.3, while a point written in the address
    // line is kept.
    if (toAddress->Point == 0 && toPoint && sameNode) found.Address->Point = *toPoint;
  } else if (intl) {
    found.Address = intl;
    // The point comes from TOPT alone; one parsed from INTL is overwritten, with 0 when there is
    // no TOPT.
    found.Address->Point = toPoint.value_or(0);
  } else if (reply) {
    found.Address = reply;
  }
  return found;
}

void DecodeAddresseeName(Addressee& a, const TextCodec& codec) {
  // Cleared before the empty-name return, so a reused Addressee keeps no forms of an earlier name.
  a.NameForms.clear();
  a.ShownName.clear();
  if (a.Name.empty()) return;
  std::string utf8, cp437;
  bool whole = true;  // every character has a code page 437 form
  for (const char32_t ch : codec.Decode(a.Name)) {
    if (IsUndecoded(ch)) {  // a byte of no character: as it stands
      utf8 += static_cast<char>(ch - UndecodedBase);
      cp437 += static_cast<char>(ch - UndecodedBase);
      continue;
    }
    AppendUtf8(utf8, ch);
    const int b = UnicodeToCp437(ch);
    whole = whole && b >= 0;
    cp437 += b >= 0 ? static_cast<char>(b) : '?';
  }
  a.NameForms.push_back(utf8);
  // A form with "?" in place of a character would not match the real name, so it serves for
  // display only. Identical forms are stored once.
  if (whole && cp437 != utf8) a.NameForms.push_back(cp437);
  a.ShownName = cp437;
}

Addressee ReadAddressee(const std::string& messageFile, const std::string& defaultChrs) {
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
  Addressee a = FindAddressee(lines);
  std::string head;  // the CHRS kludge is among the header's kludges
  for (const std::string& l : lines) head += l + "\n";
  DecodeAddresseeName(a, *FindMessageCharset(head, defaultChrs).Codec);
  return a;
}

std::string AddresseeText(const Addressee& a) {
  const std::string& name = a.ShownName.empty() ? a.Name : a.ShownName;
  if (!a.Address) return name;
  const std::string address = FidoAddressText(*a.Address);
  return name.empty() ? address : name + " <" + address + ">";
}

}  // namespace wx
