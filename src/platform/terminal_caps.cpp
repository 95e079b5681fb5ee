/*
 * Looks a terminal type up in terminfo and reduces its entry to plain flags, then judges from them
 * whether a full screen can be drawn. A failed lookup is not reported where it happens: the flags
 * stay false, and UnusableTerminalReason later tells from Term and Known which step stopped it.
 */
#include "platform/terminal_caps.h"

extern "C" {  // the header has no C++ guard of its own
#include <unibilium.h>
}

#include <cstdlib>
#include <cstring>

namespace wx {

namespace {

bool Has(const unibi_term* ti, unibi_string cap) {
  const char* s = unibi_get_str(ti, cap);
  // An empty capability string counts as absent, just like a null one.
  return s && *s;
}

bool StartsWith(const std::string& s, const char* prefix) {
  // Searching backwards from position 0 can match only at the start, so "tmux-256color" matches
  // "tmux".
  return s.rfind(prefix, 0) == 0;
}

}  // namespace

TerminalCaps ReadTerminalCaps(const char* term, bool noColor) {
  TerminalCaps caps;
  caps.Term = term ? term : "";
  if (caps.Term.empty()) return caps;
  unibi_term* ti = unibi_from_term(caps.Term.c_str());
  if (!ti) return caps;
  caps.Known = true;
  caps.CursorAddressing = Has(ti, unibi_cursor_address);
  // An entry without a colour count gives -1, which fails the comparison too.
  caps.Colors = !noColor && unibi_get_num(ti, unibi_max_colors) >= 8 &&
                Has(ti, unibi_set_a_foreground);
  caps.Mouse = Has(ti, unibi_key_mouse);
  caps.AlternateScreen = Has(ti, unibi_enter_ca_mode) && Has(ti, unibi_exit_ca_mode);
  caps.EraseChars = Has(ti, unibi_erase_chars);
  // Both deleting and inserting are needed, as a band may move either way; the one-line or the
  // counted form of each will do.
  caps.ScrollRows = Has(ti, unibi_change_scroll_region) &&
                    (Has(ti, unibi_delete_line) || Has(ti, unibi_parm_delete_line)) &&
                    (Has(ti, unibi_insert_line) || Has(ti, unibi_parm_insert_line));
  caps.ScrollCounts = Has(ti, unibi_parm_index) && Has(ti, unibi_parm_rindex);
  caps.BackgroundErase = unibi_get_bool(ti, unibi_back_color_erase);
  caps.ColumnMoves = Has(ti, unibi_column_address) || StartsWith(caps.Term, "screen") ||
                     StartsWith(caps.Term, "tmux");
  caps.Dim = Has(ti, unibi_enter_dim_mode);
  // The result holds only flags and its own copy of the name, so the entry can go.
  unibi_destroy(ti);
  return caps;
}

TerminalCaps TerminalCapsFromEnvironment() {
  const char* noColor = std::getenv("NO_COLOR");
  return ReadTerminalCaps(std::getenv("TERM"), noColor && *noColor);
}

std::optional<std::string> UnusableTerminalReason(const TerminalCaps& caps) {
  // Tested before Known, which is false here as well and would give a message with an empty name.
  if (caps.Term.empty()) return std::string("TERM is not set; set it to the type of the terminal");
  const std::string name = "the terminal \"" + caps.Term + "\"";
  if (!caps.Known) return name + " is not known to terminfo";
  if (!caps.CursorAddressing)
    return name + " cannot place the cursor";
  return std::nullopt;
}

}  // namespace wx
