// The help document that ships with the program: a heading for the topic of every item
// of the main menu, the key management menu and the group management menu, and lines the
// viewer shows without wrapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/main_menu.h"
#include "editor/online_help.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

const std::string Doc = std::string(WX_SOURCE_DIR) + "/doc/WENDAX.DOC";

std::vector<std::string> DocLines() {
  const std::string bytes = testutil::ReadBytes(Doc);
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::vector<std::string> MenuItems() {
  std::vector<std::string> items(MainMenuTexts().begin(), MainMenuTexts().end());
  for (const char* item :
       {// The key management menu.
        "~G~enerate keypair", "~C~ertify (sign) a key", "~E~dit User-ID/Passphrase",
        "~R~emove a key (or User-ID)", "~V~iew keyring contents", "View ~f~ingerprints",
        "C~h~eck keyring signatures", "Remove s~i~g. from a User-ID", "~S~elect User-ID",
        // The group management menu.
        "~E~ncrypt to group", "~S~ign and encrypt to group", "~C~reate group", "E~d~it group",
        "~R~emove group"})
    items.push_back(item);
  return items;
}

TEST(HelpDocumentTest, EveryMenuItemHasAHeading) {
  const std::vector<std::string> lines = DocLines();
  ASSERT_GT(lines.size(), 100u);
  for (const std::string& item : MenuItems()) {
    const std::string topic = TopicName(item);
    // FindTopic's rule: the first line that starts with the topic, blanks trimmed.
    size_t found = 0;
    for (size_t i = 0; i < lines.size() && !found; ++i) {
      std::string line = lines[i];
      while (!line.empty() && line.front() == ' ') line.erase(0, 1);
      if (line.starts_with(topic)) found = i + 1;
    }
    ASSERT_GT(found, 1u) << topic << " is not in the document";
    // The line found is the topic's heading, under a rule, not a mention in the text.
    EXPECT_EQ(lines[found - 2], std::string(79, '\xC4')) << topic << " at line " << found;
  }
}

TEST(HelpDocumentTest, PlainDosTextTheViewerShowsUnwrapped) {
  const std::string bytes = testutil::ReadBytes(Doc);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find('\t'), std::string::npos);
  EXPECT_EQ(bytes.find('\x1A'), std::string::npos);
  int n = 0;
  for (const std::string& line : DocLines()) {
    ++n;
    EXPECT_LE(line.size(), 79u) << "line " << n;
    EXPECT_EQ(line.find('\r'), std::string::npos) << "line " << n;
    EXPECT_EQ(line.find('\n'), std::string::npos) << "line " << n;
  }
}

TEST(HelpDocumentTest, TheBuildPutsItBesideTheProgram) {
  EXPECT_EQ(testutil::ReadBytes(std::string(WX_BINARY_DIR) + "/WENDAX.DOC"),
            testutil::ReadBytes(Doc));
}

}  // namespace
}  // namespace wx
