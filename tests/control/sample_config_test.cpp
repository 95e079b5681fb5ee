// The commented WENDAX.CFG that is installed as a sample sets every key to its built-in
// value, so a copy of it changes nothing until the user edits it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/load_settings.h"

namespace wx {
namespace {

TEST(SampleConfig, SetsEveryKeyToItsBuiltInValue) {
  Settings s;  // every field away from its default, so that each must be set
  s.Delay = 9;
  s.EncKludge = false;
  s.ViewCommand = "view";
  s.Editor = "edit";
  s.KeyComment = 2;
  s.ExplodeWindows = false;
  s.TaglineInSignature = false;
  s.PgpVersion = "2.3";
  s.PgpOptions = " +force ";
  s.EncryptToSelf = true;
  s.AddresseeKey = false;
  s.SignatureStatus = false;
  ColorSet colors{1, 2, 3, 4, 5, 6};
  std::vector<std::string> lines;
  LoadSettings(s, colors, std::string(WX_SOURCE_DIR) + "/data",
               [&](const std::string& l) { lines.push_back(l); });
  EXPECT_TRUE(lines.empty());

  const Settings d;
  const ColorSet dc;
  EXPECT_EQ(s.Delay, d.Delay);
  EXPECT_EQ(s.EncKludge, d.EncKludge);
  EXPECT_EQ(s.ViewCommand, d.ViewCommand);
  EXPECT_EQ(s.Editor, d.Editor);
  EXPECT_EQ(s.KeyComment, d.KeyComment);
  EXPECT_EQ(s.ExplodeWindows, d.ExplodeWindows);
  EXPECT_EQ(s.TaglineInSignature, d.TaglineInSignature);
  EXPECT_EQ(s.PgpVersion, d.PgpVersion);
  EXPECT_EQ(s.PgpOptions, d.PgpOptions);
  EXPECT_EQ(s.EncryptToSelf, d.EncryptToSelf);
  EXPECT_EQ(s.AddresseeKey, d.AddresseeKey);
  EXPECT_EQ(s.SignatureStatus, d.SignatureStatus);
  const uint8_t got[] = {colors.NormalColor, colors.BarColor,       colors.BorderColor,
                         colors.TitleColor,  colors.HighlightColor, colors.TmNiceColor};
  const uint8_t want[] = {dc.NormalColor, dc.BarColor,       dc.BorderColor,
                          dc.TitleColor,  dc.HighlightColor, dc.TmNiceColor};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], want[i]) << i;
}

}  // namespace
}  // namespace wx
