#include "armor.h"

#include <array>

#include "openpgp/armor.h"

#ifndef WX_PGP_VERSION
#define WX_PGP_VERSION "1.0.0"
#endif

namespace wx::pgp {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Radix64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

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
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t v = static_cast<unsigned char>(data[i]) << 16;
    size_t n = data.size() - i;
    if (n > 1) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (n > 2) v |= static_cast<unsigned char>(data[i + 2]);
    out += Alphabet[(v >> 18) & 63];
    out += Alphabet[(v >> 12) & 63];
    out += n > 1 ? Alphabet[(v >> 6) & 63] : '=';
    out += n > 2 ? Alphabet[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> Radix64Decode(std::string_view text) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  bool padded = false;
  for (unsigned char c : text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    int v = Radix64Value(c);
    if (v < 0 || padded) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string Armor(std::string_view kind, std::string_view data) {
  std::string out = "-----BEGIN PGP " + std::string(kind) + "-----\n";
  out += "Version: " + ArmorVersion();
  out += "\n\n";
  std::string body = Radix64Encode(data);
  for (size_t i = 0; i < body.size(); i += 64) out += body.substr(i, 64) + "\n";
  uint32_t crc = Crc24(data);
  std::string crcBytes{static_cast<char>(crc >> 16), static_cast<char>((crc >> 8) & 0xFF),
                        static_cast<char>(crc & 0xFF)};
  out += '=' + Radix64Encode(crcBytes) + "\n";
  out += "-----END PGP " + std::string(kind) + "-----\n";
  return out;
}

std::optional<ArmoredBlock> FindArmor(std::string_view text, size_t from) {
  constexpr std::string_view Begin = "-----BEGIN PGP ";
  size_t pos = from;
  while (pos < text.size()) {
    size_t next;
    std::string_view line = LineAt(text, pos, next);
    if (line.starts_with(Begin) && line.ends_with("-----") && line.size() > Begin.size() + 5) {
      ArmoredBlock block;
      block.Kind = std::string(line.substr(Begin.size(), line.size() - Begin.size() - 5));
      block.Begin = pos;
      std::string endLine = "-----END PGP " + block.Kind + "-----";
      if (block.Kind == "SIGNED MESSAGE") endLine = "-----END PGP SIGNATURE-----";
      // Armor headers run to the first empty line; the body follows.
      size_t p = next;
      bool inHeaders = block.Kind != "SIGNED MESSAGE";
      std::string body;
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
      if (!foundEnd || block.Kind == "SIGNED MESSAGE") {
        block.CrcOk = foundEnd;
        return block;
      }
      auto data = Radix64Decode(body);
      auto crc = Radix64Decode(crcText);
      if (data && crc && crc->size() == 3) {
        uint32_t want = (static_cast<unsigned char>((*crc)[0]) << 16) |
                        (static_cast<unsigned char>((*crc)[1]) << 8) |
                        static_cast<unsigned char>((*crc)[2]);
        if (want == Crc24(*data)) {
          block.Data = std::move(*data);
          block.CrcOk = true;
        }
      }
      return block;
    }
    pos = next;
  }
  return std::nullopt;
}

}  // namespace wx::pgp
