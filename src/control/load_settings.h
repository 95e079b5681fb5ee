// Loading WENDAX.CFG into the Settings record and its ColorSet.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/settings.h"
#include "ui/colors.h"

namespace wx {

// Writes one plain line (code page 437) on the start-up screen.
using LineWriter = std::function<void(const std::string&)>;

// Reads WENDAX.CFG from program_dir. Settings the file does not mention keep their
// values, so a reload after an edit keeps what was removed from the file. A missing
// file is no error: one line goes to write_line and everything stays as it was.
void LoadSettings(Settings& settings, ColorSet& colors, const std::string& programDir,
                  const LineWriter& writeLine);

// The line about a missing WENDAX.CFG: it names the directory looked in.
std::string CannotOpenConfigText(const std::string& programDir);

// A configuration number: leading blanks, an optional sign, then decimal digits, or
// hexadecimal digits after "$". nullopt when the text is not such a number.
std::optional<long long> ParseConfigNumber(std::string_view text);

}  // namespace wx
