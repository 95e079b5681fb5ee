// The character set of the user's locale, on both sides of the screen. The screens hold
// code page 437; text that comes from the system (file names, directories, the system's
// error texts) is in the locale's character set and is turned into code page 437 before
// it is shown: UTF-8 decoded, each character as its code page 437 form where there is one
// and "?" where not. A terminal in a locale that is not UTF-8 is written in the locale's
// own character set (iconv), with ASCII in place of what that set lacks (frames become
// "+-|", blocks "#"). The message's own bytes never pass through here.
//
// The C locale counts as UTF-8, as nearly every terminal of today is.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace wx {

// Takes the character set from the environment (LC_ALL, LC_CTYPE, LANG); once, at start.
void UseLocaleCharset();
// The locale's character set as nl_langinfo names it ("UTF-8", "ISO-8859-1").
std::string LocaleCharset();
bool LocaleIsUtf8();

// System text in `charset` (empty: the locale's) as code page 437.
std::string SystemTextToCp437(std::string_view text, const std::string& charset = "");

// What each code page 437 byte is written as on a terminal in `charset`; for UTF-8 the
// glyphs as UTF-8.
std::array<std::string, 256> GlyphsForCharset(const std::string& charset);
// The locale charset's name for the renderer: empty when it is UTF-8 (or counts as it).
std::string TerminalCharsetName(const std::string& charset);
// What a character without a code page 437 form is written as on a terminal in
// `charset` (not UTF-8): its bytes there, "?" where the set lacks it.
std::string CharInCharset(char32_t ch, const std::string& charset);

}  // namespace wx
