// Signing, encrypting, checking and decrypting messages: PGP 2.6's dialogue, texts and
// exit codes around the engine's work.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "armor.h"
#include "engine.h"
#include "engine_set.h"
#include "exit_codes.h"
#include "message_io.h"
#include "message_parts.h"
#include "message_results.h"
#include "message_route.h"
#include "mixed_keys.h"
#include "openpgp/packet_walk.h"
#include "terminal_io.h"
#include "trust.h"

namespace wx::pgp {
namespace {

// Puts at link a symbolic link to input when it is a regular file and the message is
// all of it, so that gpg reads it where it is (under a name of the scratch directory, with
// nothing to guess from); false when the message must be copied.
bool LinkWholeFile(const CommandLine& c, const std::string& input, bool whole,
                   const std::string& link) {
  struct stat st;
  if (c.Filter || !whole || lstat(input.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string target = input;
  if (!input.starts_with('/')) {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return false;
    target = std::string(cwd) + "/" + input;
    free(cwd);
  }
  return symlink(target.c_str(), link.c_str()) == 0;
}

// Whether the file opens for reading now (gpg is to read it through a link).
bool Readable(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::string Field(const std::string& words, size_t index) {
  size_t pos = 0;
  for (size_t i = 0; i < index && pos != std::string::npos; ++i) {
    pos = words.find(' ', pos);
    if (pos != std::string::npos) ++pos;
  }
  if (pos == std::string::npos) return "";
  return words.substr(pos, words.find(' ', pos) - pos);
}

std::string AfterFirstWord(const std::string& words) {
  size_t blank = words.find(' ');
  return blank == std::string::npos ? "" : words.substr(blank + 1);
}

// The user ID PGP shows for a signature: the key's first user ID as the keyring has it.
std::string SignerName(const GpgResult& r, const std::string& keyword,
                       const std::vector<Key>& keys) {
  std::string words = r.Arg(keyword).value_or("");
  const Key* key = KeyById(keys, Field(words, 0));
  return key && !key->FirstUserId().empty() ? key->FirstUserId() : AfterFirstWord(words);
}

// Packets a message can begin with: encrypted session keys, signatures, compressed,
// encrypted and literal data, markers.
bool MessagePackets(const PacketWalk& walk) {
  for (const Packet& p : walk.Packets) {
    switch (p.Type) {
      case 1:
      case 2:
      case 3:
      case 4:
      case 8:
      case 9:
      case 10:
      case 11:
      case 18:
      case 20:
        break;
      default:
        return false;
    }
  }
  return !walk.Packets.empty();
}

}  // namespace

int DoMessage(EngineSet& set) {
  const CommandLine& c = set.Cmd();
  bool sign = c.Operation != Operation::Encrypt;
  bool encrypt = c.Operation != Operation::Sign;
  if (c.Args.empty()) throw PgpFailure{BadArguments, "No file name given."};
  const std::string& input = c.Args[0];
  if (sign && !encrypt && c.Args.size() > 1) {
    throw PgpFailure{BadArguments, "Unexpected argument: '" + c.Args[1] + "'."};
  }
  MessageJob job;
  // The message is there (stdin is read now) before any key is looked for; a whole
  // regular file is read later, by gpg where it is when the engine can.
  const bool readLater = !c.Filter && FileExists(input);
  if (!readLater) job.Text = ReadMessage(c, input);
  Engine* by = &set.Main();
  std::vector<Key> publicKeys, secretKeys;
  if (!set.Both()) {
    by->NeedKeyrings(encrypt, sign);
    // Only the keys the names can take are listed, not the whole keyring.
    if (encrypt) {
      const std::vector<std::string> wanted = WantedRecipients(c);
      publicKeys = KeysNamed(*by, KeyListing::Public, wanted);
      job.Recipients = FindRecipients(*by, publicKeys, wanted);
      RefuseMixedRecipients(job.Recipients);
    }
    if (sign) {
      const std::string who = SignerWanted(*by);
      secretKeys = who.empty() ? by->SecretKeys() : KeysNamed(*by, KeyListing::Secret, {who});
      job.Signer = &FindSigner(*by, secretKeys);
    }
  } else {
    // The recipients choose the engine; the signer is then one of its keys.
    if (encrypt) {
      ChosenRecipients chosen = ChooseRecipients(set);
      by = chosen.By;
      publicKeys = std::move(chosen.Keys);
      for (const Key& k : publicKeys) job.Recipients.push_back(&k);
    }
    if (sign) {
      ChosenSigner chosen = ChooseSigner(set, encrypt ? by : nullptr);
      by = chosen.By;
      secretKeys.push_back(std::move(chosen.Signer));
      job.Signer = &secretKeys.front();
    }
    by->NeedKeyrings(encrypt, sign);
  }
  Engine& e = *by;
  if (readLater) {
    const std::string link = e.GetSession().Scratch("message");
    if (e.ReadsInputFile(c.Text, sign) && Readable(input) && LinkWholeFile(c, input, true, link)) {
      job.InputFile = link;
    } else {
      job.Text = ReadMessage(c, input);
    }
  }
  if (sign) Say("\nA secret key is required to make a signature.\n" + KeyDescription(*job.Signer));
  job.TextMode = c.Text;
  job.Clear = sign && !encrypt && c.Text && c.Clearsig && c.Armor;
  job.Armor = c.Armor || job.Clear;
  job.LiteralName = LiteralName(c, input);
  std::string outName = OutputName(c, input, job.Armor ? ".asc" : ".pgp");
  CheckOverwrite(c, outName);
  if (encrypt) {
    Say("\n\nRecipients' public key(s) will be used to encrypt. \n");
    for (const Key* k : job.Recipients) Say(KeyDescription(*k));
    job.AcceptedNotValid = ConfirmRecipients(e, job.Recipients);
  }
  const std::string made = e.MakeMessageFile(job);
  if (sign) Say("Just a moment....\n");
  MoveResult(outName, made);
  SayResultFile(outName, job.Clear, job.Armor);
  return Ok;
}

int DoCheckOrDecrypt(EngineSet& set) {
  const CommandLine& c = set.Cmd();
  const std::string& input = OnlyInputFile(c);
  std::string data = ReadMessage(c, input);

  // A file of key blocks (armored or not) is offered for adding to the keyring.
  std::string keyData;
  bool foundKeyBlock = false;
  std::optional<ArmoredBlock> message;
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
  if (foundKeyBlock) return AddKeys(set, keyData, input);
  std::string source;
  if (message) {
    Engine* strict =
        message->Kind == "MESSAGE" && !message->CrcOk
            ? EngineForMessage(set, data.substr(message->Begin, message->End - message->Begin))
            : nullptr;
    if (strict && strict->StrictArmor()) {
      throw PgpFailure{InvalidFile, "ERROR: Bad ASCII armor checksum in '" + input + "'."};
    }
    source = data.substr(message->Begin, message->End - message->Begin);
  } else {
    PacketWalk walk = WalkPackets(data);
    if (!data.empty() && walk.Error.empty() && HoldsKeys(walk)) return AddKeys(set, data, input);
    if (data.empty() || !walk.Error.empty() || !MessagePackets(walk)) {
      throw PgpFailure{UnknownFile,
                       "Error: '" + input + "' is not a ciphertext, signature, or key file."};
    }
    source = data;
  }
  Session& session = set.Main().GetSession();
  std::string in = session.Scratch("message");
  std::string plain = session.Scratch("plain");
  // A message that is the whole of a regular file goes to gpg where it is; anything else
  // (a block cut out of a longer file, standard input) is copied to the scratch directory.
  bool linked = LinkWholeFile(c, input, source.size() == data.size(), in);
  bool badPass = false;
  CheckedMessage checked = CheckOrDecrypt(set, source, in, plain, badPass, linked);
  Engine& e = *checked.By;
  const GpgResult& r = checked.Result;
  bool encrypted = r.Has("ENC_TO") || r.Has("BEGIN_DECRYPTION");
  if (encrypted && !r.Has("DECRYPTION_OKAY")) {
    if (badPass) throw PgpFailure{RsaDecryptError, "Error:  Bad pass phrase."};
    if (r.Has("NO_SECKEY") && !r.Has("GOOD_PASSPHRASE") && !r.Has("DECRYPTION_KEY")) {
      throw PgpFailure{RsaDecryptError,
                       "You do not have the secret key needed to decrypt this file."};
    }
    throw PgpFailure{DecryptError, "Decryption error"};
  }
  if (encrypted) Say("File is encrypted.  Secret key is required to read it.\n");
  int result = Ok;
  const char* goodWords[] = {"GOODSIG", "EXPSIG", "EXPKEYSIG", "REVKEYSIG"};
  const char* good = nullptr;
  for (const char* w : goodWords) good = !good && r.Has(w) ? w : good;
  // gpg's status names the signer's key: only that key is listed, and none without a
  // signature to show.
  std::vector<Key> publicKeys;
  if (const char* keyword = good ? good : r.Has("BADSIG") ? "BADSIG" : nullptr) {
    std::string id = Field(r.Arg(keyword).value_or(""), 0);
    if (!id.empty()) publicKeys = e.ListOnly(KeyListing::Public, {"0x" + id});
  }
  if (good) {
    std::string valid = r.Arg("VALIDSIG").value_or("");
    uint32_t when = static_cast<uint32_t>(std::strtoul(Field(valid, 2).c_str(), nullptr, 10));
    const Key* key = KeyById(publicKeys, Field(r.Arg(good).value_or(""), 0));
    Say("File has signature.  Public key is required to check signature.\n\nGood signature from "
        "user \"" +
        SignerName(r, good, publicKeys) + "\".\n" + SignatureDateLine(when, key));
    if (key && !IsValid(e.Validity(*key))) Say(NotCertifiedWarning(key->FirstUserId()));
    if (std::string(good) == "EXPKEYSIG") Say("WARNING: the signer's key has expired.\n");
    if (std::string(good) == "EXPSIG") Say("WARNING: the signature has expired.\n");
    if (std::string(good) == "REVKEYSIG") {
      Say("WARNING: the signer's key has been revoked by its owner.  Possible forgery!\n");
    }
  } else if (r.Has("BADSIG")) {
    const Key* key = KeyById(publicKeys, Field(r.Arg("BADSIG").value_or(""), 0));
    Say("File has signature.  Public key is required to check signature.\n"
        "WARNING: Bad signature, doesn't match file contents!\n\nBad signature from user \"" +
        SignerName(r, "BADSIG", publicKeys) + "\".\n" +
        SignatureDateLine(SignatureTimeFromStderr(r.Err), key));
    result = SignatureCheckError;
  } else if (auto err = r.Arg("ERRSIG")) {
    std::string id = Field(*err, 0);
    Say("File has signature.  Public key is required to check signature.\n\nKey matching expected "
        "Key ID " +
        id.substr(id.size() > 8 ? id.size() - 8 : 0) + " not found in file '" + e.Env().Pubring +
        "'.\n\nWARNING: Can't find the right public key-- can't check signature integrity.\n");
  }
  if (!r.Has("PLAINTEXT") || !FileExists(plain)) {
    if (result != Ok) return result;
    throw PgpFailure{encrypted ? DecryptError : InvalidFile,
                     "Error: no plaintext in '" + input + "'."};
  }
  if (r.Arg("PLAINTEXT").value_or("").find("_CONSOLE") != std::string::npos) {
    Say("\n\nThis message is marked \"For your eyes only\".  Display now.\n\n" + ReadFile(plain) +
        "\n");
    return result;
  }
  WritePlaintext(c, input, plain);
  return result;
}

}  // namespace wx::pgp
