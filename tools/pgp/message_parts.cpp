/*
 * Supplies the steps that come before and after the cryptography: converting text, naming the
 * output and guarding it, choosing keys, and wording signature dates. For encryption,
 * WantedRecipients collects names, KeysNamed can list the keys they may mean, and FindRecipients
 * settles on one key for each name. Keys are handed back as references or pointers into the
 * caller's vectors, which must outlive them. No state is kept here between calls.
 */
#include "message_parts.h"

#include <ctime>

#include "engine.h"
#include "exit_codes.h"
#include "message_io.h"
#include "pgp_env.h"
#include "terminal_io.h"

namespace wx::pgp {
// CR LF line ends, as PGP 2.x keeps text in literal packets and hashes it.
std::string Canonical(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    // The i == 0 test guards text[i - 1]; a text that starts with a newline gets its CR too.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string DefaultOutput(const std::string& input, const char* extension) {
  std::string base = input;
  size_t slash = base.rfind('/');
  size_t dot = base.rfind('.');
  // A dot in a directory name is no extension: for "v1.2/note" the dot lies before the slash and
  // nothing is cut.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  return base + extension;
}

std::string OutputName(const CommandLine& c, const std::string& input, const char* extension) {
  if (OutputToStdout(c)) return FilterInput;
  if (!c.Output) return DefaultOutput(input, extension);
  std::string name = *c.Output;
  std::string base = BaseName(name);
  if (base.find('.') == std::string::npos) name += extension;  // PGP adds the extension
  return name;
}

// Asks before an existing output file is replaced; +force replaces it, +batchmode takes the
// question's default: no.
void CheckOverwrite(const CommandLine& c, const std::string& out) {
  if (IsStdout(out) || !FileExists(out) || c.Force) return;
  if (!AskYesNo(c, "Output file '" + out + "' already exists.  Overwrite (y/N)? ", false)) {
    throw PgpFailure{InvalidFile, "Output file '" + out + "' is left as it was."};
  }
}

std::string SignerWanted(const Engine& e) {
  const CommandLine& c = e.Cmd();
  return c.User ? *c.User : e.Env().Myname;
}

// An empty name takes the first key in keyring order. Otherwise FindOneKey decides, and it throws
// when a key ID fits more than one key, so a signature is never made with a guess between them.
const Key& FindSigner(Engine& e, std::vector<Key>& secret) {
  const std::string who = SignerWanted(e);
  if (secret.empty()) {
    throw PgpFailure{SignatureError, "Key matching userid '" + who + "' not found in " +
                                         e.SecretKeysPlace() + ".\nSignature error"};
  }
  if (who.empty()) return secret.front();  // no MyName: PGP takes the first secret key
  if (const Key* k = FindOneKey(secret, who)) return *k;
  throw PgpFailure{SignatureError, "Key matching userid '" + who + "' not found in " +
                                       e.SecretKeysPlace() + ".\nSignature error"};
}

namespace {

// Recipients from the command line and the -@ list files, in that order.
std::vector<std::string> RecipientSpecs(const CommandLine& c) {
  // Needs at least the input file in Args; the recipients start behind it.
  std::vector<std::string> wantedIds(c.Args.begin() + 1, c.Args.end());
  for (const std::string& file : c.RecipientFiles) {
    if (!FileExists(file)) throw PgpFailure{FileNotFound, "File '" + file + "' does not exist."};
    std::string data = ReadFile(file);
    size_t pos = 0;
    int number = 0;
    while (pos < data.size()) {
      size_t eol = data.find('\n', pos);
      // Lets a last line without a newline count as a line.
      if (eol == std::string::npos) eol = data.size();
      std::string line = data.substr(pos, eol - pos);
      pos = eol + 1;
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line.back() == '\x1a') line.pop_back();  // DOS end-of-file mark
      size_t b = line.find_first_not_of(" \t");
      if (b == std::string::npos) continue;
      size_t e = line.find_last_not_of(" \t");
      line = line.substr(b, e - b + 1);
      // Tested on the trimmed line. A tab within a name is refused, while bytes from 0x80 up pass;
      // number counts blank lines too, so the message gives the line as an editor shows it.
      bool garbage = line.size() > 255;
      for (unsigned char ch : line) garbage = garbage || ch < 0x20 || ch == 0x7F;
      if (garbage) {
        throw PgpFailure{BadArguments, "Invalid user ID in line " + std::to_string(number) +
                                           " of recipient list '" + file + "'."};
      }
      wantedIds.push_back(line);
    }
  }
  return wantedIds;
}

}  // namespace

