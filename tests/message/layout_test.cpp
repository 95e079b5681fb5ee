// Dividing messages into header, body and trailer: what PGP gets (the WorkFile) and
// what the message becomes when PGP's output is merged back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "message/merge_back.h"
#include "message/message_files.h"
#include "message/work_file.h"
#include "support/run_time_error.h"
#include "testutil/temp_dir.h"
#include "message/message_fixture.h"

namespace wx {
namespace {

using testutil::DosText;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;
using test::Lines;

// Cases below joins strings with K while static objects are still being built, so the string
// behind this reference must exist by then. The header's inline definition comes earlier in this
// translation unit, and that gives the order.
const std::string& K = test::Kludge;
// MergeBack puts these lines in place of the body as they are. The ExtractArmor table also relies
// on the first and last lines, which bound the block it must find.
const Lines Signed = {"-----BEGIN PGP SIGNED MESSAGE-----",
                       "",
                       "signed text",
                       "-----BEGIN PGP SIGNATURE-----",
                       "Version: 2.6.2",
                       "",
                       "iQBVAw==",
                       "-----END PGP SIGNATURE-----"};
// The Version line matters to the encrypting cases: the kludge they expect, "ENC: PGP 2.6.3ia",
// takes its number from here.
const Lines Encrypted = {"-----BEGIN PGP MESSAGE-----", "Version: 2.6.3ia", "", "hEwDxyz",
                          "-----END PGP MESSAGE-----"};

// One round trip. ExtractBody must turn message into work, output is then put where PGP would
// leave its file, and MergeBack must turn message and output into rebuilt. The rows are filled by
// position, so a new field has to go at the same place in each row.
struct Case {
  const char* name;
  Lines message;
  // True keeps a "... " or ".!. " line in the body, so that it is signed; false makes that line
  // the start of the trailer.
  bool tagline_in_signature;
  // An empty list means a file of zero bytes, while a list with one empty string means a single CR
  // LF. The table needs both.
  Lines work;          // the WorkFile ExtractBody writes
  Lines output;        // what PGP wrote
  // Together with enc_kludge this decides whether a new ENC kludge is written. Old ENC kludges in
  // the header are dropped whatever the code is, as the signing rows show.
  uint16_t operation;  // the menu's code
  bool enc_kludge;
  Lines rebuilt;  // the message after MergeBack
};

// Joins the parts in the order given and keeps empty lines and duplicates, since a message is
// compared line for line.
Lines Cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The header takes leading kludges, single-star lines, and a "To: " line together with whatever
// line follows it. The body runs from there to the first tear line, tagline (when it is not
// signed) or kludge. In the first row two kludges, "To: Jim" and the empty line are header,
// "Hello" is the body and "--- Ed" opens the trailer, so only "Hello" is replaced. In the row with
// "To: A" followed by an ENC kludge, the first ENC line survives as the follower of "To: " and
// only the second is dropped.
const Case Cases[] = {
    {"two kludges, To: and its follower",
     {K + "MSGID: 2:2/2 1", K + "PID: X", "To: Jim", "", "Hello", "--- Ed", " * Origin: o (2:2/2)"},
     true,
     {"Hello"},
     Signed,
     3,
     true,
     Cat({{K + "MSGID: 2:2/2 1", K + "PID: X", "To: Jim", ""},
          Signed,
          {"--- Ed", " * Origin: o (2:2/2)"}})},
    {"double star is body",
     {"** not header", "text"},
     true,
     {"** not header", "text"},
     Signed,
     3,
     true,
     Signed},
    {"single star and a lone star are header",
     {"*From: x", "*", "text"},
     true,
     {"text"},
     Signed,
     3,
     true,
     Cat({{"*From: x", "*"}, Signed})},
    {"To: directly followed by text keeps that line in the header",
     {"To: Jim", "first text line", "second"},
     true,
     {"second"},
     Signed,
     3,
     true,
     Cat({{"To: Jim", "first text line"}, Signed})},
    {"To: follower is header even when it looks like a tear line",
     {"To: Jim", "--- x", "text"},
     true,
     {"text"},
     Signed,
     3,
     true,
     Cat({{"To: Jim", "--- x"}, Signed})},
    {"tagline signed with YES",
     {"text", "... tag", "--- tear", " * Origin: o"},
     true,
     {"text", "... tag"},
     Signed,
     3,
     true,
     Cat({Signed, {"--- tear", " * Origin: o"}})},
    {"tagline outside with NO",
     {"text", "... tag", "--- tear", " * Origin: o"},
     false,
     {"text"},
     Signed,
     3,
     true,
     Cat({Signed, {"... tag", "--- tear", " * Origin: o"}})},
    {".!. tagline with NO",
     {"text", ".!. tag", "___ tear"},
     false,
     {"text"},
     Signed,
     3,
     true,
     Cat({Signed, {".!. tag", "___ tear"}})},
    {"no trailer", {"a", "b"}, true, {"a", "b"}, Signed, 3, true, Signed},
    {"via kludge in the middle ends the body",
     {"a", K + "Via 2:2/2", "b", "--- t"},
     true,
     {"a"},
     Signed,
     3,
     true,
     Cat({Signed, {K + "Via 2:2/2", "b", "--- t"}})},
    {"empty message gives one empty line", {}, true, {""}, Signed, 3, true, Signed},
    {"header only gives one empty line",
     {K + "MSGID: 1"},
     true,
     {""},
     Signed,
     3,
     true,
     Cat({{K + "MSGID: 1"}, Signed})},
    {"trailer right after the header: empty WorkFile",
     {K + "MSGID: 1", "--- t"},
     true,
     {},
     Signed,
     3,
     true,
     Cat({{K + "MSGID: 1"}, Signed, {"--- t"}})},
    {"short marker lines do not match",
     {"To:", "---", "...", "body"},
     false,
     {"To:", "---", "...", "body"},
     Signed,
     3,
     true,
     Signed},
    {"encrypting drops the old kludge and adds one before the block",
     {K + "MSGID: 1", K + "ENC: PGP 2.3", "To: A", "x", "text", "--- t"},
     true,
     {"text"},
     Encrypted,
     OpEncrypt,
     true,
     Cat({{K + "MSGID: 1", "To: A", "x", K + "ENC: PGP 2.6.3ia"}, Encrypted, {"--- t"}})},
    {"sign & encrypt by hotkey",
     {"text"},
     true,
     {"text"},
     Encrypted,
     HotkeySignAndEncrypt,
     true,
     Cat({{K + "ENC: PGP 2.6.3ia"}, Encrypted})},
    {"encrypt hotkey, item 6",
     {"text"},
     true,
     {"text"},
     Encrypted,
     OpSignAndEncrypt,
     true,
     Cat({{K + "ENC: PGP 2.6.3ia"}, Encrypted})},
    {"signing drops an old kludge and adds none",
     {K + "ENC: PGP", K + "ENC: PGPxyz", "text"},
     true,
     {"text"},
     Signed,
     3,
     true,
     Signed},
    {"ENCKLUDGE OFF: none added, old ones dropped",
     {K + "ENC: PGP 2.6", "text"},
     true,
     {"text"},
     Encrypted,
     HotkeyEncrypt,
     false,
     Encrypted},
    {"no Version line: bare kludge",
     {"text"},
     true,
     {"text"},
     {"-----BEGIN PGP MESSAGE-----", "Version:", "Version:x", "hE"},
     OpEncrypt,
     true,
     {K + "ENC: PGP", "-----BEGIN PGP MESSAGE-----", "Version:", "Version:x", "hE"}},
    {"the line after To: stays even when it is an encryption kludge",
     {"To: A", K + "ENC: PGP", K + "ENC: PGP 2.6", "text"},
     true,
     {"text"},
     Signed,
     3,
     true,
     Cat({{"To: A", K + "ENC: PGP"}, Signed})},
    {"a kludge that merely looks like ENC stays",
     {K + "ENC: GPG", K + "ENC:PGP", "text"},
     true,
     {"text"},
     Signed,
     3,
     true,
     Cat({{K + "ENC: GPG", K + "ENC:PGP"}, Signed})},
};

// Every case twice: with the place of the body ExtractBody found (the merge steps over
// the old body) and without it (the merge reads the body through).
TEST(MessageLayoutTest, ExtractBodyAndMergeBack) {
  for (const Case& c : Cases)
    for (const bool remembered : {false, true}) {
      // The WorkFile and the file the merge writes are both called WENDAX.TMP. Separate
      // directories keep them apart, so the last check below speaks of the merge's file alone.
      TempDir cwd, msgdir;
      const std::string message = msgdir.File("MSG00001.TXT");
      const std::string work = WorkFilePath(cwd.Path());
      const std::string output = PgpOutputFilePath(cwd.Path(), message);
      WriteBytes(message, DosText(c.message));
      const MessageLayout layout(c.tagline_in_signature);

      // The span has to be taken before MergeBack replaces the message, because it describes the
      // text as it was read here.
      const BodySpan body = ExtractBody(message, work, layout);
      EXPECT_EQ(ReadBytes(work), DosText(c.work)) << c.name;

      // The name comes from the message: MSG00001.TXT gives MSG00001.asc in the current directory.
      WriteBytes(output, DosText(c.output));
      const MessageResult r = MergeBack(message, output, c.operation, layout, c.enc_kludge,
                                        remembered ? &body : nullptr);
      EXPECT_TRUE(r.Ok()) << c.name << ": " << r.Box;
      // Both passes must give the same bytes; the remembered place may save reading but may not
      // change the result.
      EXPECT_EQ(ReadBytes(message), DosText(c.rebuilt)) << c.name << " " << remembered;
      // A merge that succeeds uses up PGP's output file and leaves no temporary file beside the
      // message.
      EXPECT_FALSE(testutil::Exists(output)) << c.name;
      EXPECT_FALSE(testutil::Exists(msgdir.File("WENDAX.TMP"))) << c.name;
    }
}

// The place of the body counts only for the message as it was read: a message changed
// since, or a place that does not fit the text, is read through, and the trailer is
// always the one the message holds now.
TEST(MessageLayoutTest, TheOldBodyIsSteppedOverOnlyWhereItStillLies) {
  // In bytes: "To: A" takes 7 with its CR LF and "B" takes 3, so the body starts at 10. "body"
  // takes 6, so the trailer starts at 16. The changes below are built around these numbers.
  const std::string original = DosText({"To: A", "B", "body", "--- t", " * Origin: o"});
  struct Change {
    const char* name;
    std::string now;                      // the message when PGP's output is merged
    // Null where the place itself is left alone and only the message may have changed; it is
    // tested before it is called.
    std::function<void(BodySpan&)> bend;  // a place that no longer fits the message
    std::string rebuilt;
  };
  // In the same-size row "b" and a bare kludge take 3 bytes each, 6 as "body" did, so the length
  // alone cannot show that the trailer now starts at 13. The bent places move the trailer from 16
  // to 17, inside "--- t"; to 15, between CR and LF; and to 23, which is a proper line start but
  // already the Origin line, so trusting it would lose the tear line.
  const Change changes[] = {
      {"unchanged", original, nullptr, DosText({"To: A", "B", "o", "--- t", " * Origin: o"})},
      {"a body line more", DosText({"To: A", "B", "body", "--- x", "--- t", " * Origin: o"}),
       nullptr, DosText({"To: A", "B", "o", "--- x", "--- t", " * Origin: o"})},
      {"the same size, the trailer a line earlier",
       DosText({"To: A", "B", "b", K, "--- t", " * Origin: o"}), nullptr,
       DosText({"To: A", "B", "o", K, "--- t", " * Origin: o"})},
      {"a place inside a line", original, [](BodySpan& b) { b.Trailer += 1; },
       DosText({"To: A", "B", "o", "--- t", " * Origin: o"})},
      {"a place after a CR of a CR LF", original, [](BodySpan& b) { b.Trailer -= 1; },
       DosText({"To: A", "B", "o", "--- t", " * Origin: o"})},
      {"a place past the trailer", original, [](BodySpan& b) { b.Trailer += 7; },
       DosText({"To: A", "B", "o", "--- t", " * Origin: o"})},
      {"another layout", original, [](BodySpan& b) { b.TaglineInSignature = false; },
       DosText({"To: A", "B", "o", "--- t", " * Origin: o"})},
  };
  for (const Change& c : changes) {
    TempDir dir;
    const std::string message = dir.File("m.txt");
    WriteBytes(message, original);
    const MessageLayout layout(true);
    // Taken from the original text in each row, so that what follows makes either the message or
    // the span out of date.
    BodySpan body = ExtractBody(message, dir.File("WENDAX.TMP"), layout);
    if (c.now != original) {
      // Written after the extraction: the span still describes the old bytes while the message
      // holds the new ones.
      WriteBytes(message, c.now);
      // Later, as any change is (the clock may not have moved on since it was written).
      const timespec later[2] = {{body.Message.ModifiedS + 5, 0},
                                 {body.Message.ModifiedS + 5, 0}};
      // The first entry is the access time and the second the modification time. Without the five
      // seconds the same-size row could carry the very time that ExtractBody noted.
      ASSERT_EQ(::utimensat(AT_FDCWD, message.c_str(), later, 0), 0);
    }
    // Only the caller's copy of the place is bent here; the message on the disk stays as it was
    // extracted.
    if (c.bend) c.bend(body);
    WriteBytes(dir.File("m.asc"), DosText({"o"}));
    // A place that does not fit is no error: the merge must still succeed and give what reading
    // the message through would give.
    ASSERT_TRUE(MergeBack(message, dir.File("m.asc"), 3, layout, true, &body).Ok()) << c.name;
    EXPECT_EQ(ReadBytes(message), c.rebuilt) << c.name;
  }
}

// The long lines stand in header, body and trailer alike, so a line cut or split at a buffer's
// edge shows up wherever it happens.
TEST(MessageLayoutTest, LongLinesReachPgpWholeAndComeBackWhole) {
  TempDir dir;
  const std::string message = dir.File("m.txt");
  const std::string long_line(300, 'L');
  // 3 << 20 is 3,145,728 bytes without a line end.
  const std::string huge(3 << 20, 'H');  // longer than any read buffer
  WriteBytes(message, DosText({K + "SEEN" + long_line, long_line, huge, "--- " + long_line}));
  const MessageLayout layout(true);
  ExtractBody(message, dir.File("WENDAX.TMP"), layout);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, megabytes long, when
  // they differ.
  EXPECT_TRUE(ReadBytes(dir.File("WENDAX.TMP")) == DosText({long_line, huge}));
  // PGP's output has its own huge line, one byte longer than the one in the body, so a merge that
  // kept the old line would be noticed.
  WriteBytes(dir.File("m.asc"), DosText({"out", huge + "o"}));
  ASSERT_TRUE(MergeBack(message, dir.File("m.asc"), 3, layout, true).Ok());
  EXPECT_TRUE(ReadBytes(message) ==
              DosText({K + "SEEN" + long_line, "out", huge + "o", "--- " + long_line}));
}

// The WorkFile gets CR LF line ends whatever the message uses, and the rebuilt message goes back
// to the message's own line ends, whatever PGP used in its output.
TEST(MessageLayoutTest, LineEndsAndCtrlZ) {
  struct Case {
    const char* name;
    std::string message;
    std::string output;  // PGP's, as PGP ends its lines
    std::string work;
    std::string rebuilt;
  };
  // In the first row the closing Ctrl-Z is not text: it reaches neither the WorkFile nor the
  // rebuilt message, and "o2", which had no line end, gets the message's LF. A message without any
  // line end comes back with CR LF. The literals around "dy" are split because d is a hex digit,
  // so "\x1Ady" in one piece would be read as a longer escape.
  const Case cases[] = {
      {"LF only, Ctrl-Z as the last byte", "To: A\nB\nbody\n--- t\n\x1A", "o1\no2", "body\r\n",
       "To: A\nB\no1\no2\n--- t\n"},
      {"Ctrl-Z inside the body is text",
       "To: A\r\nB\r\nbo\x1A"
       "dy\r\nmore\r\n--- t\r\n * Origin: o\r\n",
       "o\n",
       "bo\x1A"
       "dy\r\nmore\r\n",
       "To: A\r\nB\r\no\r\n--- t\r\n * Origin: o\r\n"},
      {"CR only (FidoNet)", "\x01MSGID: 1\rHello\rWorld\r--- t\r * Origin: o\r", "s1\r\ns2\r\n",
       "Hello\r\nWorld\r\n", "\x01MSGID: 1\rs1\rs2\r--- t\r * Origin: o\r"},
      {"no line end at all", "body", "o\n", "body\r\n", "o\r\n"},
  };
  for (const Case& c : cases)
    for (const bool remembered : {false, true}) {
      // A new directory for each pass, since the merge has already replaced the message of the
      // pass before.
      TempDir dir;
      const std::string message = dir.File("m.txt");
      WriteBytes(message, c.message);
      const MessageLayout layout(true);
      const BodySpan body = ExtractBody(message, dir.File("WENDAX.TMP"), layout);
      EXPECT_EQ(ReadBytes(dir.File("WENDAX.TMP")), c.work) << c.name;
      WriteBytes(dir.File("m.asc"), c.output);
      ASSERT_TRUE(
          MergeBack(message, dir.File("m.asc"), 3, layout, true, remembered ? &body : nullptr).Ok())
          << c.name;
      EXPECT_EQ(ReadBytes(message), c.rebuilt) << c.name << " " << remembered;
    }
}

// A 10 MB netmail of 200,000 CR-only lines comes through a rewrite line for line.
TEST(MessageLayoutTest, TenMegabytesOfCrOnlyLines) {
  TempDir dir;
  const std::string message = dir.File("m.txt");
  // All three lines are header: the kludge, "To: A", and "B" as the line that follows it.
  std::string text = K + "MSGID: 1\rTo: A\rB\r";
  // The same lines twice, first with the message's CR and then with the CR LF that the WorkFile
  // must have.
  std::string body, crlf_body;
  for (int i = 0; i < 200000; ++i) {
    const std::string line = "line " + std::to_string(i) + " of a long netmail, padded to 50";
    body += line + "\r";
    crlf_body += line + "\r\n";
  }
  text += body + "--- t\r * Origin: o\r";
  const MessageLayout layout(true);
  for (const bool remembered : {false, true}) {
    // Written again for each pass so that both start from the same bytes.
    WriteBytes(message, text);
    const BodySpan body = ExtractBody(message, dir.File("WENDAX.TMP"), layout);
    EXPECT_TRUE(ReadBytes(dir.File("WENDAX.TMP")) == crlf_body);
    // The WorkFile itself serves as PGP's output. The body is thus replaced by its own lines, and
    // the rebuilt message has to equal the text it started from, with CR LF turned back into CR.
    std::filesystem::rename(dir.File("WENDAX.TMP"), dir.File("m.asc"));
    ASSERT_TRUE(
        MergeBack(message, dir.File("m.asc"), 3, layout, true, remembered ? &body : nullptr).Ok());
    EXPECT_TRUE(ReadBytes(message) == text) << remembered;
  }
}

// ExtractArmor copies the block from its begin line through its end line. The begin line must
// match as a whole line, so a quote mark, a leading blank or a trailing blank hides the block.
TEST(ExtractArmorTest, Table) {
  struct ArmorCase {
    const char* name;
    Lines message;
    // What ExtractArmor returns: 0 when it copied a block, 1 when it found none.
    int16_t not_found;
    Lines work;
  };
  // A block without an end line runs to the end of the file, but a begin line with nothing after
  // it counts as no block. For a signed message the begin line of the signature does not stop the
  // copying; the end line of either kind does.
  const ArmorCase cases[] = {
      {"signed block among kludges and trailer",
       Cat({{K + "MSGID: 1", "Hi"}, Signed, {"--- t", " * Origin: o"}}), 0, Signed},
      {"encrypted block", Cat({{"x"}, Encrypted, {"y"}}), 0, Encrypted},
      {"either end line ends either block",
       {"-----BEGIN PGP MESSAGE-----", "a", "-----END PGP SIGNATURE-----", "b"},
       0,
       {"-----BEGIN PGP MESSAGE-----", "a", "-----END PGP SIGNATURE-----"}},
      {"no end line: to the end of the file",
       {"-----BEGIN PGP MESSAGE-----", "a", "b"},
       0,
       {"-----BEGIN PGP MESSAGE-----", "a", "b"}},
      {"quoted block", {"> -----BEGIN PGP SIGNED MESSAGE-----", "> text"}, 1, {}},
      {"indented begin line", {" -----BEGIN PGP MESSAGE-----", "x"}, 1, {}},
      {"trailing blank", {"-----BEGIN PGP MESSAGE----- ", "x"}, 1, {}},
      {"begin line is the last line", {"a", "-----BEGIN PGP MESSAGE-----"}, 1, {}},
      {"no block", {"plain"}, 1, {}},
      {"empty file", {}, 1, {}},
  };
  // Whatever the message's line ends (and with none after its last line), the WorkFile's
  // lines end with CR LF.
  for (const ArmorCase& c : cases) {
    // Ten messages with three line ends, each with and without a last line end, make sixty runs.
    for (const std::string end : {"\r\n", "\n", "\r"}) {
      for (const bool lastEnded : {true, false}) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (const std::string& l : c.message) text += l + end;
        // Removes one line end, two bytes for CR LF and one otherwise. The empty message has none
        // to remove, and without the test for it the size would wrap below zero.
        if (!lastEnded && !text.empty()) text.resize(text.size() - end.size());
        TempDir dir;
        WriteBytes(dir.File("m"), text);
        // Old content has to be replaced even when no block is found: those rows expect a WorkFile
        // of zero bytes, not "old work file".
        WriteBytes(dir.File("WENDAX.TMP"), "old work file");
        EXPECT_EQ(ExtractArmor(dir.File("m"), dir.File("WENDAX.TMP")), c.not_found);
        EXPECT_EQ(ReadBytes(dir.File("WENDAX.TMP")), DosText(c.work));
      }
    }
  }
}

// ExtractArmor shows the unreadable message and ExtractBody the shared name; both end in an
// exception, not in a return code.
TEST(ExtractArmorTest, UnreadableMessageIsFatalAndTheMessageIsNeverTheWorkFile) {
  TempDir dir;
  EXPECT_THROW(ExtractArmor(dir.File("none"), dir.File("WENDAX.TMP")), RunTimeError);
  // A message that is itself called WENDAX.TMP in the current directory stays intact.
  WriteBytes(dir.File("WENDAX.TMP"), "text\r\n");
  EXPECT_THROW(ExtractBody(dir.File("WENDAX.TMP"), dir.File("WENDAX.TMP"), MessageLayout(true)),
               RunTimeError);
  // The bytes are unchanged only if the refusal comes before the WorkFile is opened for writing,
  // since emptying it would empty the message.
  EXPECT_EQ(ReadBytes(dir.File("WENDAX.TMP")), "text\r\n");
}

TEST(MessageFilesTest, Names) {
  // The directory and the last extension are dropped, then ".asc" is added under the current
  // directory.
  EXPECT_EQ(PgpOutputFilePath("/cur", "/m/dir/MSG00001.TXT"), "/cur/MSG00001.asc");
  // Only what follows the last dot is the extension, so "a.b" stays.
  EXPECT_EQ(PgpOutputFileName("/m/a.b.c"), "a.b.asc");
  EXPECT_EQ(PgpOutputFileName("/m/noext"), "noext.asc");
  // A dot in a directory name is not taken for the start of an extension.
  EXPECT_EQ(PgpOutputFileName("/m.d/noext"), "noext.asc");
  // This one lies beside the message and not in the current directory, though its file name is the
  // same as the WorkFile's.
  EXPECT_EQ(RewriteFilePath("/m/dir/MSG00001.TXT"), "/m/dir/WENDAX.TMP");
  EXPECT_EQ(WorkFilePath("/cur"), "/cur/WENDAX.TMP");
}

}  // namespace
}  // namespace wx
