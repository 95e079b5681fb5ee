#include "pgprun/recipients.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "keyring/fingerprint.h"
#include "keyring/key_judgement.h"
#include "pgprun/user_id_argument.h"
#include "platform/partial_files.h"
#include "support/open_file.h"
#include "support/strings.h"

namespace wx {

RecipientForm RecipientFormFor(std::string_view pgpVersion, bool eightDigits) {
  if (pgpVersion.substr(0, 5) == "2.6.3") return RecipientForm::ListFile;
  // The match is exact: "2.3a" gets LongIds, whereas "2.6.3i" still counts as 2.6.3 above.
  if (pgpVersion == "2.3" && !eightDigits) return RecipientForm::ShortIds;
  return RecipientForm::LongIds;
}

bool IsOwnKey(const KeyEntry& key, std::string_view myName) {
  // A key ID (0x and 8 or 16 hex digits, as gpg.conf's default-key gives MyName) names the
  // key whose ID ends in it; the list holds the low 32 bits.
  if (myName.size() == 10 || myName.size() == 18) {
    if (myName.substr(0, 2) == "0x" &&
        myName.find_first_not_of("0123456789ABCDEFabcdef", 2) == std::string_view::npos)
      return UpperCase(myName.substr(myName.size() - 8)) == HexLong(key.KeyId);
  }
  return !myName.empty() && PgpUserId(key).find(myName) != std::string::npos;
}

void TagOwnKeys(const KeyList& list, KeyTags& tags, uint16_t count, std::string_view myName) {
  // An empty name ends here too, as it has no character other than a blank.
  if (myName.find_first_not_of(' ') == std::string_view::npos) return;
  for (uint16_t n = 1; n <= count; ++n)
    if (list.IsOccupied(n) && IsOwnKey(list[n], myName)) tags.SetTag(n, true);
}

namespace {

std::string EntryId(const KeyEntry& key, RecipientForm form) {
  // Key ID 0x1234ABCD becomes "0xABCD" in the short form and "0x1234ABCD" in the others.
  if (form == RecipientForm::ShortIds)
    return "0x" + HexWord(static_cast<uint16_t>(key.KeyId & 0xFFFF));
  return "0x" + HexLong(key.KeyId);
}

// A list file line that names the key whole: "0x" and all of a version-4 key's
// fingerprint; a version-3 key's line is the list file's eight digits.
std::string ListFileLine(const KeyEntry& key, const std::string& ring) {
  if (key.Version < 4) return EntryId(key, RecipientForm::ListFile);
  KeyEntry read = key;  // the list's entry stays as it was
  ComputeFingerprint(ring, read);
  std::string hex;
  for (char c : read.Fingerprint) {
    if (c != ' ') hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return hex.empty() ? EntryId(key, RecipientForm::ListFile) : "0x" + hex;
}

// The recipients when one of them is a version-4 key or later: the tagged keys and the
// cursor key by the same rules, all in pgpusers.lst, with no limit. Nothing when every
// recipient is a version-3 key.
std::optional<Recipients> ModernRecipients(const KeyList& list, const KeyTags& tags,
                                           KeyNumber count, const RecipientRequest& request) {
  std::vector<KeyNumber> keys;
  bool allOwn = true;
  for (KeyNumber n = 1; n <= count; ++n) {
    if (!tags.IsTagged(n) || !list.IsOccupied(n)) continue;
    keys.push_back(n);
    if (!IsOwnKey(list[n], request.MyName)) allOwn = false;
  }
  if (allOwn && request.CursorKey != 0 && list.IsOccupied(request.CursorKey))
    keys.push_back(request.CursorKey);
  bool modern = false;
  for (KeyNumber n : keys) modern = modern || list[n].Version >= 4;
  if (!modern) return std::nullopt;
  Recipients r;
  r.Form = RecipientForm::ListFile;
  for (KeyNumber n : keys) r.FileLines.push_back(ListFileLine(list[n], request.KeyringFile));
  r.Keys = std::move(keys);
  return r;
}

}  // namespace

Recipients BuildRecipients(const KeyList& list, const KeyTags& tags, KeyNumber count,
                           const RecipientRequest& request) {
  if (std::optional<Recipients> modern = ModernRecipients(list, tags, count, request))
    return *modern;
  Recipients r;
  r.Form = request.Form;
  bool anyTagged = false;
  bool allOwn = true;                  // also when nothing is tagged
  const KeyEntry* firstOwn = nullptr;  // the first tagged key, when all are own keys
  KeyNumber taken = 0;
  for (KeyNumber n = 1; n <= count; ++n) {
    if (!tags.IsTagged(n) || !list.IsOccupied(n)) continue;
    const KeyEntry& key = list[n];
    anyTagged = true;
    if (!IsOwnKey(key, request.MyName)) allOwn = false;
    if (!firstOwn) firstOwn = &key;
    r.Keys.push_back(n);
    if (r.UsesListFile()) {
      r.FileLines.push_back(EntryId(key, r.Form));
      continue;
    }
    r.CommandLine.AddKeyId(EntryId(key, r.Form));
    ++taken;
    if (r.CommandLine.Length() >= RecipientLimit) {
      r.LimitStoppedAt = taken;
      break;
    }
  }
  const bool haveCursor = request.CursorKey != 0 && list.IsOccupied(request.CursorKey);
  if (!haveCursor || !allOwn) return r;
  const KeyEntry& cursor = list[request.CursorKey];
  r.Keys.insert(r.Keys.begin(), request.CursorKey);
  if (r.UsesListFile()) {
    r.FileLines.push_back(EntryId(cursor, r.Form));
    return r;
  }
  // Only own keys tagged: the cursor key and MyName, who is meant to read it too; the
  // short form's entry then goes without its leading blank. Nothing tagged: the cursor
  // key alone.
  r.CommandLine = RecipientList();
  if (anyTagged) {
    r.CommandLine.AddKeyId(EntryId(cursor, r.Form), r.Form == RecipientForm::LongIds);
    if (LooksLikeOption(request.MyName))
      r.CommandLine.AddKeyId(EntryId(*firstOwn, r.Form));  // never as an option
    else
      r.CommandLine.AddName(request.MyName);
  } else {
    r.CommandLine.AddKeyId(EntryId(cursor, r.Form));
  }
  return r;
}

std::string TooManyUsersText(KeyNumber taken) {
  return "Too many users tagged. Using only first " + IntToStr(taken);
}

RecipientFile::RecipientFile(const std::string& directory)
    : file_(directory.empty() ? std::string(RecipientListFile)
                              : directory + "/" + RecipientListFile) {}

bool IsStaleRecipientFile(const std::string& path) {
  constexpr off_t MostBytes = 100000 * 68;  // lines of "0x", up to 64 digits, CR LF
  const int fd = OpenRegularFile(path, /*follow_links=*/false);
  if (fd < 0) return false;
  struct stat st {};
  bool stale = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0600 &&
               st.st_nlink == 1 && st.st_size > 0 && st.st_size <= MostBytes &&
               ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  std::string text(stale ? static_cast<size_t>(st.st_size) : 0, '\0');
  size_t done = 0;
  while (stale && done < text.size()) {
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      stale = false;
    else
      done += static_cast<size_t>(n);
  }
  ::close(fd);
  for (size_t at = 0; stale && at < text.size();) {
    const size_t end = text.find("\r\n", at);
    const std::string_view line =
        end == std::string::npos ? std::string_view() : std::string_view(text).substr(at, end - at);
    const size_t digits = line.size() < 2 ? 0 : line.size() - 2;
    stale = (digits == 8 || digits == 40 || digits == 64) && line.substr(0, 2) == "0x" &&
            line.substr(2).find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return stale;
}

bool RecipientFile::Write(const std::vector<std::string>& lines) {
  Remove();
  // Remembered for the clean-up on a signal from the moment it is there.
  std::optional<partial_files::HoldEndSignals> hold(std::in_place);
  error_ = 0;
  const std::string& path = file_.Path();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  error_ = fd < 0 ? errno : 0;
  // Left by a run that could not clean up (killed outright): ours to replace.
  if (error_ == EEXIST && IsStaleRecipientFile(path) && ::unlink(path.c_str()) == 0) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    error_ = fd < 0 ? errno : 0;
  }
  if (fd < 0) return false;
  fd_ = fd;
  // Locked before it holds a line: to another run it never looks left behind.
  (void)::flock(fd, LOCK_EX);
  file_.Made(fd);
  hold.reset();
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (error_ != 0) Remove();
  return error_ == 0;
}

void RecipientFile::Remove() {
  // The descriptor, and the lock with it, is held until the file has been removed. Setting fd_ to
  // -1 lets Write and the destructor call this repeatedly without closing a descriptor twice.
  file_.Remove();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string RecipientFile::FailureText() const {
  // The text is meaningful only after Write has returned false, as error_ is 0 otherwise.
  if (error_ == EEXIST) return "Error: " + Path() + " exists already, remove it first";
  return "Error: cannot write " + Path() + " (" + std::strerror(error_) + ")";
}

}  // namespace wx
