// Turning the tagged keys of the key list into PGP's recipients. PGPVERSION picks one
// of three forms: pgpusers.lst for 2.6.3 (one "0x" and eight hexadecimal digits a
// line), or recipients on the command line with four digits for PGP 2.3 and eight for
// every other version. The command-line forms stop growing at 90 characters. Encrypting
// from the main menu also knows the key the browser ended on and MyName; encrypting to
// a group knows neither and always uses eight digits. Keys of version 4 and later, which
// no PGP 2.x program can use anyway, always go in pgpusers.lst, each as "0x" and its
// whole fingerprint, so that no key with the same short key ID can stand in for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keyring/key_list.h"
#include "keyring/key_tags.h"
#include "pgprun/pgp_command.h"
#include "support/scratch_file.h"

namespace wx {

enum class RecipientForm {
  ListFile,  // pgpusers.lst, "-@pgpusers.lst" on the command line
  ShortIds,  // " 0x" and the low 16 bits as four digits
  LongIds,   // " 0x" and eight digits
};

// ListFile when the first five characters of pgpVersion are "2.6.3"; ShortIds when it is
// exactly "2.3", unless eightDigits; LongIds otherwise.
RecipientForm RecipientFormFor(std::string_view pgpVersion, bool eightDigits = false);

// A key whose user ID holds myName as it stands (case matters), or, for a myName of 0x and
// 8 or 16 hex digits, the key of that ID. An empty name owns nothing.
bool IsOwnKey(const KeyEntry& key, std::string_view myName);

// ENCRYPTTOSELF: tags every own key among 1..count, so that the sender can read what
// was sent. A name of blanks only (the one blank that stands for a CONFIG.TXT without
// MyName) tags nothing: it would make every key with a blank an own key.
void TagOwnKeys(const KeyList& list, KeyTags& tags, uint16_t count, std::string_view myName);

// The command-line forms stop once the RecipientList holds this many characters.
inline constexpr size_t RecipientLimit = 90;

struct RecipientRequest {
  RecipientForm Form = RecipientForm::LongIds;
  // The key the browser ended on: it is the recipient when nothing is tagged, and is
  // added when only own keys are tagged (with MyName on the command line). 0: none, and
  // then neither rule applies (encrypting to a group).
  KeyNumber CursorKey = 0;
  std::string MyName;
  // The keyring the keys were read from: the fingerprints of version-4 keys come from it.
  std::string KeyringFile;
};

struct Recipients {
  RecipientForm Form = RecipientForm::LongIds;
  std::vector<std::string> FileLines;  // ListFile: the lines of pgpusers.lst
  RecipientList CommandLine;           // ShortIds, LongIds
  // The number of keys taken when the limit stopped the list (that key included); 0
  // when it did not.
  KeyNumber LimitStoppedAt = 0;
  std::vector<KeyNumber> Keys;  // the keys taken, in list order (own keys named by MyName too)

  bool UsesListFile() const { return Form == RecipientForm::ListFile; }
  // What the Encrypt command lines take: null for the list file form.
  const RecipientList* ForCommand() const { return UsesListFile() ? nullptr : &CommandLine; }
};

// The tagged keys among 1..count, in list order, by the rules above. Nothing is shown or
// written; the keyring is read for a version-4 key's fingerprint.
Recipients BuildRecipients(const KeyList& list, const KeyTags& tags, KeyNumber count,
                           const RecipientRequest& request);

// "Too many users tagged. Using only first " and the number of keys taken.
std::string TooManyUsersText(KeyNumber taken);

// pgpusers.lst in a directory ("" the current one), made by this object and removed
// again when it goes, whatever happened in between (PGP failing, a fatal error
// unwinding, SIGTERM, SIGHUP or SIGINT). While it exists this object holds a lock on it,
// which the system lets go when the process ends however it ends. A file of that name
// that this object did not make is never touched, except one left by a run that was
// killed outright (see IsStaleRecipientFile): that is removed and made anew.
class RecipientFile {
 public:
  explicit RecipientFile(const std::string& directory);
  ~RecipientFile() { Remove(); }
  RecipientFile(const RecipientFile&) = delete;
  RecipientFile& operator=(const RecipientFile&) = delete;

  // Creates the file anew (mode 0600) and writes the lines with CR LF. False, with
  // nothing left behind, when it exists already or cannot be written; Error() then
  // holds the errno.
  bool Write(const std::vector<std::string>& lines);
  void Remove();
  const std::string& Path() const { return file_.Path(); }
  int Error() const { return error_; }
  // The text for a file that could not be written.
  std::string FailureText() const;

 private:
  ScratchFile file_;
  int fd_ = -1;  // open while the file exists, holding the lock
  int error_ = 0;
};

// Whether path is a pgpusers.lst that a run of this program left when it was killed: a
// regular file (not a link) of this user's, mode 0600, one link, holding one or more
// lines of "0x" and eight, 40 or 64 upper-case hexadecimal digits, each ended by CR LF, and locked
// by no running process (another run's list, in use, is not stale).
bool IsStaleRecipientFile(const std::string& path);

}  // namespace wx
