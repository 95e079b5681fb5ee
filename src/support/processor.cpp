/*
 * Turns the processor's family number into a class and the class into a name, asking the processor
 * once per run.
 */
#include "support/processor.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace wx {

int ProcessorClassForFamily(unsigned family) {
  if (family <= 4) return 4;  // anything that answers the identification instruction is a 486 at least
  if (family == 5) return 5;
  return 6;
}

const char* ProcessorClassName(int processorClass) {
  static constexpr const char* Names[] = {"8088",  "8086",    "80286", "80386",
                                           "80486", "Pentium", "Future"};
  // A class outside the table is named like the latest one, so the index stays in range.
  if (processorClass < 0 || processorClass > 6) return Names[6];
  return Names[processorClass];
}

namespace {
int DetectClass() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // The family is bits 8 to 11 of eax: 0x0543 gives 5. When the query is not supported, class 6 is
  // the answer.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return ProcessorClassForFamily((eax >> 8) & 0x0F);
#endif
  return 6;
}
}  // namespace

std::string ProcessorName() {
  static const int processorClass = DetectClass();
  return ProcessorClassName(processorClass);
}

}  // namespace wx
