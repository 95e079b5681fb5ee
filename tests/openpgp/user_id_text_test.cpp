// User IDs as text: UTF-8 on keys of version 4 and later, code page 437 on PGP 2.x keys
// and wherever the bytes are not valid UTF-8; shown in code page 437 form, "?" for a
// character it lacks, and kept whole as Unicode for a screen that can show more.
#include "openpgp/user_id_text.h"

#include <gtest/gtest.h>

namespace wx {
namespace {

TEST(UserIdText, Utf8OrCodePage437) {
  struct Case {
    const char* name;
    std::string raw;
    uint8_t version;
    bool utf8;
    std::string shown;
  };
  const Case cases[] = {
      {"plain ASCII stays", "Joe <joe@x>", 4, false, "Joe <joe@x>"},
      {"e acute",
       "S\xC3\xA9"
       "bastien Villemot",
       4, true,
       "S\x82"
       "bastien Villemot"},
      {"E grave, upper case", "Bastien ROUCARI\xC3\x88S", 4, true, "Bastien ROUCARI?S"},
      {"ij ligature has no code page 437 form", "Jelmer Vernoo\xC4\xB3", 4, true, "Jelmer Vernoo?"},
      {"a character beyond the BMP", "Smile \xF0\x9F\x98\x80", 6, true, "Smile ?"},
      {"a PGP 2.x key's user ID is code page 437", "M\x81ller", 3, false, "M\x81ller"},
      {"UTF-8 bytes on a PGP 2.x key too",
       "S\xC3\xA9"
       "b",
       3, false,
       "S\xC3\xA9"
       "b"},
      {"not UTF-8: a lone continuation byte", "M\x81ller", 4, false, "M\x81ller"},
      {"not UTF-8: an overlong form", "A\xC0\xAF", 4, false, "A\xC0\xAF"},
      {"not UTF-8: a surrogate", "A\xED\xA0\x80", 4, false, "A\xED\xA0\x80"},
      {"not UTF-8: cut inside a sequence", "Caf\xC3", 4, false, "Caf\xC3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsUtf8UserId(c.raw, c.version), c.utf8);
    EXPECT_EQ(UserIdCp437(c.raw, c.version), c.shown);
  }
  EXPECT_EQ(DecodeUserId("Vernoo\xC4\xB3", 4), U"Vernoo\u0133");
  EXPECT_EQ(DecodeUserId("M\x81ller", 3), U"M\u00FCller");  // code page 437's u umlaut
}

}  // namespace
}  // namespace wx
