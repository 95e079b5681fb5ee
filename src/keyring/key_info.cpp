#include "keyring/key_info.h"

#include "keyring/fingerprint.h"
#include "keyring/key_format.h"
#include "keyring/v4_key.h"
#include "support/strings.h"

namespace wx {

namespace {
constexpr size_t WideUserId = 55;  // longer first user IDs get the whole screen width
constexpr size_t CutUserId = 63;   // longer ones end in a ► after 62 characters
constexpr uint8_t MoreMark = 16;   // ►
}  // namespace

void ShowKeyInfo(Ui& ui, const std::string& keyringFile, KeyEntry& entry, int x1, int y1, int x2,
                 int y2, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr) {
  ComputeFingerprint(keyringFile, entry);
  const int n = entry.ExtraCount;
  const bool wide = entry.UserId.size() > WideUserId;
  if (!ui.Windows.OpenWindow(wide ? 1 : x1, y1, wide ? 79 : x2, y2 + n, titleAttr, frameAttr,
                             "Key info"))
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
  std::string size = IntToStr(entry.Bits) + " bits" + SizeGrade(entry.Bits);
  if (entry.Version == 4) size += ", " + AlgorithmName(entry.Algorithm);
  line(n + 5, " Size:        " + size);
  line(n + 6, " Key trust:   " + TrustWord(entry.Trust));
  line(n + 7, " Fingerprint:" + entry.Fingerprint);

  while (!ui.Kbd.KeyWaiting() && !ui.Mouse.MouseStatus().Right) {
  }
  ui.Windows.CloseWindow();
}

}  // namespace wx
