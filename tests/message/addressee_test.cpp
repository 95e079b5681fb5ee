// The addressee of a message as FidoNet editors write it, and the keys of a key list
// that belong to them: address forms, header tables, whole-word names, and which key the
// pick list opens on and which it tags.
#include "message/addressee.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "message/addressee_keys.h"
#include "message/message_fixture.h"
#include "testutil/temp_dir.h"

namespace wx {
namespace {

using test::Lines;
using testutil::DosText;
using testutil::WriteBytes;

const std::string& A = test::Kludge;

// A point of 0 stands for the node itself, so the default lets a row write a node address with
// three numbers.
FidoAddress Addr(uint32_t zone, uint32_t net, uint32_t node, uint32_t point = 0) {
  return {zone, net, node, point};
}

// The rows go through FindFidoAddresses, which searches running text for addresses. The lines
// after the loop check the strict parser and the way back from an address to text.
TEST(FidoAddress, FormsOfOneAddress) {
  struct Case {
    const char* text;
    // Expected addresses in the order they stand in the text. An empty list means that nothing in
    // the text may be taken for an address, so a row can hold several bad forms at once.
    std::vector<FidoAddress> found;
  } cases[] = {
      {"Joe Sysop <2:999/5>", {Addr(2, 999, 5)}},
      {"Joe Sysop, 2:999/5", {Addr(2, 999, 5)}},
      {"Joe Sysop 2:999/5.3", {Addr(2, 999, 5, 3)}},
      {"Joe Sysop (2:999/5@fidonet)", {Addr(2, 999, 5)}},
      {"joe@p3.f5.n999.z2.fidonet.org", {Addr(2, 999, 5, 3)}},
      {"Joe Sysop <Joe_Sysop@F5.N999.Z2.FidoNet.Org>", {Addr(2, 999, 5)}},
      {"at 2:999/5. Then 1:2/3.4", {Addr(2, 999, 5), Addr(1, 2, 3, 4)}},
      // Not addresses of their own: inside other words, a zone 0, numbers too large,
      // a net/node without its zone, a host that only ends like a gateway's.
      {"v12:999/5 x2:999/5 2:999/5x 0:1/2 2:70000/1 999/5", {}},
      {"joe@f5.n999.z2.fidonet.org.example f5.n999.fidonet.org", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFidoAddresses(c.text), c.found) << c.text;
  // ParseFidoAddress takes the string as one whole address. An "@fidonet" domain is accepted and
  // dropped, but a single trailing blank already gives nullopt, where the search above would skip
  // over surrounding text.
  EXPECT_EQ(ParseFidoAddress("2:240/5.3@fidonet"), Addr(2, 240, 5, 3));
  EXPECT_EQ(ParseFidoAddress("2:240/5 "), std::nullopt);
  // A point of 0 is left out of the text: 2:240/5 comes back without ".0", while point 3 is
  // written as ".3".
  EXPECT_EQ(FidoAddressText(Addr(2, 240, 5)), "2:240/5");
  EXPECT_EQ(FidoAddressText(Addr(2, 240, 5, 3)), "2:240/5.3");
}

// The rows fix the order of the sources. An address on the To: line wins, then INTL, and REPLY
// serves where neither is there. TOPT adds its point only when the INTL node is the one chosen:
// INTL 2:999/5 with TOPT 3 gives 2:999/5.3, but with INTL 2:999/6 and a To: line naming 2:999/5
// the point is dropped. "All" counts as no name, so only the address remains.
TEST(Addressee, FromHeadersAsEditorsWriteThem) {
  struct Case {
    const char* name;
    Lines message;
    // One string checks name and address together: "name <address>" when both are known, otherwise
    // the one that is. A wrong source for either part therefore shows up in the same comparison.
    std::string who;  // AddresseeText, empty when nobody
  } cases[] = {
      {"netmail with INTL, TOPT and FMPT",
       {A + "INTL 2:999/5 2:240/1", A + "TOPT 3", A + "FMPT 7", A + "MSGID: 2:240/1.7 1",
        "To: Joe Sysop, 2:999/5", " ", "Hello"},
       "Joe Sysop <2:999/5.3>"},
      {"netmail, kludges only",
       {A + "FMPT 7", A + "INTL 2:999/5 2:240/1", A + "TOPT 3", "Hi"},
       "2:999/5.3"},
      {"FMPT is the sender's point",
       {A + "INTL 2:999/5 2:240/1", A + "FMPT 7", "To: Joe Sysop", " "},
       "Joe Sysop <2:999/5>"},
      {"TOPT of another node than the address line's",
       {A + "INTL 2:999/6 2:240/1", A + "TOPT 3", "To: Joe Sysop, 2:999/5"},
       "Joe Sysop <2:999/5>"},
      {"the address line beats INTL",
       {A + "INTL 2:999/6 2:240/1", "To: Joe, 2:999/5.1"},
       "Joe <2:999/5.1>"},
      {"echomail reply",
       {A + "AREA:PGP.TALK", A + "MSGID: 2:240/1 5f3a1c11", A + "REPLY: 2:240/5.3 5f3a0f02",
        "To: Joe Sysop", " ", "Hi all"},
       "Joe Sysop <2:240/5.3>"},
      {"reply to all", {A + "REPLY: 2:240/5@fidonet 5f3a0f02", "To: All", " "}, "2:240/5"},
      {"point address without a comma", {"To: Joe Sysop 2:999/5.3", " "}, "Joe Sysop <2:999/5.3>"},
      {"name only", {"To: Joe Sysop", " ", "Hello"}, "Joe Sysop"},
      {"a gateway address",
       {"To: Joe Sysop, joe@p3.f5.n999.z2.fidonet.org"},
       "Joe Sysop <2:999/5.3>"},
      {"blanks around the name", {"To:    Joe Sysop   ,2:999/5", " "}, "Joe Sysop <2:999/5>"},
      {"no header", {"Hello Joe,", "To: Joe Sysop, 2:999/5", "--- GoldED"}, ""},
      {"a REPLY kludge that is no address", {A + "REPLY: abc", "To: All"}, ""},
      {"a kludge whose name only begins alike", {A + "INTLX 2:999/5 2:240/1"}, ""},
      {"the line after the address line is the header's", {"To: Joe", "To: Jim, 1:1/1"}, "Joe"},
      {"an empty message", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AddresseeText(FindAddressee(c.message)), c.who) << c.name;
}

// The file is read up to its header's end; what cannot be read names nobody.
TEST(Addressee, FromTheMessageFile) {
  testutil::TempDir dir;
  const std::string msg = dir.File("MSG.TXT");
  WriteBytes(msg, DosText({A + "INTL 2:999/5 2:240/1", "To: Joe Sysop", " ", "Body"}));
  EXPECT_EQ(AddresseeText(ReadAddressee(msg)), "Joe Sysop <2:999/5>");
  WriteBytes(msg, "\x01INTL 2:999/5 2:240/1\rTo: Joe Sysop\r \r" + std::string(10 << 20, 'x'));
  EXPECT_EQ(AddresseeText(ReadAddressee(msg)), "Joe Sysop <2:999/5>");  // CR lines, 10 MB
  EXPECT_FALSE(ReadAddressee(dir.File("missing")).Found());
  // The directory itself is passed as the message: a path that exists but is no regular file has
  // to give nobody, just as a missing one does.
  EXPECT_FALSE(ReadAddressee(dir.Path()).Found());
  const std::string fifo = dir.File("fifo");
  // No process ever opens this FIFO for writing, so an ordinary blocking open for reading would
  // hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(ReadAddressee(fifo).Found());  // refused, not waited on
}

// The words of the name must stand next to each other and in order. An underscore counts as a
// blank, several blanks count as one, and other words may come before or after. An empty name
// matches nothing; otherwise a message without a name would match every key.
TEST(Addressee, NamesAsWholeWords) {
  struct Case {
    const char* text;
    const char* name;
    bool names;
  } cases[] = {
      {"Joe Sysop <joe@example.org>", "Joe Sysop", true},
      {"JOE SYSOP, 2:999/5", "joe sysop", true},
      {"Joe_Sysop@f5.n999.z2.fidonet.org", "Joe Sysop", true},
      {"Dr. Joe  Sysop (work)", "Joe Sysop", true},
      {"Joey Sysop", "Joe Sysop", false},
      {"Joe Sysops", "Joe Sysop", false},
      {"Sysop Joe", "Joe Sysop", false},
      {"Joe Q. Sysop", "Joe Sysop", false},
      {"J\x94rg M\x81ller", "J\x94rg M\x81ller", true},
      {"J\x94rg M\x81ller", "J\x99rg M\x9Aller", false},  // only A to Z fold
      {"Joe", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesPerson(c.text, c.name), c.names) << c.text;
}

// Keys of a key list as the reader fills it.
struct K {
  std::string userId;
  std::vector<std::string> extra = {};
  bool revoked = false;
  // Time in seconds, with 0 for a key that does not expire; the rows that leave it out count on
  // such a key staying usable at Now.
  uint32_t expires = 0;
  // The same for every key unless a row sets it, so age decides nothing by accident. In "two keys
  // by name" both are equally old and the first one opens.
  uint32_t created = 700000000;
};

// A fixed time keeps the expiry rows independent of the clock. A key expiring at Now - 1 or at Now
// itself is already out, while one expiring at Now + 86400 is still good for a day.
constexpr uint32_t Now = 1800000000;

// Builds a key list from the short rows and asks for the matches at the fixed time Now, so that a
// row needs to name only the fields it is about.
AddresseeKeys Match(const std::vector<K>& keys, const Addressee& who) {
  KeyList list;
  KeyNumber n = 0;
  for (const K& k : keys) {
    auto e = std::make_unique<KeyEntry>();
    e->UserId = k.userId;
    for (const std::string& x : k.extra) {
      e->ExtraUserIds.push_back(x);
      // ExtraCount is kept apart from the vector, so it has to be raised with each push to stay in
      // step with it.
      ++e->ExtraCount;
    }
    e->Revoked = k.revoked;
    e->Expires = k.expires;
    e->Created = k.created;
    // Raising n before the call numbers the keys from 1, which leaves 0 free to mean "no key" in
    // the result. After the loop n is both the last key number and the count passed on.
    list.Put(++n, std::move(e));
  }
  return FindAddresseeKeys(list, n, who, Now);
}

TEST(AddresseeKeys, WhichKeyOpensAndWhichIsTagged) {
  const Addressee joe{"Joe Sysop", Addr(2, 999, 5), {}, {}};
  // The same node as joe but with point 3. A key for 2:999/5 does not match this address, so it
  // can be found by its name only and byAddress stays false.
  const Addressee joePoint{"Joe Sysop", Addr(2, 999, 5, 3), {}, {}};
  const Addressee nameOnly{"Joe Sysop", std::nullopt, {}, {}};
  // Stands first in many rows so that the wanted key is number 2; an answer that merely fell back
  // to the first key would be caught.
  const K alice{"Alice <alice@example.org>"};
  struct Case {
    const char* name;
    std::vector<K> keys;
    Addressee who;
    // best is the key the list opens on, tagged the one marked beforehand, and 0 means none. A tag
    // needs a single match of the best kind: two keys with the address 2:999/5, created at
    // 700000000 and 900000000, open on the newer one, key 3, and tag nothing.
    KeyNumber best, tagged;
    // Tells whether the best key was found by its address; it is false for a match by name and
    // also when nothing was found.
    bool byAddress;
  } cases[] = {
      {"one key by address", {alice, {"Joe Sysop <2:999/5>"}}, joe, 2, 2, true},
      {"one key by its second user ID",
       {alice, {"Joe <joe@example.org>", {"Joe, 2:999/5"}}},
       joe,
       2,
       2,
       true},
      {"gateway form of a point", {alice, {"joe@p3.f5.n999.z2.fidonet.org"}}, joePoint, 2, 2, true},
      {"the boss node is not the point", {alice, {"Joe Sysop <2:999/5>"}}, joePoint, 2, 2, false},
      {"one key by name", {alice, {"Joe Sysop <joe@example.org>"}}, nameOnly, 2, 2, false},
      {"address ranks above name",
       {{"Joe Sysop <joe@example.org>"}, {"J. S. <2:999/5>"}},
       joe,
       2,
       2,
       true},
      {"two keys by address: the newer opens, none is tagged",
       {{"Joe Sysop <2:999/5>", {}, false, 0, 700000000},
        alice,
        {"Joe Sysop 2:999/5", {}, false, 0, 900000000}},
       joe,
       3,
       0,
       true},
      {"two keys by address, one also by name",
       {{"Jim <2:999/5>"}, {"Joe Sysop <2:999/5>"}},
       joe,
       2,
       0,
       true},
      {"two keys by name", {{"Joe Sysop <a@x>"}, {"Joe Sysop <b@x>"}}, nameOnly, 1, 0, false},
      {"an address match holds the tag back from a name match",
       {{"Joe Sysop <a@x>"}, {"Joe Sysop <2:999/5>"}, {"Joe Sysop 2:999/5.3"}},
       joe,
       2,
       2,
       true},
      {"revoked and expired keys never match",
       {{"Joe Sysop <2:999/5>", {}, true},
        {"Joe Sysop <2:999/5>", {}, false, Now - 1},
        {"Joe Sysop <joe@example.org>", {}, false, Now + 86400}},
       joe,
       3,
       3,
       false},
      {"only revoked and expired keys",
       {{"Joe Sysop <2:999/5>", {}, true}, {"Joe Sysop <2:999/5>", {}, false, Now}},
       joe,
       0,
       0,
       false},
      {"no key", {alice, {"Bob <2:999/6>"}}, joe, 0, 0, false},
      {"nobody", {alice, {"Joe Sysop <2:999/5>"}}, Addressee{}, 0, 0, false},
      {"an empty list", {}, joe, 0, 0, false},
  };
  for (const Case& c : cases) {
    const AddresseeKeys got = Match(c.keys, c.who);
    EXPECT_EQ(got.Best, c.best) << c.name;
    EXPECT_EQ(got.Tagged, c.tagged) << c.name;
    EXPECT_EQ(got.ByAddress, c.byAddress) << c.name;
  }
}

// A key whose user IDs are not known to hold (a judgement the key list may carry) takes
// the cursor only when no valid key names the addressee, and is never tagged.
TEST(AddresseeKeys, AKeyNotValidTakesTheCursorButNoTag) {
  // Does the work of Match with a judgement passed in place of the time, so validity can be set
  // for each key by a marker in its user ID.
  const auto judged = [](const std::vector<std::string>& userIds, const Addressee& who) {
    KeyList list;
    KeyNumber n = 0;
    for (const std::string& uid : userIds) {
      auto e = std::make_unique<KeyEntry>();
      e->UserId = uid;
      list.Put(++n, std::move(e));
    }
    return FindAddresseeKeys(list, n, who, [](const KeyEntry& key) {
      // find gives npos when the marker is absent, so a plain user ID yields true and one holding
      // "(not valid)" yields false. The first value is true for every key, which leaves validity
      // as the only difference between them.
      return RecipientUse{true, key.UserId.find("(not valid)") == std::string::npos};
    });
  };
  const Addressee joe{"Joe Sysop", Addr(2, 999, 5), {}, {}};
  AddresseeKeys got = judged({"Alice", "Joe Sysop <2:999/5> (not valid)"}, joe);
  EXPECT_EQ(got.Best, 2u);
  EXPECT_EQ(got.Tagged, 0u);
  got = judged({"Joe Sysop <2:999/5> (not valid)", "Joe Sysop <2:999/5>"}, joe);
  // Both keys carry the address, yet the second is tagged: a key that is not valid does not count
  // as a rival that would hold the tag back.
  EXPECT_EQ(got.Best, 2u);
  EXPECT_EQ(got.Tagged, 2u);
  // The valid key that names the name beats the one naming the address that is not.
  got = judged({"Joe Sysop <2:999/5> (not valid)", "Joe Sysop <joe@x>"}, joe);
  EXPECT_EQ(got.Best, 2u);
  EXPECT_EQ(got.Tagged, 2u);
}

}  // namespace
}  // namespace wx

namespace wx {
namespace {

// The addressee's name is compared decoded: a UTF-8 or KOI8-R name finds a UTF-8 user ID
// (OpenPGP) and, where it has a code page 437 form, a PGP 2.x user ID in code page 437;
// the start screen shows it in its code page 437 form.
TEST(Addressee, TheNameIsDecodedFromTheMessagesCharacterSet) {
  testutil::TempDir dir;
  const std::string msg = dir.File("MSG.TXT");
  // The same name in two encodings: the two letters outside ASCII take two bytes each in UTF-8 and
  // one byte each in code page 437, so comparing raw bytes could never match one form with the
  // other.
  const std::string utf8Jorg = "J\xC3\xB6rg M\xC3\xBCller", cp437Jorg = "J\x94rg M\x81ller";
  const std::string utf8Ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // Иван
  struct Case {
    const char* name;
    std::vector<std::string> message;
    // The character set to assume when the message has no CHRS kludge. Where there is one, it
    // wins: the KOI8-R row is decoded rightly although its default is CP437.
    std::string defaultChrs;
    std::string userId;
    bool found;
    std::string shown;
  } cases[] = {
      {"UTF-8 name, UTF-8 user ID", {A + "CHRS: UTF-8 4", "To: " + utf8Jorg}, "CP437",
       utf8Jorg + " <j@example.org>", true, cp437Jorg},
      {"UTF-8 name, PGP 2.x user ID", {A + "CHRS: UTF-8 4", "To: " + utf8Jorg}, "CP437",
       cp437Jorg + " <2:240/9>", true, cp437Jorg},
      {"code page 437 name, UTF-8 user ID", {"To: " + cp437Jorg}, "CP437",
       utf8Jorg + " <j@example.org>", true, cp437Jorg},
      {"code page 437 name, PGP 2.x user ID (as ever)", {"To: " + cp437Jorg}, "CP437",
       cp437Jorg, true, cp437Jorg},
      {"KOI8-R name, UTF-8 user ID", {A + "CHRS: KOI8-R 2", "To: \xE9\xD7\xC1\xCE"}, "CP437",
       utf8Ivan + " <i@example.ru>", true, "????"},
      {"DEFAULTCHRS decides without a kludge", {"To: \xC8\xE2\xE0\xED"}, "CP1251",
       utf8Ivan + " <i@example.ru>", true, "????"},
      {"the bytes alone do not match another set's letters", {"To: \xC8\xE2\xE0\xED"}, "CP437",
       utf8Ivan + " <i@example.ru>", false, "\xC8\xE2\xE0\xED"},
  };
  for (const Case& c : cases) {
    WriteBytes(msg, DosText(c.message));
    const Addressee who = ReadAddressee(msg, c.defaultChrs);
    EXPECT_EQ(AddresseeText(who), c.shown) << c.name;
    // The key under test is number 2, behind Alice, so a hit must give 2 and a miss 0; a result of
    // 1 would be wrong in either case.
    EXPECT_EQ(Match({{"Alice <alice@example.org>"}, {c.userId}}, who).Best, c.found ? 2u : 0u)
        << c.name;
  }
}

}  // namespace
}  // namespace wx
