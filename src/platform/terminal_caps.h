// What the terminal named by TERM can do, as its terminfo entry says (read with
// unibilium, the terminfo library libtermkey itself uses), and what the user asked for
// (NO_COLOR). The renderer and the terminal's modes follow it: no colour sequences where
// the terminal has no colours, mouse reporting only where it reports a mouse, the
// alternate screen only where there is one.
#pragma once

#include <optional>
#include <string>

namespace wx {

struct TerminalCaps {
  std::string Term;               // $TERM as it stands
  bool Known = false;             // terminfo has an entry for it
  bool CursorAddressing = false;  // cup: without it no screen can be drawn
  bool Colors = false;            // 8 colours or more, and not turned off by NO_COLOR
  bool Mouse = false;             // kmous: the terminal sends xterm mouse reports
  bool AlternateScreen = false;   // smcup: a screen of the program's own
  bool EraseChars = false;        // ech
  bool ScrollRows = false;        // csr with dl and il: a band of rows can be moved
  bool ScrollCounts = false;      // indn and rin: SU and SD scroll the band, wherever the cursor is
  bool BackgroundErase = false;   // bce: erased and scrolled-in cells take the pen's background
  bool ColumnMoves = false;       // hpa: CHA to a column of the row
  bool Dim = false;               // dim: dark grey is shown dimmed without colours
};

// Reads the entry of `term` (nullptr: not set). Terminals whose emulators are known to
// take the sequences their entries leave out (tmux and GNU screen take CHA) keep them.
// noColor: NO_COLOR is set to a non-empty value.
TerminalCaps ReadTerminalCaps(const char* term, bool noColor);
// The same for the environment of this process (TERM, NO_COLOR).
TerminalCaps TerminalCapsFromEnvironment();

// nullopt when a full screen can be drawn on it; else the reason, for the one line on
// standard error ("the terminal \"dumb\" cannot place the cursor").
std::optional<std::string> UnusableTerminalReason(const TerminalCaps& caps);

}  // namespace wx
