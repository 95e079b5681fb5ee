// Encrypting the message to every member of a group, or signing with PGP's default user
// ID and encrypting: the members are looked up in the public keyring by key ID and go to
// PGP as eight-digit key IDs (or in pgpusers.lst for PGP 2.6.3), never with "-u". With
// ENCRYPTTOSELF the keys holding MyName go with them, as they do for Encrypt.
#pragma once

#include <string>

#include "groups/group_commands.h"

namespace wx {

// PGP's exit code is not handed to the main loop: the user has read PGP's own output
// before the "Press any key" that ends this.
void EncryptToGroup(GroupServices& g, const std::string& messageFile, const std::string& group,
                    bool sign);

inline constexpr char NoGroupFileText[] = "Error in groupfile";

}  // namespace wx
