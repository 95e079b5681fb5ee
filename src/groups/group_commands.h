// The group commands of the Group Management Menu: create a group and pick its members,
// edit the members of a group, remove a group; and what they share, opening and checking
// GROUPS.DAT with the notices of a missing, empty or damaged file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "groups/group_store.h"
#include "keyring/keyring_state.h"
#include "pgprun/operation_ui.h"
#include "pgprun/recipients.h"
#include "support/pgp_environment.h"
#include "support/settings.h"
#include "ui/ui.h"

namespace wx {

// What the group commands work with: the screen, the settings, PGP's environment (the
// PUBRING path is filled in on first use; PGP runs in env.workDir), the run's key list
// (empty between commands), GROUPS.DAT, PGP's screen and the message half of encrypting.
struct GroupServices {
  wx::Ui& Ui;  // qualified: the members take their types' names
  const wx::Settings& Settings;
  PgpEnvironment& Env;
  KeyringState& Keyring;
  GroupStore Store;        // GROUPS.DAT in the program directory
  OperationUi& Pgp;        // runs PGP for encryption to a group, with its screen and key wait
  // The message half of encrypting to a group (the message layer's, wired in by the menu
  // code): the body through PGP to the members' recipients, PGP's output merged back.
  std::function<void(const std::string& messageFile, const Recipients& recipients, bool sign)>
      EncryptToMembers;
};

inline constexpr char NoGroupsText[] = "No groups defined";
inline constexpr char DamagedGroupFileText[] = "Error in group file!";
inline constexpr char RemoveReadErrorText[] = "Error in Group file";

// GROUPS.DAT read and checked: nothing when it does not exist. A header that is not the
// group file's, or a record with an impossible name, shows "Error in group file!" and
// ends the run (EndOfRun); a file cut short is the fatal read error.
std::optional<GroupFileImage> OpenGroupFile(GroupServices& g);

// Writes the changed groups; false after telling the user that GROUPS.DAT stays as it was.
bool SaveGroupFile(GroupServices& g, const GroupFileImage& image);

// Reads the public keyring into the key list (the PUBRING path filled in when empty)
// and clears the tags; the number of keys read.
KeyNumber ReadPublicKeys(GroupServices& g);
// The key IDs of the tagged keys among 1..count, in list order.
std::vector<uint32_t> TaggedKeyIds(const GroupServices& g, KeyNumber count);
// Tags every key among 1..count whose key ID is one of the members.
void TagMembers(GroupServices& g, KeyNumber count, const std::vector<uint32_t>& members);
// Empties the key list and the tags.
void ReleaseKeys(GroupServices& g, KeyNumber count);

// The public keys read for one command, released however the command ends.
struct HeldKeys {
  explicit HeldKeys(GroupServices& services) : G(services), Count(ReadPublicKeys(G)) {}
  ~HeldKeys() { ReleaseKeys(G, Count); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;
  GroupServices& G;
  const KeyNumber Count;
};

void CreateGroup(GroupServices& g);
// Picks groups in the "Select Group" list and edits each, until Esc; no GROUPS.DAT:
// CreateGroup instead.
void EditGroups(GroupServices& g);
void EditGroup(GroupServices& g, const std::string& name);
void RemoveGroupCommand(GroupServices& g);

}  // namespace wx
