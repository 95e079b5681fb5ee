/*
 * Finds FidoNet addresses in text with two passes, one for the zone:net/node forms and one for
 * host names under .fidonet.org, and writes an address back as text. Both passes use the same
 * bounded number reader, which moves an index along, and both return each address with the offset
 * where it starts. The full search merges the two lists by that offset, while the search for a
 * first start uses the numeric pass alone. Parsing a whole string calls the numeric reader
 * directly and demands that it use up the text.
 */
#include "message/fido_address.h"

#include <algorithm>
#include <utility>

namespace wx {

namespace {

constexpr uint32_t MaxNumber = 65535;  // every part of an address is a 16-bit number

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Digits at text[i...] as a number; i moves past them. False for none or too large.
bool Number(std::string_view text, size_t& i, uint32_t& value) {
  const size_t from = i;
  value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    // Tested after each digit, so value never gets past 655359 and cannot wrap, however long the
    // run of digits is.
    if (value > MaxNumber) return false;
    ++i;
  }
  return i > from;
}

// zone:net/node[.point][@domain] from text[i]; i moves past it.
std::optional<FidoAddress> NumericAt(std::string_view text, size_t& i) {
  FidoAddress a;
  if (!Number(text, i, a.Zone) || i >= text.size() || text[i] != ':') return std::nullopt;
  ++i;
  if (!Number(text, i, a.Net) || i >= text.size() || text[i] != '/') return std::nullopt;
  ++i;
  if (!Number(text, i, a.Node)) return std::nullopt;
  // The dot is taken only with a digit after it: in "2:240/5." i stays on the dot, which
  // NumericForms may then accept as the end of a sentence.
  if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
    ++i;
    if (!Number(text, i, a.Point)) return std::nullopt;
  }
  if (i < text.size() && text[i] == '@') {
    size_t j = i + 1;
    while (j < text.size() &&
           (IsAlnum(text[j]) || text[j] == '.' || text[j] == '-' || text[j] == '_'))
      ++j;
    // An "@" without a domain character after it is left unread, so ParseFidoAddress refuses
    // "2:240/5@".
    if (j > i + 1) i = j;
  }
  if (a.Zone == 0) return std::nullopt;  // zones count from 1
  return a;
}

// A character that may stand beside an address written as a word of its own.
bool Apart(char c) {
  return !IsAlnum(c) && c != ':' && c != '/' && c != '.' && c != '@';
}

std::vector<std::pair<size_t, FidoAddress>> NumericForms(std::string_view text) {
  std::vector<std::pair<size_t, FidoAddress>> found;
  for (size_t i = 0; i < text.size(); ++i) {
    // Starting only where a word begins keeps "2:240/5" from being found inside "12:240/5".
    if (!IsDigit(text[i]) || (i > 0 && !Apart(text[i - 1]))) continue;
    size_t end = i;
    const auto a = NumericAt(text, end);
    // A sentence may end right after an address.
    const bool endsApart =
        end == text.size() || Apart(text[end]) ||
        (text[end] == '.' && (end + 1 == text.size() || !IsAlnum(text[end + 1])));
    if (a && endsApart) found.emplace_back(i, *a);
    while (i + 1 < text.size() && !Apart(text[i + 1])) ++i;  // on to the next word
  }
  return found;
}

// The labels before ".fidonet.org": [pP.]fF.nN.zZ, the last ones of the host name.
std::vector<std::pair<size_t, FidoAddress>> InternetForms(std::string_view text) {
  static constexpr std::string_view Domain = ".fidonet.org";
  std::vector<std::pair<size_t, FidoAddress>> found;
  // Lowercasing changes no length, so offsets found in this copy hold for text too.
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  for (size_t at = lower.find(Domain); at != std::string::npos; at = lower.find(Domain, at + 1)) {
    const size_t end = at + Domain.size();
    const bool more = end < lower.size() &&
                      (IsAlnum(lower[end]) || lower[end] == '-' ||
                       (lower[end] == '.' && end + 1 < lower.size() && IsAlnum(lower[end + 1])));
    if (more) continue;  // the host goes on: not a gateway's name
    size_t start = at;
    while (start > 0 && (IsAlnum(lower[start - 1]) || lower[start - 1] == '.')) --start;
    std::vector<std::string_view> labels;
    std::string_view host(lower.data() + start, at - start);
    // "p3.f5.n240.z2" gives p3, f5, n240 and z2. After the last label find returns npos, which is
    // cut to the host's size, so from ends up past the size and the loop stops.
    for (size_t from = 0; from <= host.size();) {
      const size_t dot = std::min(host.find('.', from), host.size());
      labels.push_back(host.substr(from, dot - from));
      from = dot + 1;
    }
    const auto part = [](std::string_view label, char letter, uint32_t& value) {
      if (label.size() < 2 || label[0] != letter) return false;
      size_t i = 1;
      return Number(label, i, value) && i == label.size();
    };
    FidoAddress a;
    const size_t n = labels.size();
    // Labels are matched from the right, so "joe.p3.f5.n240.z2" still gives 2:240/5.3, and names
    // further left are ignored.
    if (n < 3 || !part(labels[n - 1], 'z', a.Zone) || !part(labels[n - 2], 'n', a.Net) ||
        !part(labels[n - 3], 'f', a.Node) || a.Zone == 0)
      continue;
    if (n >= 4) part(labels[n - 4], 'p', a.Point);
    found.emplace_back(start, a);
  }
  return found;
}

}  // namespace

std::optional<FidoAddress> ParseFidoAddress(std::string_view text) {
  size_t i = 0;
  const auto a = NumericAt(text, i);
  if (!a || i != text.size()) return std::nullopt;
  return a;
}

std::string FidoAddressText(const FidoAddress& a) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) of "." + std::to_string.
  std::string text = std::to_string(a.Zone);
  text += ':';
  text += std::to_string(a.Net);
  text += '/';
  text += std::to_string(a.Node);
  // Point 0 is left out, so an address read from "2:240/5.0" is written as "2:240/5".
  if (a.Point != 0) {
    text += '.';
    text += std::to_string(a.Point);
  }
  return text;
}

std::vector<FidoAddress> FindFidoAddresses(std::string_view text) {
  auto found = NumericForms(text);
  const auto internet = InternetForms(text);
  found.insert(found.end(), internet.begin(), internet.end());
  // The Internet forms were appended behind all the numeric ones; sorting by offset restores the
  // order of the text.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FidoAddress> addresses;
  for (const auto& f : found) addresses.push_back(f.second);
  return addresses;
}

size_t FindFidoAddressStart(std::string_view text) {
  const auto found = NumericForms(text);
  return found.empty() ? std::string_view::npos : found.front().first;
}

}  // namespace wx
