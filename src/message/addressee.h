// The addressee of a message, read from its header as FidoNet editors write it: the
// address line ("To: Joe Sysop", "To: Joe Sysop, 2:999/5", "To: Joe Sysop 2:999/5.3"),
// the netmail kludges INTL (its destination), TOPT (the destination's point) and FMPT
// (the origin's), and in a reply the REPLY kludge (the address of the message replied
// to, whose writer the reply goes to).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "message/fido_address.h"
#include "platform/text_codec.h"

namespace wx {

struct Addressee {
  std::string Name;                    // empty when the header names nobody
  std::optional<FidoAddress> Address;  // none when the header gives no address
  // The name decoded from the message's character set, in the forms user IDs hold it:
  // UTF-8 (OpenPGP) and, where it has one, code page 437 (PGP 2.x). Empty: Name as it is.
  std::vector<std::string> NameForms;
  std::string ShownName;  // the same in code page 437 ("?" where it has no form); "": Name

  bool Found() const { return !Name.empty() || Address.has_value(); }
};

// From the header lines of a message, in order (the lines after the header are not
// looked at). The address of the address line comes first; without one, the INTL
// destination with the TOPT point; without either, the REPLY address. "All", the
// addressee of an echomail to everyone, names nobody.
Addressee FindAddressee(const std::vector<std::string>& lines);

// Fills NameForms and ShownName from Name, written in `codec`.
void DecodeAddresseeName(Addressee& addressee, const TextCodec& codec);

// The same from the message file, its name decoded from the character set its CHRS kludge
// names (else defaultChrs); nothing is found in a file that cannot be read.
Addressee ReadAddressee(const std::string& messageFile, const std::string& defaultChrs = "CP437");

// "Joe Sysop <2:999/5>", "Joe Sysop", "2:999/5".
std::string AddresseeText(const Addressee& addressee);

}  // namespace wx
