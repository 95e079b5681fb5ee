/*
 * Puts together the title, argument vector and shown line for each PGP operation. Each command
 * function feeds its pieces in order to an ArgLineBuilder, which adds every piece to Line and Args
 * side by side, and Build hands out a copy of the result. Line takes the pieces exactly as given,
 * so they must bring their own separating blanks, while Args depends on which method added the
 * piece. FilePart and Encrypting hold the sequences that several operations share.
 */
#include "pgprun/pgp_command.h"

#include "support/command_line.h"

namespace wx {

// The blank matters to the shown text alone; the argument is the bare ID either way.
void RecipientList::AddKeyId(std::string_view id, bool leadingBlank) {
  if (leadingBlank) text_ += ' ';
  text_ += id;
  args_.emplace_back(id);
}

// The quotes are for display. Ann Lee is shown as "Ann Lee" but passed without quotes as one
// argument, since no shell is there to strip them.
void RecipientList::AddName(std::string_view name) {
  text_ += " \"";
  text_ += name;
  text_ += '"';
  args_.emplace_back(name);
}

// " -u " is shown with both blanks but adds the single argument -u; a text of blanks only changes
// just the line.
ArgLineBuilder& ArgLineBuilder::Fixed(std::string_view text) {
  cmd_.Line += text;
  for (std::string& a : SplitCommandLine(text)) cmd_.Args.push_back(std::move(a));
  return *this;
}

// Not split, so an output name with a blank in it remains one argument.
ArgLineBuilder& ArgLineBuilder::Whole(std::string_view value) {
  cmd_.Line += value;
  cmd_.Args.emplace_back(value);
  return *this;
}

ArgLineBuilder& ArgLineBuilder::Quoted(std::string_view value) {
  cmd_.Line += '"';
  cmd_.Line += value;
  cmd_.Line += '"';
  cmd_.Args.emplace_back(value);
  return *this;
}

// No separator is added here: the list's text normally begins with its own blank.
ArgLineBuilder& ArgLineBuilder::Recipients(const RecipientList& list) {
  cmd_.Line += list.Text();
  cmd_.Args.insert(cmd_.Args.end(), list.Args().begin(), list.Args().end());
  return *this;
}

namespace {

const std::string Work = WorkFileName;

// The common part "O WENDAX.TMP -o B.asc" after the operation's options.
ArgLineBuilder& FilePart(ArgLineBuilder& b, std::string_view options, std::string_view base) {
  // With options " " and base "MSG" this adds " WENDAX.TMP -o MSG.asc" to the line and WENDAX.TMP,
  // -o and MSG.asc to the arguments. Options need a blank at the end, or the shown line runs them
  // into the work file's name.
  return b.Fixed(options).Fixed(Work + " -o ").Whole(std::string(base) + ".asc");
}

PgpCommand Encrypting(std::string title, std::string_view flags, std::string_view options,
                      std::string_view base, const RecipientList* recipients) {
  ArgLineBuilder b(std::move(title));
  FilePart(b.Fixed(flags), options, base);
  // Null recipients make PGP read pgpusers.lst, so that file must exist before the command is run.
  if (recipients)
    b.Fixed(" ").Recipients(*recipients);
  else
    b.Fixed(std::string(" -@") + RecipientListFile);
  return b.Build();
}

}  // namespace

PgpCommand SignCommand(std::string_view options, std::string_view base, std::string_view myName) {
  ArgLineBuilder b("Sign message");
  FilePart(b.Fixed(" -sa "), options, base).Fixed(" -u ").Quoted(myName);
  return b.Build();
}

PgpCommand ClearSignCommand(std::string_view options, std::string_view base,
                            std::string_view myName) {
  ArgLineBuilder b("ClearSign message");
  // The flags end without a blank here; the one that options begins with separates them on the
  // shown line.
  FilePart(b.Fixed(" -sat +clearsig=on"), options, base).Fixed(" -u ").Quoted(myName);
  return b.Build();
}

PgpCommand EncryptCommand(std::string_view options, std::string_view base,
                          const RecipientList* recipients) {
  return Encrypting("Encrypt", " -ea", options, base, recipients);
}

PgpCommand SignAndEncryptCommand(std::string_view options, std::string_view base,
                                 std::string_view myName, const RecipientList* recipients) {
  ArgLineBuilder b("Sign & Encrypt");
  // The signer's -u and name come before the recipients, which is why this does not go through
  // Encrypting.
  FilePart(b.Fixed(" -sea"), options, base).Fixed("  -u ").Quoted(myName);
  if (recipients)
    b.Recipients(*recipients);
  else
    b.Fixed(std::string(" -@") + RecipientListFile + " ");
  return b.Build();
}

PgpCommand GroupEncryptCommand(bool sign, std::string_view options, std::string_view base,
                               const RecipientList* recipients) {
  return Encrypting("Encrypt", sign ? " -sea" : " -ea", options, base, recipients);
}

PgpCommand CheckSignatureCommand(std::string_view options, std::string_view base) {
  ArgLineBuilder b("Check signature");
  FilePart(b.Fixed(" "), options, base);
  return b.Build();
}

// The arguments are the same as for CheckSignatureCommand; only the title differs.
PgpCommand DecryptCommand(std::string_view options, std::string_view base) {
  ArgLineBuilder b("Decrypt");
  FilePart(b.Fixed(" "), options, base);
  return b.Build();
}

PgpCommand GrabKeysCommand(std::string_view options) {
  return ArgLineBuilder("Grab keyblock").Fixed(options).Fixed(Work).Build();
}

PgpCommand GenerateKeyCommand(std::string_view options) {
  return ArgLineBuilder("Generate key").Fixed(options).Fixed(" -kg ").Build();
}

PgpCommand RemoveKeyCommand(std::string_view options, std::string_view userId) {
  return ArgLineBuilder("Remove key").Fixed(options).Fixed(" -kr ").Quoted(userId).Build();
}

PgpCommand RemoveSignatureCommand(std::string_view options, std::string_view userId) {
  return ArgLineBuilder("Remove signature").Fixed(options).Fixed(" -krs ").Quoted(userId).Build();
}

PgpCommand CertifyKeyCommand(std::string_view userId, std::string_view myName) {
  ArgLineBuilder b("Certifying key");
  b.Fixed(" -ks ").Quoted(userId);
  // Quoted would add an empty argument for an empty name, and -u would take that as its user.
  if (!myName.empty()) b.Fixed(" -u ").Quoted(myName);
  return b.Build();
}

PgpCommand EditUserIdCommand(std::string_view myName) {
  ArgLineBuilder b("Edit UserID");
  // As above, an empty name must not reach Quoted, so -ke then stands alone.
  if (myName.empty()) return b.Fixed(" -ke").Build();
  return b.Fixed(" -ke ").Quoted(myName).Build();
}

PgpCommand ViewKeyringCommand() {
  return ArgLineBuilder("View keyring").Fixed(" -kvm ").Build();
}

PgpCommand CheckKeyringCommand() {
  return ArgLineBuilder("Check keyring (may take a while on large keyrings)")
      .Fixed(" -kcm ")
      .Build();
}

PgpCommand ViewFingerprintsCommand() {
  return ArgLineBuilder("View Fingerprints").Fixed(" -kvcm ").Build();
}

}  // namespace wx
