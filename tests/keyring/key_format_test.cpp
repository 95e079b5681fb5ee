/*
 * Holds the texts shown for a key, its date, time, trust, size grade and fingerprint, to tables of
 * known values, and checks dates against the C library as well.
 */
#include "keyring/key_format.h"

#include <gtest/gtest.h>

#include <ctime>

#include "packet_fixtures.h"

namespace wx {
namespace {

TEST(KeyDate, DatesAndTimes) {
  struct {
    uint32_t created;
    const char* date;
    const char* time;
  } cases[] = {
      {0, "1970/01/01", "00:00:00"},
      {86399, "1970/01/01", "23:59:59"},
      {86400, "1970/01/02", "00:00:00"},
      {699321600, "1992/02/29", "00:00:00"},  // a leap day
      {951782400, "2000/02/29", "00:00:00"},  // 2000 is a leap year (divisible by 400)
      {4107456000u, "2100/02/28", "00:00:00"},
      {4107542400u, "2100/03/01", "00:00:00"},  // 2100 is not
      {0xFFFFFFFFu, "2106/02/07", "06:28:15"},  // taken unsigned
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatKeyDate(c.created), c.date) << c.created;
    EXPECT_EQ(FormatKeyTime(c.created), c.time) << c.created;
  }
}

TEST(KeyDate, AgreesWithTheCLibraryInUtc) {
  auto& gen = fixtures::Random();
  for (int i = 0; i < 2000; ++i) {
    // Cut to 32 bits, the random values cover the whole unsigned range, also the times after 2038
    // that a signed 32-bit value would make negative.
    uint32_t created = static_cast<uint32_t>(gen());
    time_t t = created;
    struct tm tm;
    ASSERT_TRUE(gmtime_r(&t, &tm));
    char date[32], time[32];
    strftime(date, sizeof date, "%Y/%m/%d", &tm);
    strftime(time, sizeof time, "%H:%M:%S", &tm);
    ASSERT_EQ(FormatKeyDate(created), date) << created;
    ASSERT_EQ(FormatKeyTime(created), time) << created;
  }
}

TEST(KeyInfoTexts, TrustWords) {
  // The low three bits choose the word and the middle ones are ignored: 0x7D ends in 5, so it
  // reads marginal.
  struct {
    uint8_t trust;
    const char* word;
  } cases[] = {
      {0x00, "undefined"}, {0x01, "unknown"},  {0x02, "untrusted"},
      {0x03, "<3>"},       {0x04, "<4>"},      {0x05, "marginal"},
      {0x06, "complete"},  {0x07, "ultimate"}, {0x87, "ultimate (key is also on secret keyring)"},
      {0x86, "complete"},  // bit 7 counts only for level 7
      {0x85, "marginal"},  {0x7D, "marginal"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrustWord(c.trust), c.word) << int{c.trust};
}

TEST(KeyInfoTexts, SizeGrades) {
  EXPECT_EQ(SizeGrade(512), " (Low commercial grade)");
  EXPECT_EQ(SizeGrade(768), " (High commercial grade)");
  EXPECT_EQ(SizeGrade(1024), " (Military grade)");
  // Only the three exact sizes have a grade; one bit less or a larger key gives an empty text.
  for (uint16_t bits : {0, 511, 1000, 1023, 2048, 65535}) EXPECT_EQ(SizeGrade(bits), "") << bits;
}

TEST(KeyInfoTexts, FingerprintLayout) {
  Md5Digest d;
  // Every byte differs, so a swapped pair would show: byte 1 is 0x11 + 0x0A = 0x1B.
  for (size_t i = 0; i < d.size(); ++i)
    d[i] = static_cast<uint8_t>(i * 0x11 + (i == 15 ? 0 : 0x0A));
  d[0] = 0x00;
  d[15] = 0xFF;
  std::string text = FormatFingerprint(d);
  // Sixteen bytes at a blank and two digits make 48, and the extra blank after the eighth makes
  // 49.
  EXPECT_EQ(text.size(), 49u);
  EXPECT_EQ(text, " 00 1B 2C 3D 4E 5F 70 81  92 A3 B4 C5 D6 E7 F8 FF");
}

}  // namespace
}  // namespace wx
