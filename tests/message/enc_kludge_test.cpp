#include <gtest/gtest.h>

#include "message/merge_back.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

// The encryption kludge names whatever version PGP's output gives in its first
// "Version: " line (PGP 2.x, GnuPG 1 with --emit-version, other programs), and nothing
// when it gives none, as GnuPG 2 by default and gpg1 do.
TEST(EncKludgeTest, TakesTheVersionLineOfAnyProgram) {
  struct Case {
    const char* output;
    const char* kludge;
  } cases[] = {
      {"-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3i\r\n\r\nhEwD\r\n",
       "\x01"
       "ENC: PGP 2.6.3i"},
      {"-----BEGIN PGP MESSAGE-----\nVersion: GnuPG v2\n\nhF4D\n",
       "\x01"
       "ENC: PGP GnuPG v2"},
      {"-----BEGIN PGP MESSAGE-----\r\nComment: made at home\r\n"
       "Version: GnuPG v1.4.23 (GNU/Linux)\r\n\r\nhQEM\r\n",
       "\x01"
       "ENC: PGP GnuPG v1.4.23 (GNU/Linux)"},
      {"-----BEGIN PGP MESSAGE-----\n\nhF4DjOWQQcKS9/wSAQdA\n=78rD\n-----END PGP MESSAGE-----\n",
       "\x01"
       "ENC: PGP"},
      {"-----BEGIN PGP MESSAGE-----\r\nVersion: \r\nVersion:2.6\r\n\r\nhEwD\r\n",
       "\x01"
       "ENC: PGP"},
      {"",
       "\x01"
       "ENC: PGP"},
  };
  testutil::TempDir dir;
  const std::string out = dir.File("MSG00001.asc");
  for (const Case& c : cases) {
    testutil::WriteBytes(out, c.output);
    EXPECT_EQ(EncKludgeLine(out), c.kludge) << c.output;
  }
  EXPECT_EQ(EncKludgeLine(dir.File("missing.asc")),
            "\x01"
            "ENC: PGP");
}

}  // namespace
}  // namespace wx
