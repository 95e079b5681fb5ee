// Questions and the pass phrase prompt, asked on the controlling terminal as PGP does.
#pragma once

#include <string>

#include "command_line.h"
#include "exit_codes.h"
#include "secret.h"

namespace wx::pgp {

// Output for the user; PGP writes its talk to the screen, not into the output file: to
// stdout, or to stderr once TalkOnStderr() was called (stdout carries the result). The
// text goes through Printable: user IDs come from other people's keys.
void Say(const std::string& text);
// The terminal's bell, which Say never lets through.
void Beep();
void TalkOnStderr();

// Text made safe for the terminal: control characters (escape sequences among them) are
// shown as '?'; line ends (LF, CR LF) and tabs stay.
std::string Printable(const std::string& text);

// Asks a yes/no question; default is the answer for an empty line. In +batchmode the
// default is taken without asking; +force answers yes. Throws NoBatch when no terminal
// can be opened, Interrupted on Ctrl-C.
bool AskYesNo(const CommandLine& c, const std::string& question, bool defaultAnswer);

// Reads a line on the terminal with echo off, straight into locked memory.
void AskPassPhrase(const CommandLine& c, const std::string& prompt, Secret& into);

// Asks for a new pass phrase twice until both agree, three times at most (then throws
// PgpFailure failure). replacing: it is to replace the current one, and the prompts say so.
void AskNewPassPhrase(const CommandLine& c, Secret& into, bool replacing, ExitCode failure);

// Reads a line on the terminal with echo on.
std::string AskLine(const CommandLine& c, const std::string& prompt);

void WipeString(std::string& s);

// Set by the SIGINT handler; checked after every wait.
bool Interrupted();
void InstallInterruptHandler();
void ThrowIfInterrupted();

}  // namespace wx::pgp
