// Checking and decrypting in a setup of both kinds go by the message's own packets: a
// session key for a key of the PGP 2.x secret ring, or a signature by a key of the PGP
// 2.x public ring (by a key neither side holds: a version-3 signature), goes to gpg1
// with the PGP 2.x rings; everything else to GnuPG 2 with the keybox. A signed message
// whose signature is inside compressed data is shown to GnuPG 2 first, and to gpg1 when
// the key that GnuPG 2 could not find is one of the PGP 2.x rings'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine_set.h"

namespace wx::pgp {

// The key IDs a message names in its outer packets: the recipients of its session keys,
// its signers (with the signature's version; 0 for a one-pass signature packet).
struct MessageKeys {
  std::vector<std::string> SessionKeyFor;
  struct Signer {
    std::string Keyid;
    int Version = 0;
  };
  std::vector<Signer> Signers;
};
// source: the message as given (an armored MESSAGE or SIGNED MESSAGE block, or packets).
MessageKeys KeysOfMessage(std::string_view source);

// The engine the message's packets call for; nullptr when they do not tell (compressed
// data alone). In a setup of one kind: its engine.
Engine* EngineForMessage(EngineSet& set, std::string_view source);

struct CheckedMessage {
  Engine* By = nullptr;  // the engine that did the work
  GpgResult Result;
};
// Checks and/or decrypts source on the engine it calls for: writes it into the scratch
// file in (unless inReady: in already holds it) and the plaintext into plain (both of
// this run's scratch directory).
CheckedMessage CheckOrDecrypt(EngineSet& set, std::string_view source, const std::string& in,
                              const std::string& plain, bool& badPassphrase,
                              bool inReady = false);

}  // namespace wx::pgp
