#include "pgprun/recipients.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/strings.h"

namespace wx {

RecipientForm RecipientFormFor(std::string_view pgpVersion, bool eightDigits) {
  if (pgpVersion.substr(0, 5) == "2.6.3") return RecipientForm::ListFile;
  if (pgpVersion == "2.3" && !eightDigits) return RecipientForm::ShortIds;
  return RecipientForm::LongIds;
}

bool IsOwnKey(const KeyEntry& key, std::string_view myName) {
  return !myName.empty() && key.UserId.find(myName) != std::string::npos;
}

namespace {

std::string EntryId(const KeyEntry& key, RecipientForm form) {
  if (form == RecipientForm::ShortIds)
    return "0x" + HexWord(static_cast<uint16_t>(key.KeyId & 0xFFFF));
  return "0x" + HexLong(key.KeyId);
}

}  // namespace

Recipients BuildRecipients(const KeyList& list, const KeyTags& tags, KeyNumber count,
                           const RecipientRequest& request) {
  Recipients r;
  r.form = request.form;
  bool anyTagged = false;
  bool allOwn = true;  // also when nothing is tagged
  KeyNumber taken = 0;
  for (KeyNumber n = 1; n <= count; ++n) {
    if (!tags.IsTagged(n) || !list.IsOccupied(n)) continue;
    const KeyEntry& key = list[n];
    anyTagged = true;
    if (!IsOwnKey(key, request.myName)) allOwn = false;
    if (r.UsesListFile()) {
      r.fileLines.push_back(EntryId(key, r.form));
      continue;
    }
    r.commandLine.AddKeyId(EntryId(key, r.form));
    ++taken;
    if (r.commandLine.Length() >= kRecipientLimit) {
      r.limitStoppedAt = taken;
      break;
    }
  }
  const bool haveCursor = request.cursorKey != 0 && list.IsOccupied(request.cursorKey);
  if (!haveCursor || !allOwn) return r;
  const KeyEntry& cursor = list[request.cursorKey];
  if (r.UsesListFile()) {
    r.fileLines.push_back(EntryId(cursor, r.form));
    return r;
  }
  // Only own keys tagged: the cursor key and MyName, who is meant to read it too; the
  // short form's entry then goes without its leading blank. Nothing tagged: the cursor
  // key alone.
  r.commandLine = RecipientList();
  if (anyTagged) {
    r.commandLine.AddKeyId(EntryId(cursor, r.form), r.form == RecipientForm::LongIds);
    r.commandLine.AddName(request.myName);
  } else {
    r.commandLine.AddKeyId(EntryId(cursor, r.form));
  }
  return r;
}

std::string TooManyUsersText(KeyNumber taken) {
  return "Too many users tagged. Using only first " + IntToStr(taken);
}

RecipientFile::RecipientFile(const std::string& directory)
    : path_(directory.empty() ? std::string(kRecipientListFile)
                              : directory + "/" + kRecipientListFile) {}

RecipientFile::~RecipientFile() {
  Remove();
}

bool RecipientFile::Write(const std::vector<std::string>& lines) {
  Remove();
  error_ = 0;
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  made_ = true;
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
  if (::close(fd) != 0 && error_ == 0) error_ = errno;
  if (error_ != 0) Remove();
  return error_ == 0;
}

void RecipientFile::Remove() {
  if (made_) ::unlink(path_.c_str());
  made_ = false;
}

std::string RecipientFile::FailureText() const {
  if (error_ == EEXIST) return "Error: " + path_ + " exists already, remove it first";
  return "Error: cannot write " + path_ + " (" + std::strerror(error_) + ")";
}

}  // namespace wx