// The question comes only when neither the command line nor a list file named anyone. An answer of
// nothing but blanks ends the encryption.
std::vector<std::string> WantedRecipients(const CommandLine& c) {
  std::vector<std::string> wantedIds = RecipientSpecs(c);
  if (wantedIds.empty()) {
    Say("\nA user ID is required to select the recipient's public key. ");
    std::string answer = AskLine(c, "\nEnter the recipient's user ID: ");
    if (answer.find_first_not_of(" \t") == std::string::npos) {
      throw PgpFailure{RsaEncryptError, "No recipient given.\nEncryption error"};
    }
    wantedIds.push_back(answer);
  }
  return wantedIds;
}

// Saves listing a large keyring by asking gpg only for the keys named, yet never lets the shortcut
// decide that a key is missing. With "Alice" and "0x12345" the second has five digits, for which
// gpg has no search, so the whole ring is listed. The result may hold more keys than were named,
// so callers still have to choose among them.
std::vector<Key> KeysNamed(Engine& e, KeyListing what, const std::vector<std::string>& wanted) {
  std::vector<std::string> patterns;
  for (const std::string& w : wanted) {
    std::optional<std::string> p = GpgPatternFor(w);
    if (!p) return e.List(what);
    patterns.push_back(*p);
  }
  if (patterns.empty()) return e.List(what);
  std::vector<Key> keys = e.ListOnly(what, patterns);
  for (const std::string& w : wanted) {
    // gpg's search and KeyMatches are separate rules. If a name finds nothing in the short list,
    // the full list is fetched, so that "not found" rests on the whole keyring.
    bool found = false;
    for (const Key& k : keys) found = found || KeyMatches(k, w);
    if (!found) return e.List(what);
  }
  return keys;
}

// places is the wording for where the keys were sought; when empty, the public keyring file is
// named. The first name without a key ends the search with an error.
std::vector<const Key*> FindRecipients(Engine& e, const std::vector<Key>& keys,
                                       const std::vector<std::string>& wantedIds,
                                       const std::string& places) {
  std::vector<const Key*> found;
  for (const std::string& wanted : wantedIds) {
    const Key* match = FindOneKey(keys, wanted);
    if (!match) {
      throw PgpFailure{RsaEncryptError,
                       "Key matching userid '" + wanted + "' not found in " +
                           (places.empty() ? "file '" + e.Env().Pubring + "'" : places) +
                           ".\nEncryption error"};
    }
    // Names that lead to the same key add it once; equal addresses mean equal keys, as all point
    // into keys.
    bool duplicate = false;
    for (const Key* k : found) duplicate = duplicate || k == match;
    if (!duplicate) found.push_back(match);
  }
  return found;
}

std::string SignatureDateLine(uint32_t when, const Key* signer) {
  time_t t = when;
  tm parts{};
  gmtime_r(&t, &parts);
  char buf[64];
  strftime(buf, sizeof buf, "%Y/%m/%d %H:%M GMT", &parts);
  std::string line = std::string("Signature made ") + buf;
  if (signer)
    line += " using " + std::to_string(signer->Bits) + "-bit key, key ID " + signer->ShortId();
  return line + "\n";
}

// gpg1 gives no time in its BADSIG status; its "Signature made" line (C locale, UTC) has it.
uint32_t SignatureTimeFromStderr(const std::string& err) {
  size_t at = err.find("Signature made ");
  if (at == std::string::npos) return 0;
  // 15 skips "Signature made " itself; with no newline after it, substr takes the rest of the
  // text.
  std::string rest = err.substr(at + 15, err.find('\n', at) - at - 15);
  tm parts{};
  // Text after the year is ignored, and timegm takes the fields as UTC, independent of the local
  // time zone.
  if (!strptime(rest.c_str(), "%a %b %d %H:%M:%S %Y", &parts)) return 0;
  return static_cast<uint32_t>(timegm(&parts));
}

}  // namespace wx::pgp
