#include "keyring/key_info.h"

#include <ctime>

#include "keyring/fingerprint.h"
#include "keyring/key_format.h"
#include "openpgp/curves.h"
#include "openpgp/openpgp_key.h"
#include "support/strings.h"

namespace wx {

namespace {
constexpr size_t WideUserId = 55;  // longer first user IDs get the whole screen width
constexpr size_t CutUserId = 63;   // longer ones end in a ► after 62 characters
constexpr uint8_t MoreMark = 16;   // ►
constexpr size_t FingerprintRow = 40;  // eight groups of four digits, each after a blank
}  // namespace

std::string KeySizeText(const KeyEntry& entry) {
  const std::string bits = IntToStr(entry.Bits) + " bits";
  if (entry.Version < 4) return bits + SizeGrade(entry.Bits);
  const uint8_t a = entry.Algorithm;
  // PGP's grade words are for the sizes of its own numbers, not of a curve.
  const bool curve = a == algorithm::Ecdh || a == algorithm::Ecdsa || a == algorithm::EdDsa;
  if (curve) return bits + ", " + CurveName(entry.Curve);
  const bool numbers = a == algorithm::Rsa || a == algorithm::RsaEncrypt || a == algorithm::RsaSign ||
                       a == algorithm::Dsa || a == algorithm::Elgamal || a == algorithm::ElgamalEncrypt;
  return bits + (numbers ? SizeGrade(entry.Bits) : "") + ", " + AlgorithmName(a);
}

std::string KeyStatusText(const KeyEntry& entry, uint32_t now) {
  const bool expired = entry.Expires != 0 && entry.Expires <= now;
  std::string text;
  if (entry.Revoked) text = "REVOKED";
  if (expired) text += (text.empty() ? "" : ", ") + std::string("EXPIRED on ") + FormatKeyDate(entry.Expires);
  if (!text.empty()) return " Status:      " + text;
  if (entry.Expires != 0) return " Expires:     " + FormatKeyDate(entry.Expires);
  return {};
}

void ShowKeyInfo(Ui& ui, const std::string& keyringFile, KeyEntry& entry, int x1, int y1, int x2,
                 int y2, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr) {
  ComputeFingerprint(keyringFile, entry);
  const int n = entry.ExtraCount;
  const std::string status = KeyStatusText(entry, static_cast<uint32_t>(std::time(nullptr)));
  // A 64-digit fingerprint takes two rows of eight groups.
  const bool longPrint = entry.Fingerprint.size() > 2 * FingerprintRow - 16;
  const int more = (status.empty() ? 0 : 1) + (longPrint ? 1 : 0);
  const bool wide = entry.UserId.size() > WideUserId;
  if (!ui.Windows.OpenWindow(wide ? 1 : x1, y1, wide ? 79 : x2, y2 + n + more, titleAttr,
                             frameAttr, "Key info"))
    return;
  ui.Windows.FrameWindow(FrameSetFor(4), "Key info", titleAttr, frameAttr);
  ui.Con.SetTextAttr(textAttr);

  std::string userId = entry.UserId;
  if (userId.size() > CutUserId) userId = userId.substr(0, CutUserId - 1) + char(MoreMark);
  auto line = [&](int row, const std::string& text) {
    ui.Windows.WriteStrAt(2, row, text, textAttr);
  };
  line(2, " UserID:      " + userId);
  for (int i = 0; i < n; ++i) line(3 + i, std::string(14, ' ') + entry.ExtraUserIds[i]);
  line(n + 3, " Created on:  " + FormatKeyDate(entry.Created) + " " + FormatKeyTime(entry.Created));
  line(n + 4, " KeyID:       " + HexLong(entry.KeyId));
  line(n + 5, " Size:        " + KeySizeText(entry));
  line(n + 6, " Key trust:   " + TrustWord(entry.Trust));
  if (longPrint) {
    line(n + 7, " Fingerprint:" + entry.Fingerprint.substr(0, FingerprintRow));
    line(n + 8, std::string(13, ' ') + entry.Fingerprint.substr(FingerprintRow));
  } else {
    line(n + 7, " Fingerprint:" + entry.Fingerprint);
  }
  if (!status.empty()) line(n + 7 + more, status);

  while (!ui.Kbd.KeyWaiting() && !ui.Mouse.MouseStatus().Right) {
  }
  ui.Windows.CloseWindow();
}

}  // namespace wx
