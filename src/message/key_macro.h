// The [PGPKEY] macro: a line that holds "[PGPKEY]" alone (any letter case) is replaced
// by an armored block of keys the user picks from the public keyring, with the
// KEYCOMMENT lines that describe them after the armor's "Version:" line. Run when the
// MessageFile is first taken and after every run of the external editor.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "keyring/key_browser.h"

namespace wx {

bool IsKeyMacroLine(std::string_view line);

// Lets the user pick keys ("Choose key to add [" + PUBRING + "]", the cursor on the
// last own key), has them written to tmpkeys.asc (in env.workDir) and hands
// its lines, with the comment lines, to write. Escape, a failed extraction or a
// missing tmpkeys.asc write nothing (the last with the box "Could not find public key
// file!"). The key list and tags are empty again afterwards.
void InsertKeyBlock(Ui& ui, const Settings& settings, PgpEnvironment& env, KeyringState& keys,
                    const std::function<void(std::string_view)>& write);

// Rewrites message_file, each macro line replaced by InsertKeyBlock's lines, through
// the RewriteFile; a message without a macro line is not touched. When the rewrite
// cannot be made (a read-only directory) the user is told and the macro stays. A
// message that cannot be read ends the run (EndOfRun) after its line and a key.
void ExpandKeyMacro(const std::string& messageFile, Ui& ui, const Settings& settings,
                    PgpEnvironment& env, KeyringState& keys);

}  // namespace wx
