// Runs GnuPG 2 (`gpg`) on the user's own GnuPG home: LC_ALL=C, no options file, the
// keybox named in config.txt, machine-readable status on one pipe and answers (the pass
// phrase among them, by loopback) on another, so that neither pinentry nor gpg itself
// ever takes the terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "child_runner.h"
#include "openpgp/byte_file.h"
#include "openpgp/keybox.h"

namespace wx::pgp {

class Gnupg2 {
 public:
  // home is the directory of keybox; gpg's agent for that home keeps its cache between
  // runs.
  Gnupg2(std::string home, std::string keybox, int verbose);

  const std::string& Home() const { return home_; }
  const std::string& Keybox() const { return keybox_; }

  // Runs gpg with args. converse sees every status line and answers gpg's GET_LINE,
  // GET_BOOL and GET_HIDDEN questions; nullopt ends the conversation (gpg gives up).
  // Without converse every question is refused. A gpg that says nothing for a long time
  // while not waiting for us, or a Ctrl-C, ends the run: gpg is killed and PgpFailure
  // thrown.
  // finish: a Ctrl-C lets gpg finish (ChildRun::FinishOnInterrupt).
  GpgResult Run(std::vector<std::string> args, const Converser& converse = nullptr,
                bool batch = true, bool finish = false);
  // Options every later run gets as well (a check in the background keeps gpg from
  // rebuilding the trustdb).
  void PassAlways(const std::vector<std::string>& args) {
    always_.insert(always_.end(), args.begin(), args.end());
  }

 private:
  std::string home_;
  std::string keybox_;
  int verbose_;
  std::vector<std::string> always_;
  bool loopback_ = true;  // false once gpg-agent has refused --pinentry-mode loopback
};

// True when path is a regular file that starts with a GnuPG 2 keybox header blob.
bool IsKeybox(const std::string& path);

// The offset of the first blob whose length does not fit the file, or nullopt when the
// keybox is whole. gpg passes over such a blob and the keys after it without a word.
std::optional<size_t> KeyboxDamage(const std::string& path);
// The same, keeping the open keybox and its keyblocks in read for a later look at them
// (the same file, also when gpg has since put a new keybox in its place).
struct KeyboxRead {
  ByteReader File;
  KeyboxScan Scan;
};
std::optional<size_t> KeyboxDamage(const std::string& path, KeyboxRead& read);

// The GnuPG error code of a FAILURE or ERROR status line's last word (0 when none).
int StatusErrorCode(const GpgResult& r);

}  // namespace wx::pgp
