#include "signature_status.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "armor.h"
#include "colon_listing.h"
#include "engine.h"
#include "engine_set.h"
#include "exit_codes.h"
#include "gpg2_engine.h"
#include "message_io.h"
#include "message_results.h"
#include "message_route.h"
#include "openpgp/packet_walk.h"
#include "pgp_env.h"
#include "session.h"
#include "trust.h"

namespace wx::pgp {
namespace {

std::string FirstWord(const std::string& words) {
  return words.substr(0, words.find(' '));
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char ch : text) {
    if (ch < 0x20 || ch == 0x7F || ch == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", ch);
      out += hex;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

// The long key ID of a status argument: a key ID, or a fingerprint whose last 16 digits
// are one.
std::string LongId(const std::string& id) {
  if (id.size() < 16) return "-";
  return id.substr(id.size() - 16);
}

// An armored message that is encrypted is no signed block: its signature, if any, is read
// only by decrypting, and that needs a pass phrase.
bool Encrypted(const ArmoredBlock& b) {
  for (const Packet& p : WalkPackets(b.Data).Packets) {
    if (p.Type == 10) continue;  // a marker
    return p.Type == 1 || p.Type == 3 || p.Type == 9 || p.Type == 18;
  }
  return false;
}

// The signature's words in the order checking the file takes them: a good signature
// first, as its verdict does.
const char* const GoodWords[] = {"GOODSIG", "EXPSIG", "EXPKEYSIG", "REVKEYSIG"};

// Whether the words for this state depend on the signer key's validity.
bool TellsValidity(const char* word) {
  return word && (std::string(word) == "GOODSIG" || std::string(word) == "EXPSIG");
}

// GnuPG 2 with --no-auto-check-trustdb keeps the trustdb's old validities when it is due
// for a check ("tru:o" in a key listing; after every import, say): a key's validity is
// then not known, in either direction.
bool TrustdbCurrent(const std::string& listing) {
  for (size_t at = 0; at < listing.size();) {
    size_t end = listing.find('\n', at);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(at, end - at);
    if (line.starts_with("tru:")) {
      std::string flags = line.substr(4, line.find(':', 4) - 4);
      return flags.find('o') == std::string::npos && flags.find('t') == std::string::npos;
    }
    at = end + 1;
  }
  return false;
}

// The signer's key as the engine's public key listing has it, and whether its validity
// is current. Only that key is listed (the same listing as of all keys, for one: a ring
// or keybox of thousands is not listed for one signature).
std::vector<Key> SignerKeys(Engine& e, const std::string& id, bool& trustCurrent) {
  trustCurrent = true;
  auto* gnupg2 = dynamic_cast<Gnupg2Engine*>(&e);
  if (!gnupg2) return e.ListOnly(KeyListing::Public, {"0x" + id});
  GpgResult r = gnupg2->Runner().Run(
      {"--with-colons", "--fixed-list-mode", "--with-fingerprint", "--list-keys", "0x" + id});
  trustCurrent = r.ExitCode == 0 && TrustdbCurrent(r.Out);
  return r.ExitCode == 0 ? ParseColonListing(r.Out, true) : std::vector<Key>{};
}

}  // namespace

std::string SignatureStatusLine(const char* state) {
  return std::string("SIGSTATUS ") + state + " - - ";
}

std::string SignatureStatusLine(const GpgResult& r, const Key* signer, char validity,
                                bool trustCurrent) {
  if (r.Has("ENC_TO") || r.Has("BEGIN_DECRYPTION")) return SignatureStatusLine("NONE");
  const char* good = nullptr;
  for (const char* w : GoodWords) good = !good && r.Has(w) ? w : good;
  std::string name = signer ? signer->FirstUserId() : "";
  if (good) {
    std::string id = LongId(FirstWord(r.Arg(good).value_or("")));
    // A good signature whose signer the keyring does not name, or whose validity is not
    // known for sure, is not called good. (An expired or revoked key is named as such,
    // whatever its validity.)
    if (!signer || (!trustCurrent && TellsValidity(good))) {
      return SignatureStatusLine("UNCHECKED");
    }
    return std::string("SIGSTATUS ") + good + " " + id + " " + validity + " " + Escaped(name);
  }
  if (r.Has("BADSIG")) {
    std::string id = LongId(FirstWord(r.Arg("BADSIG").value_or("")));
    return "SIGSTATUS BAD " + id + " " + (signer ? std::string(1, validity) : "-") + " " +
           Escaped(name);
  }
  if (auto err = r.Arg("ERRSIG")) {
    // ERRSIG keyid pkalgo hashalgo class time rc: rc 9 is "no public key"; anything else
    // (an algorithm gpg does not know) leaves the question open.
    std::string rc = err->substr(err->rfind(' ') + 1);
    if (rc == "9" || r.Has("NO_PUBKEY")) {
      return "SIGSTATUS NOKEY " + LongId(FirstWord(*err)) + " - ";
    }
  }
  return SignatureStatusLine("UNCHECKED");
}

int DoSignatureStatus(EngineSet& set) {
  std::string line = SignatureStatusLine("UNCHECKED");
  int code = Ok;
  try {
    const std::string& input = OnlyInputFile(set.Cmd());
    std::string data = ReadMessage(set.Cmd(), input);
    // The first signed or armored message, as checking the file takes it.
    std::optional<ArmoredBlock> message;
    for (size_t from = 0; !message;) {
      std::optional<ArmoredBlock> b = FindArmor(data, from);
      if (!b) break;
      if (b->Kind == "MESSAGE" || b->Kind == "SIGNED MESSAGE") message = b;
      from = b->End;
    }
    std::string source =
        message ? data.substr(message->Begin, message->End - message->Begin) : std::string();
    Engine* strict = message && message->Kind == "MESSAGE" && !message->CrcOk
                         ? EngineForMessage(set, source)
                         : nullptr;
    if (!message || (message->Kind == "MESSAGE" && message->CrcOk && Encrypted(*message))) {
      line = SignatureStatusLine("NONE");
    } else if (strict && strict->StrictArmor()) {
      line = SignatureStatusLine("UNCHECKED");  // the check refuses the armor
    } else {
      if (auto* gnupg2 = dynamic_cast<Gnupg2Engine*>(&set.Main())) {
        gnupg2->Runner().PassAlways({"--no-auto-check-trustdb"});
      }
      std::string in = set.Main().GetSession().Scratch("message");
      std::string plain = set.Main().GetSession().Scratch("plain");
      bool badPass = false;
      // The engine that checking the file would take (in a setup of both kinds, by the
      // block's packets).
      CheckedMessage checked = CheckOrDecrypt(set, source, in, plain, badPass);
      Engine& e = *checked.By;
      const GpgResult& r = checked.Result;
      const char* word = nullptr;
      for (const char* w : GoodWords) word = !word && r.Has(w) ? w : word;
      if (!word && r.Has("BADSIG")) word = "BADSIG";
      std::string id = word ? FirstWord(r.Arg(word).value_or("")) : "";
      bool current = true;
      std::vector<Key> keys;
      if (!id.empty() && id.find_first_not_of("0123456789ABCDEF") == std::string::npos) {
        keys = SignerKeys(e, id, current);
      }
      const Key* signer = KeyById(keys, id);
      // A PGP 2.x signer is judged as checking the file judges it (a certification
      // counts only once gpg1 has verified it).
      char validity = signer ? e.Validity(*signer) : '-';
      line = SignatureStatusLine(r, signer, validity, current || !TellsValidity(word));
    }
  } catch (const PgpFailure& f) {
    code = f.Code;
  }
  std::cout << line << "\n" << std::flush;
  return code;
}

}  // namespace wx::pgp
