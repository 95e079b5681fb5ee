#include "control/addressee_line.h"

#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/text_codec.h"

namespace wx {

namespace {
constexpr size_t RoomLeftOfMenu = 39;  // the main menu's frame stands in column 40
constexpr char32_t Bullet = U'\u25A0';  // ■
}  // namespace

std::string AddresseeLine(const Addressee& addressee) {
  if (!addressee.Found()) return {};
  std::string line = "\xFE Addressee: " + AddresseeText(addressee);
  if (line.size() > RoomLeftOfMenu) line.resize(RoomLeftOfMenu);
  return line;
}

namespace {

// The name's characters when some have no code page 437 form (a byte of no character as
// its code page 437 glyph, as the code page 437 line shows it); empty otherwise.
std::u32string NameChars(const Addressee& addressee) {
  static const TextCodec* const utf8 = TextCodec::Named("UTF-8", "UTF-8");
  if (addressee.NameForms.empty() || utf8 == nullptr) return {};
  std::u32string chars = utf8->Decode(addressee.NameForms.front());
  bool whole = true;
  for (char32_t& ch : chars) {
    if (IsUndecoded(ch))
      ch = Cp437ToUnicode(static_cast<uint8_t>(ch - UndecodedBase));
    else
      whole = whole && UnicodeToCp437(ch) >= 0;
  }
  return whole ? std::u32string() : chars;
}

}  // namespace

std::u32string AddresseeLineChars(const Addressee& addressee) {
  if (!addressee.Found()) return {};
  const std::u32string name = NameChars(addressee);
  if (name.empty()) return {};
  std::u32string line = std::u32string(1, Bullet) + U" Addressee: " + name;
  if (addressee.Address) {
    line += U" <";
    for (const char c : FidoAddressText(*addressee.Address)) line += static_cast<char32_t>(c);
    line += U">";
  }
  return CutToCells(line, static_cast<int>(RoomLeftOfMenu));
}

void WriteAddresseeLine(Console& con, const std::string& messageFile) {
  const Addressee addressee = ReadAddressee(messageFile);
  if (const std::u32string chars = AddresseeLineChars(addressee); !chars.empty()) {
    con.WriteChars(chars);
    con.WriteLine();
    return;
  }
  const std::string line = AddresseeLine(addressee);
  if (!line.empty()) con.WriteLine(line);
}

}  // namespace wx
