// Public key blocks inside a message, handed to PGP so that it offers to add the keys.
// Blocks are found also when quoted ("JD> ") or dash-escaped inside a clear-signed
// message, and in the "-!---" form some editors write; PGP gets them clean.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "message/message_operations.h"
#include "support/scratch_file.h"
#include "support/text_file.h"
#include "ui/ui.h"

namespace wx {

class TextReader;

inline constexpr char BeginKeyBlock[] = "-----BEGIN PGP PUBLIC KEY BLOCK-----";
inline constexpr char EndKeyBlock[] = "-----END PGP PUBLIC KEY BLOCK-----";
inline constexpr char BeginKeyBlockBang[] = "-!---BEGIN PGP PUBLIC KEY BLOCK-----";
inline constexpr char EndKeyBlockBang[] = "-!---END PGP PUBLIC KEY BLOCK-----";

// One line of a key block made clean: the quote prefix up to the first ">" (for lines
// after the begin line only when that ">" stands in the first 14 characters), then
// leading blanks and ">", then, when dash_escapes, every leading "- ".
std::string CleanKeyBlockLine(std::string_view line, bool beginLine, bool dashEscapes);

// Copies every key block of message_file, cleaned, in message order into work_file
// (created anew); a block without end line runs to the end of the message. True when
// at least one block was found. A WorkFile that cannot be written is fatal.
bool CopyKeyBlocks(const std::string& messageFile, const std::string& workFile);
// The same from a message already opened (message_file names it in errors), into a
// WorkFile that work_file removes when the operation ends.
bool CopyKeyBlocks(TextReader& in, const std::string& messageFile, ScratchFile& workFile);

// The main menu's "E~x~tract public keyblock(s)": the blocks into the WorkFile (in
// work_dir, "" the current directory), PGP run on it with PGPOPTIONS and its output kept
// on the screen until a key, the WorkFile removed. PGP's exit code, or nullopt (PGP not
// run) when the message holds no block. A message that cannot be read ends the run
// (EndOfRun) after its line and a key.
std::optional<OperationResult> GrabKeyBlocks(const std::string& messageFile,
                                             const std::string& options, const std::string& workDir,
                                             Ui& ui, OperationUi& screen);

inline constexpr char NoKeyBlocksText[] = "Error: No public keyblocks found in message!";

}  // namespace wx

namespace wx {

struct PgpEnvironment;

// The menu item on the real screen, in the current directory: no block found shows
// NoKeyBlocksText until a key.
OperationResult GrabKeyBlocksFromMenu(Ui& ui, const PgpEnvironment& env,
                                      const std::string& options);

}  // namespace wx
