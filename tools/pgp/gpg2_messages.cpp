// Signing, encrypting, checking and decrypting on GnuPG 2: OpenPGP messages as gpg makes
// them, with PGP 2.6's dialogue, texts and exit codes around them.
#include <fstream>

#include "armor.h"
#include "exit_codes.h"
#include "gpg2_engine.h"
#include "message_io.h"
#include "message_parts.h"
#include "message_results.h"
#include "mixed_keys.h"
#include "openpgp/packet_walk.h"
#include "terminal_io.h"

namespace wx::pgp {
namespace {

// A copy in the scratch directory that gpg reads: a regular file this run made.
std::string ScratchCopy(Session& s, const std::string& name, const std::string& data) {
  std::string path = s.Engine().Scratch(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // A failed open or a short write leaves the stream in a failed state, so this one check after
  // the flush covers every step before gpg is given the path.
  if (!out.flush()) throw PgpFailure{InvalidFile, "Cannot write '" + path + "'."};
  return path;
}

// Compares the key's own ID or, for a 40-digit id, its fingerprint; subkey IDs are not searched.
// The result points into keys, so that vector must outlive it, and null means no match.
const Key* KeyById(const std::vector<Key>& keys, const std::string& id) {
  for (const Key& k : keys) {
    if (k.Keyid == id || (id.size() == 40 && k.Fingerprint == id)) return &k;
  }
  return nullptr;
}

// Zero-based word of a blank-separated status line, or "" when there are too few words. With "A BC
// D" and index 1, pos moves from 0 to 2 and the next blank is at 4, so two characters, "BC", come
// back. For the last word find gives npos, and substr stops at the end of the string.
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
  // Without a matching key, or with one that has no user ID, the name falls back to the text gpg
  // put after the key ID on the status line.
  std::string user =
      key && !key->FirstUserId().empty() ? key->FirstUserId() : AfterFirstWord(words);
  return Printable(user);
}

}  // namespace

// Whatever can be refused beforehand (arguments, keys, an existing output file) is settled before
// gpg runs. Its status lines must then confirm the result before anything reaches the user's
// output name.
int Gnupg2Message(Gnupg2Engine& e) {
  Session& s = e.GetSession();
  const CommandLine& c = e.Cmd();
  // Both flags are set by exclusion: an operation that is neither Encrypt nor Sign does both.
  bool sign = c.Operation != Operation::Encrypt;
  bool encrypt = c.Operation != Operation::Sign;
  if (c.Args.empty()) throw PgpFailure{BadArguments, "No file name given."};
  const std::string& input = c.Args[0];
  if (sign && !encrypt && c.Args.size() > 1) {
    throw PgpFailure{BadArguments, "Unexpected argument: '" + c.Args[1] + "'."};
  }
  std::string in = ScratchCopy(s, "input", ReadMessage(c, input));
  // The recipients and signer pointers refer to elements of these vectors, which must therefore
  // stay unchanged until the gpg arguments are built.
  std::vector<Key> publicKeys, secretKeys;
  std::vector<const Key*> recipients;
  if (encrypt) {
    publicKeys = e.PublicKeys();
    recipients = FindRecipients(s, publicKeys);
    RefuseMixedRecipients(recipients);
  }
  const Key* signer = nullptr;
  if (sign) {
    secretKeys = e.SecretKeys();
    signer = &FindSigner(s, secretKeys);
    Say("\nA secret key is required to make a signature.\n" + Printable(KeyDescription(*signer)));
  }
  bool clear = sign && !encrypt && c.Text && c.Clearsig && c.Armor;
  bool armor = c.Armor || clear;
  std::string outName = OutputName(c, input, armor ? ".asc" : ".pgp");
  CheckOverwrite(c, outName);
  if (encrypt) {
    Say("\n\nRecipients' public key(s) will be used to encrypt. \n");
    for (const Key* k : recipients) Say(Printable(KeyDescription(*k)));
  }

  std::string out = s.Engine().Scratch("output");
  // gpg reads a scratch copy called "input"; without --set-filename the message would carry that
  // name instead of the user's.
  std::vector<std::string> args = {"--set-filename", LiteralName(c, input), "-o", out};
  if (armor) args.push_back("--armor");
  if (c.Text) args.push_back("--textmode");
  // The "!" holds gpg to exactly this key; otherwise it could choose a signing subkey. Recipients
  // go without it, so gpg picks a suitable encryption subkey.
  if (sign) args.insert(args.end(), {"--local-user", signer->Fingerprint + "!"});
  for (const Key* k : recipients) args.insert(args.end(), {"--recipient", k->Fingerprint});
  if (clear) {
    args.push_back("--clearsign");
  } else {
    if (sign) args.push_back("--sign");
    if (encrypt) args.push_back("--encrypt");
  }
  args.push_back(in);
  bool badPass = false;
  GpgResult r = e.RunWithPassPhrase(args, badPass);
  // Tested first because a wrong pass phrase also leaves SIG_CREATED out, and the signature test
  // below would then hide the real cause.
  if (badPass) throw PgpFailure{SignatureError, "Error:  Bad pass phrase.\nSignature error"};
  if (r.Has("INV_RECP")) {
    throw PgpFailure{RsaEncryptError, "Encryption error: a recipient's key cannot encrypt."};
  }
  if (sign && (r.Has("INV_SGNR") || !r.Has("SIG_CREATED"))) {
    throw PgpFailure{SignatureError, "Signature error"};
  }
  // When signing and encrypting together, a failure that gets this far is reported as an
  // encryption error.
  if (r.ExitCode != 0 || (encrypt && !r.Has("END_ENCRYPTION")) || !FileExists(out)) {
    throw PgpFailure{encrypt ? EncryptionError : SignatureError,
                     encrypt ? "Encryption error" : "Signature error"};
  }
  if (sign) Say("Just a moment....\n");
  WriteResult(outName, ReadFile(out));
  SayResultFile(outName, clear, armor);
  return Ok;
}

int Gnupg2CheckOrDecrypt(Gnupg2Engine& e) {
  Session& s = e.GetSession();
  const CommandLine& c = e.Cmd();
  const std::string& input = OnlyInputFile(c);
  std::string data = ReadMessage(c, input);

  // A file of key blocks (armored or not) is offered for adding to the keybox.
  std::string keyData;
  bool foundKeyBlock = false;
  std::optional<ArmoredBlock> message;
  // Each search resumes at the end of the last block. Only the first message is kept, while the
  // data of all key blocks is joined for one import; a file holding both kinds is treated as a key
  // file.
  for (size_t from = 0;;) {
    std::optional<ArmoredBlock> b = FindArmor(data, from);
    if (!b) break;
    if (b->Kind == "PUBLIC KEY BLOCK") {
      foundKeyBlock = true;
      if (!b->CrcOk && b->Data.empty())
        throw PgpFailure{InvalidFile, "ERROR: Bad ASCII armor in key block of '" + input + "'."};
      keyData += b->Data;
    } else if (!message && (b->Kind == "MESSAGE" || b->Kind == "SIGNED MESSAGE")) {
      message = b;
    }
    from = b->End;
  }
  if (foundKeyBlock) return Gnupg2AddKeys(e, keyData, input);
  std::string source;
  if (message) {
    // Only the armored block itself goes to gpg, without the text around it.
    source = data.substr(message->Begin, message->End - message->Begin);
  } else {
    PacketWalk walk = WalkPackets(data);
    if (!data.empty() && walk.Error.empty() && HoldsKeys(walk)) {
      return Gnupg2AddKeys(e, data, input);
    }
    if (data.empty() || !walk.Error.empty() || walk.Packets.empty()) {
      throw PgpFailure{UnknownFile,
                       "Error: '" + input + "' is not a ciphertext, signature, or key file."};
    }
    source = data;
  }
  std::string in = ScratchCopy(s, "message", source);
  std::vector<Key> publicKeys = e.PublicKeys();
  std::string plain = s.Engine().Scratch("plain");
  bool badPass = false;
  GpgResult r = e.RunWithPassPhrase({"-o", plain, "--decrypt", in}, badPass);
  bool encrypted = r.Has("ENC_TO") || r.Has("BEGIN_DECRYPTION");
  if (encrypted && !r.Has("DECRYPTION_OKAY")) {
    if (badPass) throw PgpFailure{RsaDecryptError, "Error:  Bad pass phrase."};
    // A message to several recipients can give NO_SECKEY for one key although another fits.
    // DECRYPTION_KEY shows that a usable key was found, so the failure then has a different cause.
    if (r.Has("NO_SECKEY") && !r.Has("DECRYPTION_KEY")) {
      throw PgpFailure{RsaDecryptError,
                       "You do not have the secret key needed to decrypt this file."};
    }
    throw PgpFailure{DecryptError, "Decryption error"};
  }
  if (encrypted) Say("File is encrypted.  Secret key is required to read it.\n");
  int result = Ok;
  const char* goodWords[] = {"GOODSIG", "EXPSIG", "EXPKEYSIG", "REVKEYSIG"};
  const char* good = nullptr;
  // The first word of the list that gpg reported wins, and later ones cannot replace it. The three
  // after GOODSIG also mean that the signature matches the data, so they add a warning but leave
  // the result Ok.
  for (const char* w : goodWords) good = !good && r.Has(w) ? w : good;
  if (good) {
    std::string valid = r.Arg("VALIDSIG").value_or("");
    // VALIDSIG gives the fingerprint, the creation date and then the time in seconds, hence index
    // 2. Without that line the time becomes 0.
    uint32_t when = static_cast<uint32_t>(std::strtoul(Field(valid, 2).c_str(), nullptr, 10));
    const Key* key = KeyById(publicKeys, Field(r.Arg(good).value_or(""), 0));
    Say("File has signature.  Public key is required to check signature.\n\nGood signature from "
        "user \"" +
        SignerName(r, good, publicKeys) + "\".\n" + Printable(SignatureDateLine(when, key)));
    if (std::string(good) == "EXPKEYSIG") Say("WARNING: the signer's key has expired.\n");
    if (std::string(good) == "EXPSIG") Say("WARNING: the signature has expired.\n");
    if (std::string(good) == "REVKEYSIG") {
      Say("WARNING: the signer's key has been revoked by its owner.  Possible forgery!\n");
    }
  } else if (r.Has("BADSIG")) {
    // gpg sends no VALIDSIG for a bad signature, so its time has to come from the stderr text.
    const Key* key = KeyById(publicKeys, Field(r.Arg("BADSIG").value_or(""), 0));
    Say("File has signature.  Public key is required to check signature.\n"
        "WARNING: Bad signature, doesn't match file contents!\n\nBad signature from user \"" +
        SignerName(r, "BADSIG", publicKeys) + "\".\n" +
        Printable(SignatureDateLine(SignatureTimeFromStderr(r.Err), key)));
    result = SignatureCheckError;
  } else if (auto err = r.Arg("ERRSIG")) {
    // ERRSIG starts with the long key ID, of which PGP shows the last 8 digits: for 16 digits
    // substr starts at 8, and a shorter ID is shown whole. The result stays Ok, and the plaintext
    // is still delivered below.
    std::string id = Field(*err, 0);
    Say("File has signature.  Public key is required to check signature.\n\nKey matching expected "
        "Key ID " +
        Printable(id.substr(id.size() > 8 ? id.size() - 8 : 0)) + " not found in file '" +
        s.Env().Pubring +
        "'.\n\nWARNING: Can't find the right public key-- can't check signature integrity.\n");
  }
  // After a bad signature the missing plaintext raises no second error; the signature's own exit
  // code is returned.
  if (!r.Has("PLAINTEXT") || !FileExists(plain)) {
    if (result != Ok) return result;
    throw PgpFailure{encrypted ? DecryptError : InvalidFile,
                     "Error: no plaintext in '" + input + "'."};
  }
  std::string text = ReadFile(plain);
  // The PLAINTEXT line ends with the file name stored in the message, and _CONSOLE is the reserved
  // name for text that is to be shown only. Such text goes to the terminal and WritePlaintext is
  // skipped.
  if (r.Arg("PLAINTEXT").value_or("").find("_CONSOLE") != std::string::npos) {
    Say("\n\nThis message is marked \"For your eyes only\".  Display now.\n\n" + Printable(text) +
        "\n");
    return result;
  }
  WritePlaintext(c, input, text);
  return result;
}

}  // namespace wx::pgp
