/*
 * Checks how one string is split into arguments: blanks and tabs separate, double quotes group,
 * and shell characters pass through as plain text.
 */
#include "support/command_line.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(SplitCommandLineTest, Table) {
  using V = std::vector<std::string>;
  // Quotes may open inside a word, so a"b c"d yields ab cd; an empty pair still counts as an
  // argument.
  const std::pair<std::string, V> cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b  c", {"a", "b", "c"}},
      {" -sa  +batchmode ", {"-sa", "+batchmode"}},
      {"-u \"John Doe <j@x>\"", {"-u", "John Doe <j@x>"}},
      {"-u \"\"", {"-u", ""}},
      {"-u \" \"", {"-u", " "}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"unclosed rest", {"unclosed rest"}},
      {"tab\tsep", {"tab", "sep"}},
      {"$(rm -rf) ;|&", {"$(rm", "-rf)", ";|&"}},
  };
  for (const auto& [line, args] : cases) EXPECT_EQ(SplitCommandLine(line), args) << line;
}

}  // namespace
}  // namespace wx
