// Key blocks hold keys of both kinds: version-3 keys (PGP 2.x) and newer ones. In a setup
// of both kinds each goes to the ring of its kind.
#pragma once

#include <string>
#include <string_view>

namespace wx::pgp {

struct KeysByKind {
  std::string Version3;  // the packets of the version-2 and version-3 keys, as they came
  std::string Newer;     // those of the others
};

// Splits well-formed key packets key by key (a key runs from its primary key packet to
// the next one); packets before the first key are dropped.
KeysByKind SplitKeysByKind(std::string_view keyData);

}  // namespace wx::pgp
