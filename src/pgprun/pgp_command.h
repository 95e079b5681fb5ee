// PGP's argument lines, all in one place. Each is built as an argument vector for a
// direct start (no shell) and, beside it, the line as the user sees it on the
// "Executing:" line. Fixed words and PGPOPTIONS are split on blanks (double quotes
// group); a user ID, MyName, the output name and each recipient are always one whole
// argument, whatever characters they hold: a user ID comes from someone else's key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wx {

struct PgpCommand {
  std::string Title;
  std::vector<std::string> Args;  // without the program itself
  std::string Line;               // the argument line as shown
};

// Recipients on the command line (PGP versions before 2.6.3).
class RecipientList {
 public:
  // A key ID entry such as "0x1234ABCD", shown after a blank unless leading_blank is off.
  void AddKeyId(std::string_view id, bool leadingBlank = true);
  // A user name, shown in double quotes after a blank.
  void AddName(std::string_view name);
  const std::string& Text() const { return text_; }
  size_t Length() const { return text_.size(); }
  const std::vector<std::string>& Args() const { return args_; }
  bool Empty() const { return args_.empty(); }

 private:
  std::string text_;
  std::vector<std::string> args_;
};

// Builds one argument line from its pieces, in order.
class ArgLineBuilder {
 public:
  explicit ArgLineBuilder(std::string title) { cmd_.Title = std::move(title); }
  // Fixed text: shown as is, split on blanks with double quotes grouping.
  ArgLineBuilder& Fixed(std::string_view text);
  // One whole argument shown as is (a file name).
  ArgLineBuilder& Whole(std::string_view value);
  // One whole argument shown between double quotes (a user ID, MyName).
  ArgLineBuilder& Quoted(std::string_view value);
  ArgLineBuilder& Recipients(const RecipientList& list);
  PgpCommand Build() const { return cmd_; }

 private:
  PgpCommand cmd_;
};

// O is the stored PGPOPTIONS value (" " or " options "), B the MessageFile's base name,
// U MyName, I a chosen key's user ID. The recipients go to pgpusers.lst when
// recipients is null.
PgpCommand SignCommand(std::string_view options, std::string_view base, std::string_view myName);
PgpCommand ClearSignCommand(std::string_view options, std::string_view base,
                            std::string_view myName);
PgpCommand EncryptCommand(std::string_view options, std::string_view base,
                          const RecipientList* recipients);
PgpCommand SignAndEncryptCommand(std::string_view options, std::string_view base,
                                 std::string_view myName, const RecipientList* recipients);
PgpCommand GroupEncryptCommand(bool sign, std::string_view options, std::string_view base,
                               const RecipientList* recipients);
PgpCommand CheckSignatureCommand(std::string_view options, std::string_view base);
PgpCommand DecryptCommand(std::string_view options, std::string_view base);
PgpCommand GrabKeysCommand(std::string_view options);
PgpCommand GenerateKeyCommand(std::string_view options);
PgpCommand RemoveKeyCommand(std::string_view options, std::string_view userId);
PgpCommand RemoveSignatureCommand(std::string_view options, std::string_view userId);
// Certify and Edit leave out the -u user ID and MyName when MyName is empty.
PgpCommand CertifyKeyCommand(std::string_view userId, std::string_view myName);
PgpCommand EditUserIdCommand(std::string_view myName);
PgpCommand ViewKeyringCommand();
PgpCommand CheckKeyringCommand();
PgpCommand ViewFingerprintsCommand();

// The WorkFile and the RewriteFile: one spelling, both where it is created and where
// it is handed to PGP.
inline constexpr char WorkFileName[] = "WENDAX.TMP";

// The recipient list file of PGP 2.6.3, in the current directory.
inline constexpr char RecipientListFile[] = "pgpusers.lst";

}  // namespace wx
