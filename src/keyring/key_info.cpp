/*
 * Builds the texts of the key details and shows them in a window until a key or the right mouse
 * button ends it. ShowKeyInfo first makes sure the entry has its fingerprint, then draws a key
 * below version 4 from the list entry alone and passes a newer one to ShowCertificateInfo, which
 * rereads the keyring for user IDs and subkeys. Both work out their rows before opening the
 * window, since its height depends on them. One value of now serves a whole display, so its
 * status, validity and subkey lines agree on what has expired.
 */
#include "keyring/key_info.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

#include "keyring/fingerprint.h"
#include "keyring/key_certificate.h"
#include "keyring/key_format.h"
#include "keyring/key_judgement.h"
#include "keyring/keyring_reader.h"
#include "openpgp/curves.h"
#include "openpgp/keybox.h"
#include "openpgp/openpgp_key.h"
#include "openpgp/trust_db.h"
#include "openpgp/user_id_text.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "support/strings.h"

namespace wx {

namespace {
constexpr size_t WideUserId = 55;      // longer first user IDs get the whole screen width
constexpr size_t CutUserId = 63;       // longer ones end in a ► after 62 characters
constexpr uint8_t MoreMark = 16;       // ►
constexpr char32_t UserIdCut = U'\u2026';  // … ends an OpenPGP key's user ID cut to the window
constexpr size_t FingerprintRow = 40;  // eight groups of four digits, each after a blank
}  // namespace

// Below version 4 this is the bit count and the grade, with no algorithm named. A newer key on a
// curve gives the bits and the curve's name; otherwise the algorithm's name ends the text, after a
// grade if it is one of those listed in numbers.
std::string KeySizeText(const KeyEntry& entry) {
  const std::string bits = IntToStr(entry.Bits) + " bits";
  if (entry.Version < 4) return bits + SizeGrade(entry.Bits);
  const uint8_t a = entry.Algorithm;
  // PGP's grade words are for the sizes of its own numbers, not of a curve.
  const bool curve = a == algorithm::Ecdh || a == algorithm::Ecdsa || a == algorithm::EdDsa;
  if (curve) return bits + ", " + CurveName(entry.Curve);
  const bool numbers = a == algorithm::Rsa || a == algorithm::RsaEncrypt ||
                       a == algorithm::RsaSign || a == algorithm::Dsa || a == algorithm::Elgamal ||
                       a == algorithm::ElgamalEncrypt;
  return bits + (numbers ? SizeGrade(entry.Bits) : "") + ", " + AlgorithmName(a);
}

// Expires is 0 for a key that does not expire, and a key counts as expired from the very second it
// names. Revoked and expired together give "REVOKED, EXPIRED on ..."; a revoked key whose expiry
// lies ahead shows only REVOKED. An empty result means that the callers leave the row out.
std::string KeyStatusText(const KeyEntry& entry, uint32_t now) {
  const bool expired = entry.Expires != 0 && entry.Expires <= now;
  std::string text;
  if (entry.Revoked) text = "REVOKED";
  if (expired)
    text += (text.empty() ? "" : ", ") + std::string("EXPIRED on ") + FormatKeyDate(entry.Expires);
  if (!text.empty()) return " Status:      " + text;
  if (entry.Expires != 0) return " Expires:     " + FormatKeyDate(entry.Expires);
  return {};
}

namespace {

// A line that runs past the window's right frame is filled with blanks to the region's
// edge, so that the list behind shows through the shadow beside it no more.
void PutLine(Ui& ui, int row, const std::string& text, uint8_t attr, int inner) {
  ui.Windows.WriteStrAt(2, row, text, attr);
  // Text starts in column 2 and the right frame stands in column inner + 2. With inner 77, a text
  // of 77 characters ends just before the frame at 79, while one of 78 covers it and needs the
  // fill.
  const int end = 2 + static_cast<int>(text.size());
  if (end > inner + 2) ui.Windows.FillCharsAt(end, row, 80, ' ', attr);
}

// The key is only tested for, not read here.
void WaitAndClose(Ui& ui) {
  while (!ui.Kbd.KeyWaiting() && !ui.Mouse.MouseStatus().Right) {
  }
  ui.Windows.CloseWindow();
}

// A code page 437 text as the characters its bytes show.
std::u32string Glyphs(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

// A text cut to width, ending in the more mark when cut.
std::string Cut(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  // The mark takes the last place, so a text of 12 characters cut to width 10 keeps 9. The width
  // must be at least 1, or the subtraction wraps.
  return text.substr(0, width - 1) + char(MoreMark);
}

}  // namespace

// Revocation outranks expiry, and both outrank the stored validity, which may still hold a good
// value for such a key.
std::string ValidityText(const KeyEntry& e, uint32_t now) {
  if (e.Revoked) return "revoked";
  if (e.Expires != 0 && e.Expires <= now) return "expired";
  return TrustValueWord(e.Validity);
}

std::string SubkeyText(const SubkeyBinding& k, uint32_t now) {
  const bool curve = k.Algorithm == algorithm::Ecdh || k.Algorithm == algorithm::Ecdsa ||
                     k.Algorithm == algorithm::EdDsa;
  std::string what =
      curve ? CurveName(k.Curve) : AlgorithmName(k.Algorithm) + " " + IntToStr(k.Bits);
  // A bit count of 0 means the size is unknown, as for a subkey whose numbers were not parsed, so
  // the name stands without "0".
  if (!curve && k.Bits == 0) what = AlgorithmName(k.Algorithm);
  // The cast keeps the low 32 bits of the 64-bit key ID: 1122334455667788 is shown as 55667788.
  std::string text = HexLong(static_cast<uint32_t>(k.KeyId)) + " " + what + " " +
                     (k.Usage ? UsageLetters(k.Usage) : "-") + " " + FormatKeyDate(k.Created);
  // Only the first state that applies is shown. A subkey without a valid binding reads "not bound"
  // whatever expiry it carries, and the expiry date appears only for one that is bound and not
  // revoked.
  if (k.Revoked)
    text += " revoked";
  else if (!k.Valid)
    text += " not bound";
  else if (k.Expires != 0 && k.Expires <= now)
    text += " expired " + FormatKeyDate(k.Expires);
  else if (k.Expires != 0)
    text += " expires " + FormatKeyDate(k.Expires);
  return text;
}

namespace {

// "Key info"; in a list of both kinds with the kind of keyring the key lives in and its
// file's name.
std::string KeyInfoTitle(const KeyEntry& entry) {
  if (entry.Ring.empty()) return "Key info";
  const size_t slash = entry.Ring.rfind('/');
  const std::string name = slash == std::string::npos ? entry.Ring : entry.Ring.substr(slash + 1);
  return std::string("Key info: ") +
         (IsKeyboxFile(entry.Ring) ? "GnuPG 2 keybox " : "PGP 2.x keyring ") + name;
}

}  // namespace

void ShowKeyInfo(Ui& ui, const std::string& keyringFile, KeyEntry& entry, int x1, int y1, int x2,
                 int y2, uint8_t titleAttr, uint8_t frameAttr, uint8_t textAttr) {
  // This must come before either layout: the fingerprint's length decides the number of rows, and
  // ShowCertificateInfo takes the entry as const and does not compute it.
  ComputeFingerprint(keyringFile, entry);
  const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
  if (entry.Version >= 4) {
    ShowCertificateInfo(ui, keyringFile, entry, now,
                        {x1, y1, x2, y2, titleAttr, frameAttr, textAttr});
    return;
  }
  const int n = entry.ExtraCount;
  const std::string status = KeyStatusText(entry, now);
  // A 64-digit fingerprint takes two rows of eight groups.
  const bool longPrint = entry.Fingerprint.size() > 2 * FingerprintRow - 16;
  // These are the rows beyond the fixed ones, for the status line and a second fingerprint row.
  // Together with the n extra user IDs they move the window's lower edge down.
  const int more = (status.empty() ? 0 : 1) + (longPrint ? 1 : 0);
  const bool wide = entry.UserId.size() > WideUserId;
  if (!ui.Windows.OpenWindow(wide ? 1 : x1, y1, wide ? 79 : x2, y2 + n + more, titleAttr, frameAttr,
                             KeyInfoTitle(entry)))
    return;
  ui.Windows.FrameWindow(FrameSetFor(4), KeyInfoTitle(entry), titleAttr, frameAttr);
  ui.Con.SetTextAttr(textAttr);
  const int inner = (wide ? 79 : x2) - (wide ? 1 : x1) - 1;

  std::string userId = entry.UserId;
  if (userId.size() > CutUserId) userId = userId.substr(0, CutUserId - 1) + char(MoreMark);
  auto line = [&](int row, const std::string& text) { PutLine(ui, row, text, textAttr, inner); };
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
  // Since more counts the status row too, this lands just below the fingerprint. With n = 2 and a
  // one-row fingerprint in row 9, more is 1 and the status goes to row 10.
  if (!status.empty()) line(n + 7 + more, status);
  WaitAndClose(ui);
}

void ShowCertificateInfo(Ui& ui, const std::string& keyringFile, const KeyEntry& entry,
                         uint32_t now, const InfoWindow& at) {
  // Without a certificate the window is still drawn, from the user IDs in the list entry and with
  // no subkeys.
  const std::optional<Certificate> cert = ReadCertificate(keyringFile, entry, now);
  // The user IDs as the list has them (the primary first), and the subkeys: a UTF-8 one in
  // its own characters, any other as its code page 437 bytes.
  std::vector<std::u32string> uids = {Glyphs(entry.UserId)};
  if (const std::u32string chars = UserIdChars(entry); !chars.empty()) uids[0] = chars;
  // Bit 0 of RevokedUserIds belongs to the first user ID and bit i + 1 to ExtraUserIds[i]. The
  // vectors uids and revoked run in parallel, so an addition to one needs its partner in the
  // other.
  std::vector<bool> revoked = {(entry.RevokedUserIds & 1) != 0};
  size_t allUids = 1 + entry.ExtraCount;
  // A certificate that names no primary user ID falls back to the list's user IDs, though its
  // subkeys are still used below.
  if (cert && cert->Primary != Certificate::NoUserId) {
    allUids = cert->UserIds.size();
    uids.clear();
    revoked.clear();
    auto add = [&](const UserIdBinding& u) {
      std::u32string chars = Utf8UserIdChars(u.Text, entry.Version);
      uids.push_back(chars.empty() ? Glyphs(u.Text) : std::move(chars));
      revoked.push_back(u.Revoked);
    };
    // The primary goes first because row 0 carries the "UserID:" label; the others follow in
    // keyring order.
    add(cert->UserIds[cert->Primary]);
    for (size_t i = 0; i < cert->UserIds.size(); ++i)
      if (i != cert->Primary) add(cert->UserIds[i]);
  } else {
    for (int i = 0; i < entry.ExtraCount; ++i) {
      uids.push_back(Glyphs(entry.ExtraUserIds[i]));
      revoked.push_back((entry.RevokedUserIds >> (i + 1)) & 1);
    }
  }
  std::vector<std::string> subkeys;
  if (cert)
    for (const SubkeyBinding& k : cert->Subkeys) subkeys.push_back(SubkeyText(k, now));

  const std::string status = KeyStatusText(entry, now);
  // The limit is 2 * 40 - 16 = 64 characters. Forty digits in ten groups, each after a blank, take
  // about 50 and stay on one row; 64 digits take about 80 and are split after the eighth group.
  const bool longPrint = entry.Fingerprint.size() > 2 * FingerprintRow - 16;
  std::vector<std::string> facts = {
      " Created on:  " + FormatKeyDate(entry.Created) + " " + FormatKeyTime(entry.Created),
      " KeyID:       " + HexLong(entry.KeyId), " Size:        " + KeySizeText(entry),
      " Key trust:   " + TrustWord(entry.Trust)};
  if (entry.Validity != KeyEntry::NoValidity)
    facts.push_back(" Validity:    " + ValidityText(entry, now));
  if (longPrint) {
    facts.push_back(" Fingerprint:" + entry.Fingerprint.substr(0, FingerprintRow));
    facts.push_back(std::string(13, ' ') + entry.Fingerprint.substr(FingerprintRow));
  } else {
    facts.push_back(" Fingerprint:" + entry.Fingerprint);
  }
  if (!status.empty()) facts.push_back(status);

  // The window may grow up to row 24 and over columns 1 to 79; what does not fit is
  // counted on its last row.
  constexpr int LastRow = 24, MostLines = LastRow - 2;
  size_t shownUids = uids.size(), shownSubs = subkeys.size();
  const size_t fixed = facts.size();
  // Counted afresh after each drop, because the first cut adds a row for the "more" line. Subkeys
  // go first, then user IDs down to one. With 3 user IDs, 6 facts and 20 subkeys there are 29
  // lines for 22 places; dropping stops at 12 subkeys, as 3 + 6 + 12 + 1 = 22.
  auto lines = [&] {
    const bool cut = shownUids < uids.size() || shownSubs < subkeys.size() || allUids > uids.size();
    return shownUids + fixed + shownSubs + (cut ? 1 : 0);
  };
  while (static_cast<int>(lines()) > MostLines && shownSubs > 0) --shownSubs;
  while (static_cast<int>(lines()) > MostLines && shownUids > 1) --shownUids;
  const int height = static_cast<int>(lines()) + 2;
  // The window grows downwards as far as row 24 and then upwards. From Y1 = 8 and Y2 = 16, a
  // height of 22 would end in row 29, so y2 becomes 24 and y1 becomes 3. A short window keeps its
  // lower edge at Y2 and starts lower instead.
  const int y2 = std::max(at.Y2, std::min(LastRow, at.Y1 + height - 1));
  const int y1 = y2 - height + 1;
  bool wide = false;
  // Width is measured in screen cells, not characters, as some characters take two cells or none.
  // Only user IDs that will be shown can widen the window.
  for (size_t i = 0; i < shownUids; ++i) wide = wide || TextCells(uids[i]) > static_cast<int>(WideUserId);
  const int x1 = wide ? 1 : at.X1, x2 = wide ? 79 : at.X2;
  if (!ui.Windows.OpenWindow(x1, y1, x2, y2, at.TitleAttr, at.FrameAttr, KeyInfoTitle(entry)))
    return;
  ui.Windows.FrameWindow(FrameSetFor(4), KeyInfoTitle(entry), at.TitleAttr, at.FrameAttr);
  ui.Con.SetTextAttr(at.TextAttr);
  const int inner = x2 - x1 - 1;
  int row = 2;
  auto line = [&](const std::string& text) {
    PutLine(ui, row++, Cut(text, static_cast<size_t>(inner)), at.TextAttr, inner);
  };
  for (size_t i = 0; i < shownUids; ++i) {
    const std::string label = i == 0 ? " UserID:      " : std::string(14, ' ');
    const std::string mark = revoked[i] ? " [revoked]" : "";
    // The mark's place is set aside before the user ID is cut, so a long ID cannot push
    // "[revoked]" out of the window. With inner 77, a label of 14 and a mark of 10 leave 53 cells.
    const int room = inner - static_cast<int>(label.size() + mark.size());
    // The label, the user ID cut with an ellipsis, the mark, blanks to the frame.
    ui.Windows.WriteStrAt(2, row, label, at.TextAttr);
    int col = 2 + static_cast<int>(label.size());
    // The column advances by what WriteCharsAt returns rather than by the character count, which
    // can differ from the cells used.
    col += ui.Windows.WriteCharsAt(col, row, CutToCells(uids[i], room, UserIdCut), at.TextAttr);
    ui.Windows.WriteStrAt(col, row, mark, at.TextAttr);
    col += static_cast<int>(mark.size());
    if (col < inner + 2) ui.Windows.FillCharsAt(col, row, inner + 2 - col, ' ', at.TextAttr);
    ++row;
  }
  for (const std::string& f : facts) line(f);
  for (size_t i = 0; i < shownSubs; ++i)
    line((i == 0 ? " Subkeys:     " : std::string(14, ' ')) + subkeys[i]);
  // User IDs are counted against allUids, the full number known, and subkeys against those
  // collected. In the example of 20 subkeys with 12 shown, the last row reads "+0 more user IDs, 8
  // subkeys".
  const size_t moreUids = allUids - shownUids, moreSubs = subkeys.size() - shownSubs;
  if (moreUids > 0 || moreSubs > 0)
    line(" +" + IntToStr(static_cast<int>(moreUids)) + " more user IDs, " +
         IntToStr(static_cast<int>(moreSubs)) + " subkeys");
  WaitAndClose(ui);
}

}  // namespace wx
