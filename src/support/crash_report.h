// ERR.LOG after a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT). A signal handler may
// call only async-signal-safe functions, so everything that needs memory or formatting
// is made beforehand by Prepare; WriteCrashReport, called from the handler, opens the
// file with open(2), copies the characters of the cell buffer as they are and writes the
// prepared texts around them with write(2).
#pragma once

#include <string>
#include <vector>

#include "platform/screen_buffer.h"

namespace wx::crash_report {

// Prepares the report: the greeting for myName, the directories to try in order (see
// ErrorLogDirectories), and the cell buffer whose characters are the screen capture
// (nullptr: no screen yet). Called again when MyName becomes known.
void Prepare(const std::string& myName, const std::vector<std::string>& dirs,
             const ScreenBuffer* screen);

// From the crash handler: writes ERR.LOG to the first directory that takes it. Returns
// the line for standard error that names the error and where the report is (or that
// none could be written); nullptr when nothing was prepared.
const char* WriteCrashReport(int sig);

// The error number a crash signal is reported with.
int CrashErrorNumber(int sig);

}  // namespace wx::crash_report
