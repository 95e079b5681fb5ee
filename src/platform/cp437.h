// Code page 437 and Unicode, all 256 bytes both ways, including the glyphs of the
// control bytes 1-31 and 127 (the face of a ^A kludge, the arrows, the triangle).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wx {

char32_t Cp437ToUnicode(uint8_t byte);
// The code page 437 byte of a Unicode character; -1 when it has none. Plain ASCII
// control characters map to themselves.
int UnicodeToCp437(char32_t ch);
// What a screen cell holding ch shows in code page 437: its byte, a blank for the right
// half of a double-width character, "?" for a character that has no code page 437 form.
uint8_t Cp437Shown(char32_t ch);
// UTF-8 of one character.
void AppendUtf8(std::string& out, char32_t ch);
// A whole code page 437 text as UTF-8 (each byte as its glyph).
std::string Cp437ToUtf8(const std::string& text);
// A Unicode text as UTF-8.
std::string Utf8(std::u32string_view text);

}  // namespace wx
