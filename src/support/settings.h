// The values of WENDAX.CFG with their defaults (the colours are the screen's: ui/colors.h):
// one Settings record for the whole run.
#pragma once

#include <cstdint>
#include <string>

namespace wx {

struct Settings {
  uint8_t Delay = 0;                // seconds of the start-up countdown
  bool EncKludge = true;            // add the ENC kludge line to an encrypted message
  std::string ViewCommand;          // at most 40 characters; "!F" and "!W" placeholders
  std::string Editor;               // at most 40 characters; "!F" and "!W" placeholders
  uint8_t KeyComment = 0;           // Comment: lines above an inserted key (0, 1, 2)
  bool ExplodeWindows = true;
  bool TaglineInSignature = true;   // the tagline above the tear line goes to PGP
  std::string PgpVersion = "2.6.2"; // compared with "2.3" and "2.6.3"
  std::string PgpOptions = " ";     // " " or " value ", pasted between two arguments
  bool EncryptToSelf = false;
  bool AddresseeKey = true;         // Encrypt opens on the addressee's key and tags it
  bool SignatureStatus = true;      // the start screen and the viewer tell the signature's state
  // The character set of a message without a CHRS kludge (an identifier of that kludge).
  std::string DefaultChrs = "CP437";
};

}  // namespace wx
