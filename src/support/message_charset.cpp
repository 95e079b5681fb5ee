/*
 * Finds the codec a message is to be shown with, from the kludge lines in its first bytes. A
 * file's head is read into memory and scanned as text; the identifier found there, or else the
 * caller's default, is looked up in a fixed table. An identifier the table lacks is handed back
 * beside the code page 437 codec, so that a notice can name it.
 */
#include "support/message_charset.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "support/open_file.h"
#include "support/strings.h"

namespace wx {

namespace {

// The identifiers of FTS-5003 (and the older ones still met) and their iconv names.
struct Known {
  std::string_view Identifier, Iconv;
};
// Identifiers stand in upper case, because the lookup raises what it is given before comparing; an
// entry with a small letter would never match.
constexpr std::array<Known, 16> KnownSets = {{
    {"CP437", "CP437"},   {"IBMPC", "CP437"},     {"ASCII", "CP437"},     {"CP850", "CP850"},
    {"CP852", "CP852"},   {"CP866", "CP866"},     {"+7_FIDO", "CP866"},   {"CP1250", "CP1250"},
    {"CP1251", "CP1251"}, {"CP1252", "CP1252"},   {"LATIN-1", "ISO-8859-1"},
    {"LATIN-2", "ISO-8859-2"}, {"ISO-8859-1", "ISO-8859-1"}, {"ISO-8859-2", "ISO-8859-2"},
    {"KOI8-R", "KOI8-R"}, {"UTF-8", "UTF-8"},
}};

// The value of a kludge line "^A<name>: value" (name in any case), trimmed; false when
// the line is not that kludge.
bool KludgeValue(std::string_view line, std::string_view name, std::string_view& value) {
  if (line.size() < name.size() + 2 || line[0] != '\x01') return false;
  // The caller passes name in upper case. The colon must follow at once, so "^ACHRSET: x" is not
  // CHRS; the length test above keeps this index inside the line.
  if (UpperCase(line.substr(1, name.size())) != name || line[1 + name.size()] != ':')
    return false;
  value = line.substr(name.size() + 2);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
    value.remove_suffix(1);
  return true;
}

std::string FirstWord(std::string_view value) {
  const size_t end = value.find_first_of(" \t");
  return std::string(value.substr(0, end));
}

}  // namespace

const TextCodec* CharsetForIdentifier(std::string_view identifier) {
  const std::string id = UpperCase(identifier);
  for (const Known& k : KnownSets)
    if (k.Identifier == id) return TextCodec::Named(std::string(k.Identifier), std::string(k.Iconv));
  return nullptr;
}

MessageCharset FindMessageCharset(std::string_view head, const std::string& defaultIdentifier) {
  std::string identifier, codepage;
  bool found = false;
  for (size_t at = 0; at < head.size();) {
    size_t end = head.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(at, end - at);
    std::string_view value;
    // The first CHRS or CHARSET line decides, even with an empty value: the default is then not
    // used and the result is code page 437.
    if (!found && (KludgeValue(line, "CHRS", value) || KludgeValue(line, "CHARSET", value))) {
      identifier = FirstWord(value);
      found = true;
    } else if (codepage.empty() && KludgeValue(line, "CODEPAGE", value)) {
      codepage = FirstWord(value);
    }
    at = end + 1;
  }
  if (!found) identifier = defaultIdentifier;
  // IBMPC came to mean any IBM code page; a CODEPAGE line says which.
  if (UpperCase(identifier) == "IBMPC" && !codepage.empty())
    if (const TextCodec* c = CharsetForIdentifier("CP" + codepage)) return {c, {}};
  // IBMPC with a code page the table lacks, say 865, gets here too and is CP437 by its own entry.
  MessageCharset result;
  if (identifier.empty()) return result;
  if (const TextCodec* c = CharsetForIdentifier(identifier)) {
    result.Codec = c;
  } else {
    result.Unknown = identifier;
  }
  return result;
}

MessageCharset FindFileCharset(const std::string& file, const std::string& defaultIdentifier) {
  std::string head;
  const int fd = OpenRegularFile(file);
  if (fd >= 0) {
    head.resize(CharsetLookBytes);
    size_t got = 0;
    // One read may bring less than was asked for. After an error, what has been read so far is
    // still searched.
    while (got < head.size()) {
      const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    head.resize(got);
    ::close(fd);
  }
  return FindMessageCharset(head, defaultIdentifier);
}

std::string UnknownCharsetText(const std::string& identifier) {
  std::string shown;
  for (char c : identifier.substr(0, 20)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
  return "\xFE Unknown character set " + shown + ", shown as CP437";
}

}  // namespace wx
