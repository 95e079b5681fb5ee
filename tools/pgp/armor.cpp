/*
 * Wraps binary data in PGP ASCII armor and finds such blocks in a text again. Armor() writes the
 * begin line, a version header, radix-64 lines, the checksum and the end line. FindArmor() reads
 * the same layout line by line and hands out the decoded data only if the checksum matches.
 */
#include "armor.h"

#include <algorithm>

#include "openpgp/armor.h"

#ifndef WX_PGP_VERSION
// Must be a string literal, because ArmorVersion() joins it to its prefix at compile time.
#define WX_PGP_VERSION "1.0.0"
#endif

namespace wx::pgp {
namespace {

// Returns the line at pos without trailing blanks, tabs and CR, as a view into text. next becomes
// the start of the following line, or text.size() after the last: "ab \r\ncd" from 0 gives "ab"
// and next 5.
std::string_view LineAt(std::string_view text, size_t pos, size_t& next) {
  size_t eol = text.find('\n', pos);
  next = eol == std::string_view::npos ? text.size() : eol + 1;
  std::string_view line =
      text.substr(pos, (eol == std::string_view::npos ? text.size() : eol) - pos);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace

std::string ArmorVersion() {
  return "wendax-pgp " WX_PGP_VERSION;
}

uint32_t Crc24(std::string_view data) {
  return UpdateCrc24(Crc24Init, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

std::string Radix64Encode(std::string_view data) {
  return Radix64(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

std::optional<std::string> Radix64Decode(std::string_view text) {
  return DecodeRadix64(text);
}

std::string Armor(std::string_view kind, std::string_view data) {
  // A multiple of 3, so padding can occur only in the last line and the joined lines decode as one
  // run.
  constexpr size_t BytesPerLine = 48;  // 64 characters
  const std::string version = ArmorVersion();
  std::string out;
  out.reserve(2 * kind.size() + version.size() + 64 +
              (data.size() + BytesPerLine - 1) / BytesPerLine * 65);
  out.append("-----BEGIN PGP ").append(kind).append("-----\nVersion: ");
  out.append(version).append("\n\n");
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  for (size_t i = 0; i < data.size(); i += BytesPerLine) {
    AppendRadix64(out, bytes + i, std::min(BytesPerLine, data.size() - i));
    out += '\n';
  }
  out.append(ArmorChecksum(Crc24(data))).append("\n-----END PGP ").append(kind).append("-----\n");
  return out;
}

std::optional<ArmoredBlock> FindArmor(std::string_view text, size_t from) {
  constexpr std::string_view Begin = "-----BEGIN PGP ";
  size_t pos = from;
  while (pos < text.size()) {
    size_t next;
    std::string_view line = LineAt(text, pos, next);
    // The size test rejects an empty kind: "-----BEGIN PGP -----" has exactly 15 + 5 characters.
    if (line.starts_with(Begin) && line.ends_with("-----") && line.size() > Begin.size() + 5) {
      ArmoredBlock block;
      block.Kind = std::string(line.substr(Begin.size(), line.size() - Begin.size() - 5));
      block.Begin = pos;
      std::string endLine = "-----END PGP " + block.Kind + "-----";
      // A clear-signed block reaches to the end of its signature, so its own kind never appears in
      // an end line.
      if (block.Kind == "SIGNED MESSAGE") endLine = "-----END PGP SIGNATURE-----";
      // Armor headers run to the first empty line; the body follows.
      size_t p = next;
      bool inHeaders = block.Kind != "SIGNED MESSAGE";
      std::string body;
      body.reserve(text.size() - next);
      std::string crcText;
      bool foundEnd = false;
      while (p < text.size()) {
        size_t after;
        std::string_view l = LineAt(text, p, after);
        p = after;
        if (l == endLine) {
          foundEnd = true;
          break;
        }
        if (inHeaders) {
          if (l.empty()) inHeaders = false;
          continue;
        }
        if (block.Kind == "SIGNED MESSAGE") continue;
        if (l.starts_with("=")) {
          crcText = std::string(l.substr(1));
        } else {
          body += l;
        }
      }
      block.End = p;
      // Without an end line the block runs to the end of the text. For a signed message CrcOk says
      // only that the end line was found; nothing is decoded.
      if (!foundEnd || block.Kind == "SIGNED MESSAGE") {
        block.CrcOk = foundEnd;
        return block;
      }
      auto data = Radix64Decode(body);
      auto crc = Radix64Decode(crcText);
      if (data && crc && crc->size() == 3) {
        // High byte first: 0x12, 0x34, 0x56 give 0x123456. The casts keep bytes from 0x80 up from
        // being sign-extended.
        uint32_t want = (static_cast<unsigned char>((*crc)[0]) << 16) |
                        (static_cast<unsigned char>((*crc)[1]) << 8) |
                        static_cast<unsigned char>((*crc)[2]);
        if (want == Crc24(*data)) {
          block.Data = std::move(*data);
          block.CrcOk = true;
        }
      }
      // A block that fails to decode or match is still returned with its kind and range, but
      // without data.
      return block;
    }
    pos = next;
  }
  return std::nullopt;
}

}  // namespace wx::pgp
