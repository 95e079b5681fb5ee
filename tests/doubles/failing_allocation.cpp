#include "doubles/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

// 0: nothing armed; else the number of allocations still to go, the last one failing.
thread_local int g_countdown = 0;
thread_local bool g_happened = false;

void* Allocate(std::size_t size) {
  if (g_countdown > 0 && --g_countdown == 0) {
    g_happened = true;
    throw std::bad_alloc();
  }
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

// The replaceable allocation functions of the whole test binary: plain malloc and free,
// with the countdown in front.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace wx::test {

FailingAllocation::FailingAllocation(int nth) {
  g_countdown = nth;
  g_happened = false;
}

FailingAllocation::~FailingAllocation() { g_countdown = 0; }

bool FailingAllocation::Happened() const { return g_happened; }

}  // namespace wx::test
