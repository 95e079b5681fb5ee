#include "openpgp/packet_header.h"

#include <algorithm>

namespace wx {

uint32_t ReadPacketLength(ByteReader& file, uint8_t ctb) {
  static constexpr int LengthBytes[4] = {1, 2, 4, 0};
  uint32_t result = 0;
  for (int i = 0; i < LengthBytes[ctb & 3]; ++i) result = (result << 8) | file.ReadByte();
  return result;
}

uint32_t ReadBE32(ByteReader& file) {
  uint8_t b[4];
  file.Read(b, 4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

namespace {

// A new-format length after its first byte o: one, two or five bytes in all. Partial
// lengths give their piece and set partial.
uint32_t NewFormatLength(ByteReader& file, uint8_t o, bool& partial) {
  partial = false;
  if (o < 192) return o;
  if (o < 224) return ((uint32_t{o} - 192) << 8) + file.ReadByte() + 192;
  if (o == 255) return ReadBE32(file);
  partial = true;
  return uint32_t{1} << (o & 0x1F);
}

// The end of a partial body whose first piece starts at pos: each further piece's length
// byte is read only while the file holds it.
uint64_t PartialBodyEnd(ByteReader& file, uint64_t pos, uint32_t piece) {
  for (;;) {
    pos += piece;
    if (pos >= file.Size()) return file.Size();
    file.Seek(pos);
    const uint8_t o = file.ReadByte();
    const int more = o < 192 ? 0 : o < 224 ? 1 : o == 255 ? 4 : 0;
    if (file.Position() + static_cast<uint64_t>(more) > file.Size()) return file.Size();
    bool partial = false;
    piece = NewFormatLength(file, o, partial);
    pos = file.Position();
    if (!partial) return std::min(pos + piece, file.Size());
  }
}

}  // namespace

bool HeaderWithin(ByteReader& file, uint64_t end) {
  const uint64_t pos = file.Position();
  if (pos + 2 > end) return false;
  const uint8_t ctb = file.ReadByte();
  uint64_t size = 0;
  if ((ctb & 0xC0) == 0xC0) {
    const uint8_t o = file.ReadByte();
    size = o < 192 ? 2 : o < 224 ? 3 : o == 255 ? 6 : 2;
  } else {
    static constexpr int LengthBytes[4] = {1, 2, 4, 0};
    size = 1 + static_cast<uint64_t>(LengthBytes[ctb & 3]);
  }
  file.Seek(pos);
  return pos + size <= end;
}

PacketHeader ReadPacketHeader(ByteReader& file) {
  PacketHeader h;
  h.HeaderPos = file.Position();
  h.Ctb = file.ReadByte();
  h.NewFormat = (h.Ctb & 0xC0) == 0xC0;
  if (h.NewFormat) {
    h.Tag = h.Ctb & 0x3F;
    h.Length = NewFormatLength(file, file.ReadByte(), h.Partial);
  } else {
    h.Tag = (h.Ctb >> 2) & 0x0F;
    h.Length = ReadPacketLength(file, h.Ctb);
  }
  h.BodyPos = file.Position();
  h.Next = h.Partial ? PartialBodyEnd(file, h.BodyPos, h.Length) : h.BodyPos + h.Length;
  file.Seek(h.BodyPos);
  return h;
}

}  // namespace wx
