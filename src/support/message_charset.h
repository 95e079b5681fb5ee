// The character set a message is written in: the identifier of its CHRS kludge
// ("^ACHRS: CP866 2"; CHARSET is read as its older name, the level is not looked at, the
// identifier in any case; "IBMPC" with a "^ACODEPAGE: 866" line is that code page), else
// the DEFAULTCHRS of WENDAX.CFG. Only lines at the start of the text, where kludges are,
// are looked at. Wendax reads the kludge; it never writes or changes one.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace wx {

// How much of a message is looked at for its CHRS kludge.
constexpr size_t CharsetLookBytes = 256 * 1024;

// The set of an identifier ("CP866", "latin-1", "UTF-8"); nullptr for one not known here.
const TextCodec* CharsetForIdentifier(std::string_view identifier);

struct MessageCharset {
  const TextCodec* Codec = &TextCodec::Cp437();
  // The identifier as the kludge (or the setting) gives it, when it names no set known here:
  // the text is then shown as code page 437.
  std::string Unknown;
};

// The set of the text that `head` begins (the first CharsetLookBytes of a message);
// defaultIdentifier (DEFAULTCHRS, "CP437" unless set) when it has no CHRS kludge.
MessageCharset FindMessageCharset(std::string_view head, const std::string& defaultIdentifier);
// The same for a file, read without blocking; the default when it cannot be read.
MessageCharset FindFileCharset(const std::string& file, const std::string& defaultIdentifier);

// The start screen's line for an unknown identifier.
std::string UnknownCharsetText(const std::string& identifier);

}  // namespace wx
