// Hand-built PGP 2.x packet sequences for the keyring tests, scratch directories, and
// the outside tools (gpg1, md5sum) used as oracles.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace wx::fixtures {

using Bytes = std::string;  // raw bytes

// Old-format packet type numbers (CTB bits 5-2).
enum Tag : uint8_t { Sig = 2, SecKey = 5, PubKey = 6, TrustTag = 12, Uid = 13, Comment = 14 };

// A packet with the given length type; -1 picks the shortest of types 0, 1, 2.
inline Bytes Packet(uint8_t tag, const Bytes& body, int lengthType = -1) {
  size_t n = body.size();
  if (lengthType < 0) lengthType = n < 256 ? 0 : n < 65536 ? 1 : 2;
  Bytes out(1, static_cast<char>(0x80 | (tag << 2) | lengthType));
  int lengthBytes[4] = {1, 2, 4, 0};
  for (int i = lengthBytes[lengthType] - 1; i >= 0; --i) out += static_cast<char>(n >> (8 * i));
  return out + body;
}

// A header that claims length without the body following.
inline Bytes Header(uint8_t tag, uint32_t length, int lengthType) {
  Bytes out(1, static_cast<char>(0x80 | (tag << 2) | lengthType));
  int lengthBytes[4] = {1, 2, 4, 0};
  for (int i = lengthBytes[lengthType] - 1; i >= 0; --i)
    out += static_cast<char>(length >> (8 * i));
  return out;
}

inline Bytes BE16(uint16_t v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline Bytes BE32(uint32_t v) {
  return BE16(static_cast<uint16_t>(v >> 16)) + BE16(static_cast<uint16_t>(v));
}

inline std::mt19937& Random() {
  static std::mt19937 gen(20261220);
  return gen;
}

inline Bytes RandomBytes(size_t n) {
  Bytes out(n, '\0');
  for (auto& c : out) c = static_cast<char>(Random()() & 0xFF);
  return out;
}

// An MPI value of exactly `bits` bits (its top bit set), as the key packet stores it.
inline Bytes RandomMpiValue(uint16_t bits) {
  size_t bytes = (size_t{bits} + 7) / 8;
  Bytes v = RandomBytes(bytes);
  if (bytes == 0) return v;
  int top = bits - static_cast<int>(bytes - 1) * 8;
  uint8_t b = static_cast<uint8_t>(v[0]);
  b = static_cast<uint8_t>((b | (1u << (top - 1))) & ((1u << top) - 1));
  v[0] = static_cast<char>(b);
  return v;
}

struct KeySpec {
  uint32_t created = 700000000;
  uint16_t bits = 1024;
  Bytes n;             // empty: random with `bits` bits
  uint16_t eBits = 5;  // e = 0x11
  Bytes e = "\x11";
};

// The body of a version 3 RSA key packet: version, created, validity, algorithm, n, e.
inline Bytes KeyBody(KeySpec& spec) {
  if (spec.n.empty()) spec.n = RandomMpiValue(spec.bits);
  return Bytes(1, '\x03') + BE32(spec.created) + BE16(0) + Bytes(1, '\x01') + BE16(spec.bits) +
         spec.n + BE16(spec.eBits) + spec.e;
}

inline Bytes PublicKey(KeySpec& spec, int lengthType = -1) {
  return Packet(PubKey, KeyBody(spec), lengthType);
}

// A version 3 certification with a random signature value: what the reader skips and
// the extraction copies; gpg1 parses it without checking it.
inline Bytes Signature() {
  return Packet(Sig, Bytes("\x03\x05\x10", 3) + RandomBytes(4 + 8) + Bytes("\x01\x01", 2) +
                         RandomBytes(2) + BE16(1024) + RandomMpiValue(1024));
}
inline Bytes UserIdPacket(const Bytes& text, int lengthType = -1) {
  return Packet(Uid, text, lengthType);
}
inline Bytes TrustPacket(uint8_t b) {
  return Packet(TrustTag, Bytes(1, static_cast<char>(b)));
}

inline uint32_t Low32(const Bytes& n) {
  uint32_t v = 0;
  for (size_t i = n.size() >= 4 ? n.size() - 4 : 0; i < n.size(); ++i)
    v = (v << 8) | static_cast<uint8_t>(n[i]);
  return v;
}

// A scratch directory removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wx-keyring-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Runs a shell command line made only of our own file names; returns its exit status
// and standard output.
struct CommandResult {
  int status = -1;
  std::string out;
};
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) result.out.append(buf, n);
  int st = pclose(p);
  result.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return result;
}

inline bool HaveTool(const std::string& name) {
  return RunCommand("command -v " + name + " >/dev/null 2>&1").status == 0;
}

// The oracles are installed by scripts/deps.sh; a missing one is a failure, not a skip.
#define WX_REQUIRE_TOOL(name) \
  ASSERT_TRUE(::wx::fixtures::HaveTool(name)) << name << " is missing: run scripts/deps.sh"

// One packet of a parsed old-format stream.
struct ParsedPacket {
  uint8_t ctb;
  uint32_t length;
  Bytes body;
};

inline std::vector<ParsedPacket> ParsePackets(const Bytes& data) {
  std::vector<ParsedPacket> packets;
  size_t pos = 0;
  while (pos < data.size()) {
    ParsedPacket p{static_cast<uint8_t>(data[pos++]), 0, {}};
    int lengthBytes[4] = {1, 2, 4, 0};
    for (int i = 0; i < lengthBytes[p.ctb & 3] && pos < data.size(); ++i)
      p.length = (p.length << 8) | static_cast<uint8_t>(data[pos++]);
    p.body = data.substr(pos, p.length);
    pos += p.length;
    packets.push_back(p);
  }
  return packets;
}

}  // namespace wx::fixtures
