// Bytes written as numbers, for packets and other binary test data.
#pragma once

#include <initializer_list>
#include <string>

namespace wx::testutil {

inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

}  // namespace wx::testutil
