// Recipients that no one program can serve: a PGP 2.x program reads only messages made
// for version-3 keys alone (IDEA, no newer packets), and GnuPG 2 no longer uses version-3
// keys at all, so a message to both kinds at once would be unreadable for some of them.
#pragma once

#include <vector>

#include "keys.h"

namespace wx::pgp {

// Throws PgpFailure(MixedKeys), naming the keys of each kind, when recipients holds
// version-3 keys and newer ones together.
void RefuseMixedRecipients(const std::vector<const Key*>& recipients);

// Throws PgpFailure(MixedKeys), naming the keys of each side, when recipients are found
// both in the PGP 2.x rings (classic) and in the keybox (modern).
void RefuseMixedRings(const std::vector<const Key*>& classic,
                      const std::vector<const Key*>& modern);

}  // namespace wx::pgp
