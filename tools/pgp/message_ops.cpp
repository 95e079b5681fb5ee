// Signing, encrypting, checking and decrypting messages in PGP 2.x form.
#include <ctime>
#include <fstream>

#include "armor.h"
#include "message_parts.h"
#include "message_results.h"
#include "mixed_keys.h"
#include "exit_codes.h"
#include "message_io.h"
#include "openpgp/packet_walk.h"
#include "session.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

// One version-4 key among the recipients is enough to rule out PGP 2.x mode for the whole message.
// An empty list counts as all version 3, but FindRecipients never returns one.
bool AllVersion3(const std::vector<const Key*>& keys) {
  for (const Key* k : keys) {
    if (!k->IsVersion3()) return false;
  }
  return true;
}

// gpg1's PGP 2.x mode: version-3 signatures, MD5, IDEA, no MDC; only for version-3 keys.
void AddPgp2Options(std::vector<std::string>& args, bool pgp2) {
  if (pgp2) args.push_back("--pgp2");
}

}  // namespace

// CR LF line ends, as PGP 2.x keeps text in literal packets and hashes it.
std::string Canonical(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    // A line end that already has its CR is left alone, so "a\nb\r\n" becomes "a\r\nb\r\n" and
    // converting twice changes nothing more.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

std::string DefaultOutput(const std::string& input, const char* extension) {
  std::string base = input;
  size_t slash = base.rfind('/');
  size_t dot = base.rfind('.');
  // Only a dot after the last slash starts an extension: "letter.txt" becomes "letter.asc", while
  // "mail.d/letter" keeps its directory and becomes "mail.d/letter.asc".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  return base + extension;
}

std::string OutputName(const CommandLine& c, const std::string& input, const char* extension) {
  if (OutputToStdout(c)) return FilterInput;
  if (!c.Output) return DefaultOutput(input, extension);
  std::string name = *c.Output;
  std::string base = BaseName(name);
  // Only the last path component is searched for a dot, so "out.d/letter" still gets the extension
  // and "letter.txt" is taken as given.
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

// Picks the signing key by -u, or else by MyName. The reference returned points into secret, so
// the caller must keep that vector alive and unchanged while it uses the key. When several keys
// match, the first in keyring order wins.
const Key& FindSigner(Session& s, std::vector<Key>& secret) {
  const CommandLine& c = s.Cmd();
  std::string who = c.User ? *c.User : s.Env().Myname;
  if (secret.empty()) {
    throw PgpFailure{SignatureError, "Key matching userid '" + who + "' not found in file '" +
                                          s.Env().Secring + "'.\nSignature error"};
  }
  if (who.empty()) return secret.front();  // no MyName: PGP takes the first secret key
  for (const Key& k : secret) {
    if (KeyMatches(k, who)) return k;
  }
  throw PgpFailure{SignatureError, "Key matching userid '" + who + "' not found in file '" +
                                        s.Env().Secring + "'.\nSignature error"};
}

// Recipients from the command line and the -@ list files, in that order.
std::vector<std::string> RecipientSpecs(Session& s) {
  const CommandLine& c = s.Cmd();
  // Args[0] is the input file and the rest are recipients. The caller must have made sure that
  // Args is not empty, since begin() + 1 would otherwise step past the end.
  std::vector<std::string> wantedIds(c.Args.begin() + 1, c.Args.end());
  for (const std::string& file : c.RecipientFiles) {
    if (!FileExists(file)) throw PgpFailure{FileNotFound, "File '" + file + "' does not exist."};
    std::string data = ReadFile(file);
    size_t pos = 0;
    int number = 0;
    while (pos < data.size()) {
      size_t eol = data.find('\n', pos);
      // A last line without a newline is still read; pos then passes the end of the data and the
      // loop stops.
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
      // Control characters or more than 255 bytes suggest that the file is no list of names, for
      // instance a binary file given by mistake. The test comes after trimming, so blanks and tabs
      // at the ends do not count, but a tab inside the name does. Bytes from 0x80 up are let
      // through, so names beyond ASCII work.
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

// Turns each wanted name into the first key that matches it and fails as a whole when one name has
// no match, so no recipient is dropped silently. The pointers returned point into keys, which must
// outlive them and must not be resized.
std::vector<const Key*> FindRecipients(Session& s, const std::vector<Key>& keys) {
  std::vector<std::string> wantedIds = RecipientSpecs(s);
  if (wantedIds.empty()) {
    Say("\nA user ID is required to select the recipient's public key. ");
    std::string answer = AskLine(s.Cmd(), "\nEnter the recipient's user ID: ");
    if (answer.find_first_not_of(" \t") == std::string::npos) {
      throw PgpFailure{RsaEncryptError, "No recipient given.\nEncryption error"};
    }
    wantedIds.push_back(answer);
  }
  std::vector<const Key*> found;
  for (const std::string& wanted : wantedIds) {
    const Key* match = nullptr;
    for (const Key& k : keys) {
      if (KeyMatches(k, wanted)) {
        match = &k;
        break;
      }
    }
    if (!match) {
      throw PgpFailure{RsaEncryptError, "Key matching userid '" + wanted +
                                             "' not found in file '" + s.Env().Pubring +
                                             "'.\nEncryption error"};
    }
    // Two names can lead to the same key, say a user ID and its key ID; comparing addresses is
    // enough because all the pointers come from the one vector.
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
  // Without a signer the line ends after the time, as size and key ID are known only from the
  // keyring.
  if (signer)
    line += " using " + std::to_string(signer->Bits) + "-bit key, key ID " + signer->ShortId();
  return line + "\n";
}

// gpg1 gives no time in its BADSIG status; its "Signature made" line (C locale, UTC) has it.
uint32_t SignatureTimeFromStderr(const std::string& err) {
  size_t at = err.find("Signature made ");
  if (at == std::string::npos) return 0;
  // 15 is the length of "Signature made ". If no newline follows, the count is huge and substr
  // stops at the end of the text.
  std::string rest = err.substr(at + 15, err.find('\n', at) - at - 15);
  tm parts{};
  // strptime stops after the year and ignores what follows, such as a time zone name. timegm then
  // reads the fields as UTC whatever the local zone is. 0 is returned when no time can be read.
  if (!strptime(rest.c_str(), "%a %b %d %H:%M:%S %Y", &parts)) return 0;
  return static_cast<uint32_t>(timegm(&parts));
}

namespace {

// Compares whole key IDs of primary keys only. For a signature by a subkey it returns nullptr, and
// the caller then falls back on the name gpg reported.
const Key* KeyById(const std::vector<Key>& keys, const std::string& id) {
  for (const Key& k : keys) {
    if (k.Keyid == id) return &k;
  }
  return nullptr;
}

}  // namespace

// Signs, encrypts or does both, in two gpg runs at most. All that can be refused early (arguments,
// keyrings, keys, overwriting) is settled before gpg is asked to sign or encrypt. Signing leaves
// its result in payload; encryption takes that as its input, or the plain message when nothing was
// signed, and replaces payload with the ciphertext. Armor and output come last, so a failed step
// writes no output file.
int DoMessage(Session& s) {
  const CommandLine& c = s.Cmd();
  bool sign = c.Operation != Operation::Encrypt;
  bool encrypt = c.Operation != Operation::Sign;
  if (c.Args.empty()) throw PgpFailure{BadArguments, "No file name given."};
  const std::string& input = c.Args[0];
  if (sign && !encrypt && c.Args.size() > 1) {
    throw PgpFailure{BadArguments, "Unexpected argument: '" + c.Args[1] + "'."};
  }
  std::string text = ReadMessage(c, input);
  Gpg& gpg = s.Engine();
  // The stream below is a temporary, so the file is flushed and closed before gpg opens it.
  std::string in = gpg.Scratch("input");
  { std::ofstream(in, std::ios::binary) << (c.Text ? Canonical(text) : text); }

  // Encrypting needs only the public ring and signing only the secret one; a ring that is not
  // needed is a null pointer here and may be missing.
  for (const std::string* ring :
       {encrypt ? &s.Env().Pubring : nullptr, sign ? &s.Env().Secring : nullptr}) {
    if (ring && !FileExists(*ring)) {
      throw PgpFailure{FileNotFound, "Keyring file '" + *ring + "' does not exist."};
    }
  }
  // recipients and signer point into these two vectors, so they stay in scope and unchanged until
  // the end of the function.
  std::vector<Key> publicKeys, secretKeys;
  std::vector<const Key*> recipients;
  if (encrypt) {
    publicKeys = s.PublicKeys();
    recipients = FindRecipients(s, publicKeys);
    RefuseMixedRecipients(recipients);
  }
  const Key* signer = nullptr;
  if (sign) {
    secretKeys = s.SecretKeys();
    signer = &FindSigner(s, secretKeys);
    Say("\nA secret key is required to make a signature.\n" + KeyDescription(*signer));
  }
  // A clear signature needs text mode, armor and the clearsig setting together, and no encryption.
  // If one is lacking, the signature and the message are packed as binary packets instead.
  bool clear = sign && !encrypt && c.Text && c.Clearsig && c.Armor;
  bool armor = c.Armor || clear;
  std::string outName = OutputName(c, input, armor ? ".asc" : ".pgp");
  // Asked before the signing run, so that nobody types a pass phrase only to have the result
  // refused.
  CheckOverwrite(c, outName);

  std::string payload;  // what goes to the output file
  if (sign) {
    GpgRun run;
    run.Pubring = s.PublicCopy();
    run.Secring = s.SecretCopy();
    AddPgp2Options(run.Args, signer->IsVersion3());
    // The "!" makes gpg use exactly this key; without it gpg could choose a signing subkey of the
    // same key.
    run.Args.insert(run.Args.end(), {"--local-user", signer->Keyid + "!"});
    std::string sigFile = gpg.Scratch(clear ? "clear.asc" : "signature.sig");
    if (clear) {
      run.Args.insert(run.Args.end(), {"--clearsign", "-o", sigFile, in});
    } else {
      if (c.Text) run.Args.push_back("--textmode");
      run.Args.insert(run.Args.end(), {"--detach-sign", "-o", sigFile, in});
    }
    bool badPass = false;
    GpgResult r = s.RunWithPassPhrase(run, badPass);
    // Tested before the general failure below, which would also catch a wrong pass phrase but
    // could not tell the user the cause.
    if (badPass) throw PgpFailure{SignatureError, "Error:  Bad pass phrase.\nSignature error"};
    if (r.ExitCode != 0 || !r.Has("SIG_CREATED") || !FileExists(sigFile)) {
      throw PgpFailure{SignatureError, "Signature error"};
    }
    Say("Just a moment....\n");
    std::string sig = ReadFile(sigFile);
    if (clear) {
      const std::string begin = "-----BEGIN PGP SIGNATURE-----\n";
      size_t at = sig.find(begin);
      if (at != std::string::npos && sig.compare(at + begin.size(), 9, "Version: ") != 0) {
        sig.insert(at + begin.size(), "Version: 2.6.3-wendax\n");
      }
      payload = sig;
    } else {
      // PGP 2.x order: the signature packet, then the literal packet it covers.
      uint32_t now = static_cast<uint32_t>(std::time(nullptr));
      // The literal packet must hold the very bytes gpg signed. That is why the same choice
      // between Canonical(text) and text is made here as for the scratch input file; a difference
      // would make the signature bad.
      payload = sig + LiteralPacket(c.Text ? 't' : 'b', LiteralName(c, input), now,
                                    c.Text ? Canonical(text) : text);
    }
  }
  if (encrypt) {
    Say("\n\nRecipients' public key(s) will be used to encrypt. \n");
    for (const Key* k : recipients) Say(KeyDescription(*k));
    std::string source = in;
    GpgRun run;
    run.Pubring = s.PublicCopy();
    run.Secring = s.SecretCopy();
    // PGP 2.x mode needs version-3 keys on both sides: one version-4 recipient, or a version-4
    // signer, turns it off for the encryption. signer is null when the message is only encrypted.
    AddPgp2Options(run.Args, AllVersion3(recipients) && (!signer || signer->IsVersion3()));
    if (sign) {
      source = gpg.Scratch("signed");
      std::ofstream(source, std::ios::binary) << payload;
      // The payload already consists of a signature and a literal packet. Without this option gpg
      // would wrap both in another literal packet, and the reader would get packets instead of the
      // message.
      run.Args.push_back("--no-literal");
    } else {
      if (c.Text) run.Args.push_back("--textmode");
      run.Args.insert(run.Args.end(), {"--set-filename", LiteralName(c, input)});
    }
    // The key ID found above is passed rather than the words the user typed, so gpg cannot settle
    // on another key than the one shown. There is no "!" here, which leaves gpg free to use an
    // encryption subkey.
    for (const Key* k : recipients) run.Args.insert(run.Args.end(), {"--recipient", k->Keyid});
    std::string enc = gpg.Scratch("encrypted.pgp");
    run.Args.insert(run.Args.end(), {"--encrypt", "-o", enc, source});
    GpgResult r = gpg.Run(run);
    if (r.Has("INV_RECP"))
      throw PgpFailure{RsaEncryptError, "Encryption error: a recipient's key cannot encrypt."};
    if (r.ExitCode != 0 || !r.Has("END_ENCRYPTION") || !FileExists(enc)) {
      throw PgpFailure{EncryptionError, "Encryption error"};
    }
    payload = ReadFile(enc);
  }
  // gpg's clear-signed output is text already; armoring it would hide the readable message.
  if (armor && !clear) payload = Armor("MESSAGE", payload);
  WriteResult(outName, payload);
  SayResultFile(outName, clear, armor);
  return Ok;
}

// First finds out what the input is: key blocks go to AddKeys, an armored message is cut out of
// its surroundings, and anything else must be bare packets. One gpg run then both decrypts and
// checks the signature, and its status lines decide what is said and returned. A bad signature
// does not hold back the plaintext: it is still delivered, but the result is SignatureCheckError.
int DoCheckOrDecrypt(Session& s) {
  const CommandLine& c = s.Cmd();
  const std::string& input = OnlyInputFile(c);
  std::string data = ReadMessage(c, input);

  // A file of key blocks (armored or not) is offered for adding to the keyring.
  std::string keyData;
  bool foundKeyBlock = false;
  std::optional<ArmoredBlock> message;
  // Goes through every armored block, each search starting where the last block ended. Key blocks
  // are joined into one run of packets, the first message is remembered, and a key block anywhere
  // takes precedence over a message.
  for (size_t from = 0;;) {
    std::optional<ArmoredBlock> b = FindArmor(data, from);
    if (!b) break;
    if (b->Kind == "PUBLIC KEY BLOCK") {
      foundKeyBlock = true;
      if (!b->CrcOk)
        throw PgpFailure{InvalidFile, "ERROR: Bad ASCII armor in key block of '" + input + "'."};
      keyData += b->Data;
    } else if (!message && (b->Kind == "MESSAGE" || b->Kind == "SIGNED MESSAGE")) {
      message = b;
    }
    from = b->End;
  }
  if (foundKeyBlock) return AddKeys(s, keyData, input);
  std::string source;
  if (message) {
    // A signed message with a failed checksum is not stopped here but left for gpg to judge.
    if (!message->CrcOk && message->Kind == "MESSAGE") {
      throw PgpFailure{InvalidFile, "ERROR: Bad ASCII armor checksum in '" + input + "'."};
    }
    // Only the block itself goes to gpg, still armored; text around it, such as mail headers, is
    // left out.
    source = data.substr(message->Begin, message->End - message->Begin);
  } else {
    PacketWalk walk = WalkPackets(data);
    if (!data.empty() && walk.Error.empty() && HoldsKeys(walk)) return AddKeys(s, data, input);
    bool pgpPackets = !data.empty() && walk.Error.empty() && !walk.Packets.empty();
    for (const Packet& p : walk.Packets) {
      // Every packet must be of a listed type: types 2 and 11 pass, but 2, 11 and 13 make the
      // whole file unknown. Empty input and a walk that ended in an error are refused as well.
      pgpPackets = pgpPackets && (p.Type == 1 || p.Type == 2 || p.Type == 3 || p.Type == 8 ||
                                    p.Type == 9 || p.Type == 11 || p.Type == 18);
    }
    if (!pgpPackets) {
      throw PgpFailure{UnknownFile,
                       "Error: '" + input + "' is not a ciphertext, signature, or key file."};
    }
    source = data;
  }
  Gpg& gpg = s.Engine();
  std::string in = gpg.Scratch("message");
  { std::ofstream(in, std::ios::binary) << source; }
  std::vector<Key> publicKeys = s.PublicKeys();
  std::string plain = gpg.Scratch("plain");
  GpgRun run;
  run.Pubring = s.PublicCopy();
  run.Secring = s.SecretCopy();
  run.Args = {"--decrypt", "-o", plain, in};
  bool badPass = false;
  GpgResult r = s.RunWithPassPhrase(run, badPass);
  // A message that is only signed has neither status line, so it is not asked for DECRYPTION_OKAY.
  bool encrypted = r.Has("ENC_TO") || r.Has("BEGIN_DECRYPTION");
  if (encrypted && !r.Has("DECRYPTION_OKAY")) {
    if (badPass) throw PgpFailure{RsaDecryptError, "Error:  Bad pass phrase."};
    // gpg reports NO_SECKEY for each recipient whose secret key is absent, even when another one
    // is present. GOOD_PASSPHRASE shows that a secret key was unlocked, so the failure then lies
    // elsewhere.
    if (r.Has("NO_SECKEY") && !r.Has("GOOD_PASSPHRASE")) {
      throw PgpFailure{RsaDecryptError,
                       "You do not have the secret key needed to decrypt this file."};
    }
    throw PgpFailure{DecryptError, "Decryption error"};
  }
  if (encrypted) Say("File is encrypted.  Secret key is required to read it.\n");
  int result = Ok;
  if (auto good = r.Arg("GOODSIG")) {
    // The arguments are a key ID, a space and a user ID: "0123456789ABCDEF Alice" gives that ID
    // and "Alice". Without a space the whole is the ID and the user stays empty.
    std::string id = good->substr(0, good->find(' '));
    std::string user =
        good->find(' ') == std::string::npos ? "" : good->substr(good->find(' ') + 1);
    uint32_t when = 0;
    if (auto valid = r.Arg("VALIDSIG")) {
      // The time is the third field, after the fingerprint and the date: in "<fingerprint>
      // 1996-01-31 823046400 0" stoul starts behind the second space and stops at the next one.
      size_t a = valid->find(' '), b = valid->find(' ', a + 1);
      when = static_cast<uint32_t>(std::stoul(valid->substr(b + 1)));
    }
    const Key* key = KeyById(publicKeys, id);
    if (key && !key->FirstUserId().empty()) user = key->FirstUserId();  // as the keyring shows
    Say("File has signature.  Public key is required to check signature.\n\nGood signature from "
        "user \"" +
        user + "\".\n" + SignatureDateLine(when, key));
  } else if (auto bad = r.Arg("BADSIG")) {
    std::string id = bad->substr(0, bad->find(' '));
    std::string user = bad->find(' ') == std::string::npos ? "" : bad->substr(bad->find(' ') + 1);
    if (const Key* key = KeyById(publicKeys, id); key && !key->FirstUserId().empty())
      user = key->FirstUserId();
    Say("File has signature.  Public key is required to check signature.\n"
        "WARNING: Bad signature, doesn't match file contents!\n\nBad signature from user \"" +
        user + "\".\n" +
        SignatureDateLine(SignatureTimeFromStderr(r.Err), KeyById(publicKeys, id)));
    result = SignatureCheckError;
  } else if (auto err = r.Arg("ERRSIG")) {
    // The signature could not be checked, which is not the same as bad: result stays Ok and the
    // plaintext is still delivered. The last 8 digits are shown, so "0123456789ABCDEF" appears as
    // "89ABCDEF".
    std::string id = err->substr(0, err->find(' '));
    Say("File has signature.  Public key is required to check signature.\n\nKey matching expected "
        "Key ID " +
        id.substr(id.size() > 8 ? id.size() - 8 : 0) + " not found in file '" + s.Env().Pubring +
        "'.\n\nWARNING: Can't find the right public key-- can't check signature integrity.\n");
  }
  if (!r.Has("PLAINTEXT") || !FileExists(plain)) {
    // A bad signature has been reported already, so its own code is returned instead of a second
    // error.
    if (result != Ok) return result;
    throw PgpFailure{encrypted ? DecryptError : InvalidFile,
                     "Error: no plaintext in '" + input + "'."};
  }
  std::string text = ReadFile(plain);
  std::string literalName = r.Arg("PLAINTEXT").value_or("");
  // The status arguments hold the format, time and name together, so the mark is searched for
  // anywhere in them. Such a message is only displayed; returning here keeps it out of a file.
  if (literalName.find("_CONSOLE") != std::string::npos) {
    Say("\n\nThis message is marked \"For your eyes only\".  Display now.\n\n" + text + "\n");
    return result;
  }
  WritePlaintext(c, input, text);
  return result;
}

}  // namespace wx::pgp
