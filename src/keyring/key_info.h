// The "Key info" window: every user ID of a key, its creation date and time, key ID, size
// with PGP's grade words, owner trust and fingerprint.
#pragma once

#include <cstdint>
#include <string>

#include "keyring/key_list.h"
#include "openpgp/certificate.h"
#include "ui/ui.h"

namespace wx {

// The details' size: bits with PGP's grade words; of an OpenPGP key also its algorithm,
// or for an elliptic-curve key its curve ("255 bits, Ed25519").
std::string KeySizeText(const KeyEntry& entry);

// The row that tells a user the key is dead (" Status:      REVOKED", "... EXPIRED on
// 2025/01/01") or when it will expire (" Expires:     2030/01/01"); empty for a key that
// is neither revoked nor given an expiry.
std::string KeyStatusText(const KeyEntry& entry, uint32_t now);

// Computes the entry's fingerprint from keyringFile if it has none yet; an OpenPGP key
// goes to ShowCertificateInfo. A PGP 2.x key's window is shown
// from (x1, y1) to (x2, y2 + the number of extra user IDs, + 1 for the status row, + 1
// for a 64-digit fingerprint), widened to columns 1 to 79
// for a first user ID of more than 55 characters, and waits for a key or the right button.
// The key is left in the buffer and the button may still be down: the caller deals with
// both.
// The window of an OpenPGP key: every user ID (revoked ones marked), the facts of
// ShowKeyInfo with the key's status, and its subkeys (SubkeyText). It grows upwards to
// hold them, to row 24 at most and widened to columns 1 to 79 for a long user ID; lines
// wider than the window are cut with a more mark, and what does not fit is counted on its
// last row ("+2 more user IDs, 1 subkeys").
struct InfoWindow {
  int X1, Y1, X2, Y2;
  uint8_t TitleAttr, FrameAttr, TextAttr;
};
void ShowCertificateInfo(Ui& ui, const std::string& keyringFile, const KeyEntry& entry,
                         uint32_t now, const InfoWindow& at);

// The validity row's word for a keybox's key: "revoked", "expired", else gpg's validity
// from the home's trust database ("ultimate", "full", "marginal", "never", "undefined",
// "unknown").
std::string ValidityText(const KeyEntry& entry, uint32_t now);

// A subkey's row: key ID, algorithm or curve, usage letters, creation date and its state
// ("E5D076A8 Cv25519 e 2025/01/01 expires 2030/01/01", "... revoked", "... not bound").
std::string SubkeyText(const SubkeyBinding& key, uint32_t now);

void ShowKeyInfo(Ui& ui, const std::string& keyringFile, KeyEntry& entry, int x1, int y1, int x2,
                 int y2, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr);

}  // namespace wx
