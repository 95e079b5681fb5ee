/*
 * Pins down the title, the command line as text and the argument vector that the builders return
 * for a table of PGP operations. Line and Args come from the same inputs: the text keeps uneven
 * spacing and unescaped quotes, while the vector holds a name or file name as one element. The
 * later tests show why the vector cannot be derived from the text, and how the length of a
 * recipient list is counted.
 */
#include "pgprun/pgp_command.h"

#include <gtest/gtest.h>

#include "support/command_line.h"

namespace wx {
namespace {

using Args = std::vector<std::string>;

// Holds what would upset a quoted line or a shell: double quotes around an option, a command
// substitution, separators, backticks and angle brackets. The table expects it back unchanged, as
// the one argument after -u or -kr.
const std::string Nasty = "Eve \"-kr\" $(rm -rf ~); `x` | & <e@v.e>";

// Each ID brings its own leading space, so the text of this list is " 0x1234ABCD 0x0000FFFF".
RecipientList LongForm() {
  RecipientList r;
  r.AddKeyId("0x1234ABCD");
  r.AddKeyId("0x0000FFFF");
  return r;
}

// The false drops the space before the ID, which is why the line expected below reads -u "Me
// Myself"0xABCD with nothing in between. The vector still has two separate arguments there.
RecipientList ShortOwn(const std::string& my_name) {
  RecipientList r;
  r.AddKeyId("0xABCD", false);
  r.AddName(my_name);
  return r;
}

TEST(PgpCommandTest, EveryOperation) {
  const RecipientList long_form = LongForm();
  const RecipientList short_own = ShortOwn("Me Myself");
  struct Case {
    PgpCommand cmd;
    std::string title, line;
    Args args;
  };
  // The string with a space at each end carries extra options; a lone " " adds no argument.
  // Options are split and lose their quotes: -z"pass word" becomes the one argument -zpass word.
  // Names are not split, so my msg.asc stays whole though the line shows it unquoted. A null
  // recipient list gives -@pgpusers.lst. With an empty user, signing still passes an empty
  // argument after -u, but EditUserIdCommand leaves the argument out.
  const Case cases[] = {
      {SignCommand(" ", "MSG1", "John Doe"),
       "Sign message",
       " -sa  WENDAX.TMP -o MSG1.asc -u \"John Doe\"",
       {"-sa", "WENDAX.TMP", "-o", "MSG1.asc", "-u", "John Doe"}},
      {SignCommand(" +batchmode -z\"pass word\" ", "MSG1", "John"),
       "Sign message",
       " -sa  +batchmode -z\"pass word\" WENDAX.TMP -o MSG1.asc -u \"John\"",
       {"-sa", "+batchmode", "-zpass word", "WENDAX.TMP", "-o", "MSG1.asc", "-u", "John"}},
      {SignCommand(" ", "MSG1", ""),
       "Sign message",
       " -sa  WENDAX.TMP -o MSG1.asc -u \"\"",
       {"-sa", "WENDAX.TMP", "-o", "MSG1.asc", "-u", ""}},
      {SignCommand(" ", "MSG1", " "),
       "Sign message",
       " -sa  WENDAX.TMP -o MSG1.asc -u \" \"",
       {"-sa", "WENDAX.TMP", "-o", "MSG1.asc", "-u", " "}},
      {ClearSignCommand(" ", "my msg", Nasty),
       "ClearSign message",
       " -sat +clearsig=on WENDAX.TMP -o my msg.asc -u \"" + Nasty + "\"",
       {"-sat", "+clearsig=on", "WENDAX.TMP", "-o", "my msg.asc", "-u", Nasty}},
      {EncryptCommand(" ", "M", nullptr),
       "Encrypt",
       " -ea WENDAX.TMP -o M.asc -@pgpusers.lst",
       {"-ea", "WENDAX.TMP", "-o", "M.asc", "-@pgpusers.lst"}},
      {EncryptCommand(" +armorlines=0 ", "M", &long_form),
       "Encrypt",
       " -ea +armorlines=0 WENDAX.TMP -o M.asc  0x1234ABCD 0x0000FFFF",
       {"-ea", "+armorlines=0", "WENDAX.TMP", "-o", "M.asc", "0x1234ABCD", "0x0000FFFF"}},
      {SignAndEncryptCommand(" ", "M", "Me", nullptr),
       "Sign & Encrypt",
       " -sea WENDAX.TMP -o M.asc  -u \"Me\" -@pgpusers.lst ",
       {"-sea", "WENDAX.TMP", "-o", "M.asc", "-u", "Me", "-@pgpusers.lst"}},
      {SignAndEncryptCommand(" ", "M", "Me Myself", &short_own),
       "Sign & Encrypt",
       " -sea WENDAX.TMP -o M.asc  -u \"Me Myself\"0xABCD \"Me Myself\"",
       {"-sea", "WENDAX.TMP", "-o", "M.asc", "-u", "Me Myself", "0xABCD", "Me Myself"}},
      {GroupEncryptCommand(false, " ", "M", &long_form),
       "Encrypt",
       " -ea WENDAX.TMP -o M.asc  0x1234ABCD 0x0000FFFF",
       {"-ea", "WENDAX.TMP", "-o", "M.asc", "0x1234ABCD", "0x0000FFFF"}},
      {GroupEncryptCommand(true, " ", "M", nullptr),
       "Encrypt",
       " -sea WENDAX.TMP -o M.asc -@pgpusers.lst",
       {"-sea", "WENDAX.TMP", "-o", "M.asc", "-@pgpusers.lst"}},
      {CheckSignatureCommand(" ", "M"),
       "Check signature",
       "  WENDAX.TMP -o M.asc",
       {"WENDAX.TMP", "-o", "M.asc"}},
      {DecryptCommand(" -z x ", "M"),
       "Decrypt",
       "  -z x WENDAX.TMP -o M.asc",
       {"-z", "x", "WENDAX.TMP", "-o", "M.asc"}},
      {GrabKeysCommand(" "), "Grab keyblock", " WENDAX.TMP", {"WENDAX.TMP"}},
      {GenerateKeyCommand(" +x "), "Generate key", " +x  -kg ", {"+x", "-kg"}},
      {RemoveKeyCommand(" ", Nasty), "Remove key", "  -kr \"" + Nasty + "\"", {"-kr", Nasty}},
      {RemoveSignatureCommand(" ", "A \"B\" C"),
       "Remove signature",
       "  -krs \"A \"B\" C\"",
       {"-krs", "A \"B\" C"}},
      {CertifyKeyCommand("Bob <b@x>", ""),
       "Certifying key",
       " -ks \"Bob <b@x>\"",
       {"-ks", "Bob <b@x>"}},
      {EditUserIdCommand("Me"), "Edit UserID", " -ke \"Me\"", {"-ke", "Me"}},
      {EditUserIdCommand(""), "Edit UserID", " -ke", {"-ke"}},
      {ViewKeyringCommand(), "View keyring", " -kvm ", {"-kvm"}},
      {CheckKeyringCommand(),
       "Check keyring (may take a while on large keyrings)",
       " -kcm ",
       {"-kcm"}},
      {ViewFingerprintsCommand(), "View Fingerprints", " -kvcm ", {"-kvcm"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cmd.Title, c.title);
    EXPECT_EQ(c.cmd.Line, c.line) << c.title;
    EXPECT_EQ(c.cmd.Args, c.args) << c.line;
  }
}

// What the naive way, splitting the shown line, would do with a user ID from a keyring:
// the builder's vector keeps it whole where splitting would not.
TEST(PgpCommandTest, UserIdsNeverBecomeOptions) {
  // Between the quotes of the line, this ID reads as -kr "x" -kg "y", where -kg would stand as an
  // option of its own.
  const PgpCommand cmd = RemoveKeyCommand(" ", "x\" -kg \"y");
  EXPECT_EQ(cmd.Args, (Args{"-kr", "x\" -kg \"y"}));
  EXPECT_NE(SplitCommandLine(cmd.Line), cmd.Args);
}

// Length counts characters of the text, not entries: a space and ten characters make 11 for each
// ID, so eight IDs give 88 and nine give 99.
TEST(PgpCommandTest, RecipientListLength) {
  RecipientList r;
  for (int i = 0; i < 8; ++i) r.AddKeyId("0x0000000" + std::to_string(i));
  EXPECT_EQ(r.Length(), 88u);
  r.AddKeyId("0x00000009");
  EXPECT_EQ(r.Length(), 99u);
  EXPECT_EQ(r.Args().size(), 9u);
}

}  // namespace
}  // namespace wx
