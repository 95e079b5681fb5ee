// The parts of signing, encrypting, checking and decrypting that do not depend on the
// engine (gpg1 or gpg): names of files, the signer and the recipients, PGP's texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_line.h"
#include "keys.h"

namespace wx::pgp {

class Engine;

// CR LF line ends, as PGP 2.x keeps text in literal packets and hashes it.
std::string Canonical(const std::string& text);
// input without its extension, plus extension.
std::string DefaultOutput(const std::string& input, const char* extension);
// -o's name (PGP adds the extension when it has none), or DefaultOutput.
std::string OutputName(const CommandLine& c, const std::string& input, const char* extension);
// Asks before an existing output file is replaced; throws when it is to be kept.
void CheckOverwrite(const CommandLine& c, const std::string& out);
// The name that chooses the signer: -u's, else MyName (empty: the first secret key).
std::string SignerWanted(const Engine& e);
// -u's key, else MyName's, else the first secret key; throws SignatureError.
const Key& FindSigner(Engine& e, std::vector<Key>& secret);
// The recipients named on the command line and in the -@ list files, in that order;
// asked for when there are none.
std::vector<std::string> WantedRecipients(const CommandLine& c);
// The keys of e's listing among which PGP's rule finds the keys wanted names, in
// keyring order: only the keys gpg's own search finds for them when each name finds one
// there (see GpgPatternFor); otherwise every key, so that a name no key holds, or a
// keyring gpg cannot read, is told as before.
std::vector<Key> KeysNamed(Engine& e, KeyListing what, const std::vector<std::string>& wanted);
// The keys of the recipients wanted names; throws RsaEncryptError for one that is not in
// keys. places names where the keys were looked for in that text (default: PubRing's
// file).
std::vector<const Key*> FindRecipients(Engine& e, const std::vector<Key>& keys,
                                       const std::vector<std::string>& wanted,
                                       const std::string& places = "");
// "Signature made 1996/01/31 12:00 GMT using 1024-bit key, key ID 8AE4C7D3"
std::string SignatureDateLine(uint32_t when, const Key* signer);
// The time of gpg's "Signature made" line on stderr (C locale, UTC), or 0.
uint32_t SignatureTimeFromStderr(const std::string& err);

}  // namespace wx::pgp
