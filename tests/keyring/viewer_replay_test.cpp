// The key lists scroll on a real terminal emulator: every frame the viewer and the pick
// list present goes through the renderer into libvterm, which must then show exactly the
// cells of the in-memory screen, while the list scrolls up and down by a row and by a
// page and the bar and the marks change.
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "harness/terminal_replay.h"
#include "keyring/keyring_viewer.h"
#include "platform/renderer.h"

namespace wx {
namespace {

// Keys with user IDs of every length, so that moved rows differ from their neighbours.
std::vector<test::TestKey> VariedKeys(int n) {
  static const char* const Names[] = {"Ann Lee",      "Bartholomew Quixote-Vandermeer", "Cy",
                                       "Dora Fenwick", "Eustace P. Harrington III",      "Flo",
                                       "Gregor Samsa", "Hildegard von Bingen",           "Io Tan"};
  std::vector<test::TestKey> keys = test::NumberedKeys(n);
  for (int i = 0; i < n; ++i) {
    const std::string name = Names[i % 9];
    keys[static_cast<size_t>(i)].uid = name + " <" + std::to_string(i * 7919 % 1000) + "@" +
                                       std::string(static_cast<size_t>(i % 5 + 1), 'x') + ".org>";
  }
  return keys;
}

class ListReplayTest : public test::BrowserFixture {
 protected:
  ListReplayTest() {
    term.OnPresent([this](const ScreenBuffer& frame) {
      const std::string bytes = renderer.Render(frame);
      if (bytes.empty()) return;
      emulator.Feed(bytes);
      ++frames;
      if (bytes.find("r\x1b[") != std::string::npos && bytes.find('M') != std::string::npos)
        ++upScrolls;
      if (bytes.find("r\x1b[") != std::string::npos && bytes.find('L') != std::string::npos)
        ++downScrolls;
      const auto snap = emulator.Snapshot();
      const std::string diff = test::DescribeDifference(frame, snap.screen);
      if (!diff.empty() && firstDifference.empty())
        firstDifference = "frame " + std::to_string(frames) + ": " + diff;
    });
  }
  std::vector<InputEvent> Repeat(uint16_t code, int n) {
    return std::vector<InputEvent>(static_cast<size_t>(n), K(code));
  }

  Renderer renderer;
  test::TerminalReplay emulator;
  int frames = 0, upScrolls = 0, downScrolls = 0;
  std::string firstDifference;
};

TEST_F(ListReplayTest, ViewerScrollsByRowsAndPagesWithBarAndMarks) {
  WriteRing(VariedKeys(60));
  for (uint16_t i : {3, 19, 20, 21, 40}) tags.SetTag(i, true);
  std::vector<InputEvent> events;
  auto add = [&](std::vector<InputEvent> more) {
    events.insert(events.end(), more.begin(), more.end());
  };
  add(Repeat(key::Down, 22));  // the bar to the last row, then the list scrolls up a row at a time
  add({K(key::Char('*'))});    // every mark changes
  add(Repeat(key::Up, 22));    // back up: at the top row the list scrolls down
  add({K(key::PgDn), K(key::PgDn), K(key::Char('-')), K(key::PgUp), K(key::Char('+'))});
  add({K(key::End), K(key::Up), K(key::Home), K(key::PgDn), K(key::Down), K(key::Esc)});
  Play(events);
  ViewKeyringRequest r;
  r.KeyringName = ring;
  r.Colors = BrowserColors::From(colors);
  ViewKeyring(ui, settings, env, keyring, r);
  EXPECT_EQ(firstDifference, "");
  EXPECT_GT(upScrolls, 3);
  EXPECT_GT(downScrolls, 3);
}

TEST_F(ListReplayTest, PickListTagsWithSpaceWhileItScrolls) {
  const uint16_t count = Load(VariedKeys(45));
  std::vector<InputEvent> events = Repeat(key::Char(' '), 25);  // tag and move down
  for (const InputEvent& e : Repeat(key::Up, 25)) events.push_back(e);
  events.push_back(K(key::PgDn));
  events.push_back(K(key::Esc));
  Play(events);
  Pick(count);
  EXPECT_EQ(firstDifference, "");
  EXPECT_GT(upScrolls, 0);
  EXPECT_GT(downScrolls, 0);
}

}  // namespace
}  // namespace wx
