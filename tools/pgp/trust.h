// Whether a key may be taken to belong to its user, as PGP 2.6 warned of it: before it
// encrypts to a key that no trusted signature certifies, and after a good signature from
// one. Validity comes from the engine (gpg's trustdb, or the PGP 2.x rings' trust packets).
#pragma once

#include <string>
#include <vector>

#include "keys.h"

namespace wx::pgp {

class Engine;

// Whether a validity letter counts as valid: the user's own keys and fully valid ones.
bool IsValid(char validity);

// PGP 2.6's warning for a key that no trusted signature certifies.
std::string NotCertifiedWarning(const std::string& userId);

// Refuses an expired, revoked, disabled or invalid recipient, naming it; warns of each
// recipient that is not valid and asks whether to use it (no in +batchmode), throwing
// RecipientDeclined on no. True when a key that is not valid was accepted.
bool ConfirmRecipients(Engine& e, const std::vector<const Key*>& recipients);

}  // namespace wx::pgp
