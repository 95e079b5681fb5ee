// The processor class named on the start screen ("■ Pentium detected").
#pragma once

#include <string>

namespace wx {

// Class 0..6 from an identification family number: 4 "80486", 5 "Pentium", 6 and every
// later family "Future" (later processors report 15 and beyond).
int ProcessorClassForFamily(unsigned family);
const char* ProcessorClassName(int processorClass);

// Detected on the first call and kept. x86 asks the identification instruction; every
// other architecture is "Future".
std::string ProcessorName();

}  // namespace wx
