/*
 * Turns the raw numbers of a key entry into display text, with no state and no time zone. Dates
 * are worked out here by counting off whole years and then whole months from 1970.
 */
#include "keyring/key_format.h"

namespace wx {

namespace {

// The century rule matters because a 32-bit time reaches into 2106: 2000 is a leap year, 2100 is
// not.
bool IsLeapYear(uint32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void AppendTwoDigits(std::string& s, uint32_t n) {
  s += static_cast<char>('0' + n / 10 % 10);
  s += static_cast<char>('0' + n % 10);
}

}  // namespace

std::string FormatKeyDate(uint32_t created) {
  uint32_t days = created / 86400;
  uint32_t year = 1970;
  // After the loop days is the zero-based day within year: 31536000 seconds are 365 days, which
  // leaves 1971 and day 0, shown as 1971/01/01.
  while (days >= (IsLeapYear(year) ? 366u : 365u)) {
    days -= IsLeapYear(year) ? 366 : 365;
    ++year;
  }
  static constexpr uint32_t MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  uint32_t month = 1;
  for (;;) {
    uint32_t length = MonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (days < length) break;
    days -= length;
    ++month;
  }
  std::string text = std::to_string(year);
  text += '/';
  AppendTwoDigits(text, month);
  text += '/';
  // The days left over count from 0, the day of the month from 1.
  AppendTwoDigits(text, days + 1);
  return text;
}

std::string FormatKeyTime(uint32_t created) {
  uint32_t s = created % 86400;
  std::string text;
  AppendTwoDigits(text, s / 3600);
  text += ':';
  AppendTwoDigits(text, s / 60 % 60);
  text += ':';
  AppendTwoDigits(text, s % 60);
  return text;
}

std::string FormatFingerprint(const Md5Digest& digest) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < digest.size(); ++i) {
    // The extra blank comes before the ninth byte and so splits a 16-byte digest into halves.
    if (i == 8) text += ' ';
    text += ' ';
    text += Hex[digest[i] >> 4];
    text += Hex[digest[i] & 15];
  }
  return text;
}

std::string TrustWord(uint8_t trust) {
  static constexpr const char* Words[8] = {"undefined", "unknown",  "untrusted", "<3>",
                                           "<4>",       "marginal", "complete",  "ultimate"};
  // The mask keeps the index within the eight words whatever the upper bits hold: 0x87 gives
  // "ultimate" with the secret keyring note, 0x86 just "complete".
  std::string word = Words[trust & 7];
  if ((trust & 7) == 7 && (trust & 0x80)) word += " (key is also on secret keyring)";
  return word;
}

std::string SizeGrade(uint16_t bits) {
  switch (bits) {
    case 512:
      return " (Low commercial grade)";
    case 768:
      return " (High commercial grade)";
    case 1024:
      return " (Military grade)";
    default:
      return "";
  }
}

}  // namespace wx
