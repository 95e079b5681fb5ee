// Screen tests of the key browser: hand-built keyrings in a scratch directory, the key
// list, tags and environment the browser works with, and scripted input spaced in time
// so that the boxes that empty the keyboard do not swallow the keys meant for later.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "common/ui_services_fixture.h"
#include "doubles/test_terminal.h"
#include "keyring/key_browser.h"
#include "keyring/key_format.h"
#include "keyring/keyring_reader.h"
#include "packet_fixtures.h"
#include "support/strings.h"

namespace wx::test {

struct TestKey {
  TestKey(std::string u, uint16_t b = 1024, uint32_t c = 700000000, bool s = false)
      : uid(std::move(u)), bits(b), created(c), secret(s) {}
  std::string uid;
  uint16_t bits;
  uint32_t created;
  bool secret;
  std::vector<std::string> extra;
  uint8_t trust = 5;
};

inline fixtures::Bytes RingBytes(const std::vector<TestKey>& keys) {
  using namespace fixtures;
  Bytes ring;
  for (const TestKey& k : keys) {
    KeySpec spec;
    spec.bits = k.bits;
    spec.created = k.created;
    ring += k.secret ? Packet(SecKey, KeyBody(spec)) : PublicKey(spec);
    if (!k.secret) ring += TrustPacket(k.trust);
    ring += UserIdPacket(k.uid);
    if (!k.secret) ring += TrustPacket(0x03) + Signature() + TrustPacket(0x07);
    for (const std::string& x : k.extra) ring += UserIdPacket(x);
  }
  return ring;
}

// n keys "Key 1" ... with sizes, dates and user IDs that sort differently.
inline std::vector<TestKey> NumberedKeys(int n) {
  std::vector<TestKey> keys;
  for (int i = 1; i <= n; ++i)
    keys.push_back({"Key " + std::to_string(i), static_cast<uint16_t>(512 + (i * 37) % 23 * 8),
                    static_cast<uint32_t>(700000000 + (i * 7919) % 101 * 86400)});
  return keys;
}

class BrowserFixture : public UiServicesFixture {
 protected:
  BrowserFixture() {
    env.PgpDir = dir.Path().string();
    ring = dir.File("PUBRING.PGP");
    env.PubringPath = ring;
    env.WorkDir = dir.Path().string();
  }
  ~BrowserFixture() override { ClearKeyList(list, list.Count()); }

  void WriteRing(const std::vector<TestKey>& keys, const std::string& name = "PUBRING.PGP") {
    fixtures::WriteFile(dir.File(name), RingBytes(keys));
  }
  KeyNumber Load(const std::vector<TestKey>& keys) {
    WriteRing(keys);
    return ReadKeyring(ring, list, settings.PgpVersion);
  }

  // Each event 50 ms of test time after the one before.
  void Play(const std::vector<InputEvent>& events) {
    at = std::max(at, clock.NowMs());
    for (const InputEvent& e : events) term.Push(e, at += 50);
  }
  // A press and, a moment later, its release: one step of a mark that repeats while held.
  void Click(int button, int col, int row) {
    at = std::max(at, clock.NowMs());
    term.Push(Press(button, col, row), at += 50);
    term.Push(Release(button, col, row), at + 1);
  }
  // Runs f until the script runs out while it waits, then closes what it left open, so
  // that the presented screen shows it waiting.
  template <typename F>
  void StopWaiting(F f) {
    term.SetIdleLimitMs(1000);
    EXPECT_THROW(f(), ScriptExhausted);
    while (windows.Count() > 0) windows.CloseWindow();
  }
  static InputEvent K(uint16_t code) { return InputEvent::Key(code); }
  static InputEvent Ch(char c) { return InputEvent::Key(key::Char(static_cast<unsigned char>(c))); }
  static InputEvent Press(int button, int col, int row) {
    return InputEvent::Mouse(InputEvent::Type::MousePress, button, col, row);
  }
  static InputEvent Release(int button, int col, int row) {
    return InputEvent::Mouse(InputEvent::Type::MouseRelease, button, col, row);
  }

  int32_t Pick(KeyNumber count, KeyNumber start = 1, bool noTagging = false) {
    PickKeyRequest r;
    r.KeyringName = ring;
    r.Rows = PickRows(count);
    r.Count = count;
    r.Start = start;
    r.Colors = BrowserColors::From(colors);
    r.Title = "Choose";
    r.NoTagging = noTagging;
    return PickKey(ui, settings, env, keyring, r);
  }

  // What the screen showed when the last event was read.
  std::string Shown(int y, int x1 = 1, int x2 = ScreenCols) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s.push_back(static_cast<char>(Cp437Shown(term.Presented().At(x, y).Ch)));
    return s;
  }
  // The characters of the cells themselves (Unicode, WideTail for a right half).
  std::u32string ShownChars(int y, int x1 = 1, int x2 = ScreenCols) const {
    std::u32string s;
    for (int x = x1; x <= x2; ++x) s.push_back(term.Presented().At(x, y).Ch);
    return s;
  }
  uint8_t ShownCh(int x, int y) const { return Cp437Shown(term.Presented().At(x, y).Ch); }
  uint8_t ShownAttr(int x, int y) const { return term.Presented().At(x, y).Attr; }
  bool ShownSomewhere(const std::string& text) const {
    for (int y = 1; y <= ScreenRows; ++y)
      if (Shown(y).find(text) != std::string::npos) return true;
    return false;
  }

  // The text of a pick list row for entry i, from column 2.
  std::string PickRow(uint16_t i, bool tagged = false) {
    const KeyEntry& e = list[i];
    std::string bits = IntToStr(e.Bits);
    std::string uid = e.UserId.substr(0, 51);
    PadRight(uid, ' ', 51);
    return std::string(tagged ? "\xFE " : "  ") + std::string(4 - bits.size(), ' ') + bits + " " +
           HexLong(e.KeyId) + " " + FormatKeyDate(e.Created) + " " + uid;
  }

  fixtures::TempDir dir;
  std::string ring;
  KeyringState keyring;
  KeyList& list = keyring.List;
  KeyTags& tags = keyring.Tags;
  Settings settings;
  PgpEnvironment env;
  uint64_t at = 0;
};

}  // namespace wx::test
