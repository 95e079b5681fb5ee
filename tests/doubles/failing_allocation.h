// Memory that runs out on purpose: while a FailingAllocation lives, the nth allocation
// made through operator new on this thread (counted from its start) throws
// std::bad_alloc, as a full heap would. It is the test binary's own operator new that
// counts, so the code under test needs no hook of its own.
#pragma once

namespace wx::test {

class FailingAllocation {
 public:
  explicit FailingAllocation(int nth);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the failure has come yet.
  bool Happened() const;
};

}  // namespace wx::test
