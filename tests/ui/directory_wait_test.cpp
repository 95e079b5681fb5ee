/*
 * Runs WaitForDirectories with two locks on one temporary directory: other_ stands for the run
 * that has it, mine_ for the one that waits. Keys are scripted with their times, and the number of
 * waits on the terminal tells whether the code sleeps between tries. The tests take a free
 * directory, give up with Esc, and get the directory once the other lock lets go.
 */
#include "ui/directory_wait.h"

#include "common/ui_services_fixture.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

class DirectoryWaitTest : public test::UiServicesFixture {
 protected:
  bool BoxShown() const {
    std::string row;
    for (int x = 1; x <= ScreenCols; ++x) row.push_back(static_cast<char>(term.Presented().At(x, 12).Ch));
    return row.find(DirectoryBusyText) != std::string::npos;
  }
  // Declared before the locks, which take its path when they are built.
  testutil::TempDir dir_;
  DirectoryLock other_{{dir_.Path()}};
  DirectoryLock mine_{{dir_.Path()}};
};

TEST_F(DirectoryWaitTest, AFreeDirectoryIsTakenAtOnce) {
  EXPECT_TRUE(WaitForDirectories(ui, mine_));
  EXPECT_TRUE(mine_.Held());
  EXPECT_EQ(term.Waits(), 0);
}

TEST_F(DirectoryWaitTest, EscGivesUpAndTheWaitSleeps) {
  ASSERT_TRUE(other_.TryTake());
  bool shown = false;
  // The box is gone when the call returns, so it is looked for at each present.
  term.OnPresent([&](const ScreenBuffer&) { shown = shown || BoxShown(); });
  const ScreenBuffer before = con.Screen();
  term.Push(InputEvent::Key(key::Char('x')), 2000);  // any other key waits on
  term.Push(InputEvent::Key(key::Esc), 10000);
  EXPECT_FALSE(WaitForDirectories(ui, mine_));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(mine_.Held());
  EXPECT_TRUE(other_.Held());
  EXPECT_EQ(con.Screen(), before);
  // Ten seconds at four tries a second, each a look or two for input: no busy loop.
  EXPECT_LT(term.Waits(), 10000 / 250 * 3);
  EXPECT_EQ(term.Pending(), 0u);
}

TEST_F(DirectoryWaitTest, TheWaitEndsWhenTheOtherRunIsDone) {
  ASSERT_TRUE(other_.TryTake());
  int presents = 0;
  // No key is scripted: only this release, at the fifth present, lets the wait succeed.
  term.OnPresent([&](const ScreenBuffer&) {
    if (++presents == 5) other_.Release();
  });
  EXPECT_TRUE(WaitForDirectories(ui, mine_));
  EXPECT_TRUE(mine_.Held());
  EXPECT_GE(presents, 5);
}

}  // namespace
}  // namespace wx
