// The "Key info" window: every user ID of a key, its creation date and time, key ID, size
// with PGP's grade words, owner trust and fingerprint.
#pragma once

#include <cstdint>
#include <string>

#include "keyring/key_list.h"
#include "ui/ui.h"

namespace wx {

// The details' size: bits with PGP's grade words; of an OpenPGP key also its algorithm,
// or for an elliptic-curve key its curve ("255 bits, Ed25519").
std::string KeySizeText(const KeyEntry& entry);

// The row that tells a user the key is dead (" Status:      REVOKED", "... EXPIRED on
// 2025/01/01") or when it will expire (" Expires:     2030/01/01"); empty for a key that
// is neither revoked nor given an expiry.
std::string KeyStatusText(const KeyEntry& entry, uint32_t now);

// Computes the entry's fingerprint from keyringFile if it has none yet, shows the window
// from (x1, y1) to (x2, y2 + the number of extra user IDs, + 1 for the status row, + 1
// for a 64-digit fingerprint), widened to columns 1 to 79
// for a first user ID of more than 55 characters, and waits for a key or the right button.
// The key is left in the buffer and the button may still be down: the caller deals with
// both.
void ShowKeyInfo(Ui& ui, const std::string& keyringFile, KeyEntry& entry, int x1, int y1, int x2,
                 int y2, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr);

}  // namespace wx
