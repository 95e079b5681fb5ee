// A child's signals before exec: every handler back to the default and nothing blocked,
// since ignored signals and the mask survive exec.
#pragma once

namespace wx {

// Only system calls: safe in a child made by vfork or fork before its exec.
void CleanSignalsForExec();

}  // namespace wx
