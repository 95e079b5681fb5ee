#include "control/addressee_line.h"

namespace wx {

namespace {
constexpr size_t RoomLeftOfMenu = 39;  // the main menu's frame stands in column 40
}  // namespace

std::string AddresseeLine(const Addressee& addressee) {
  if (!addressee.Found()) return {};
  std::string line = "\xFE Addressee: " + AddresseeText(addressee);
  if (line.size() > RoomLeftOfMenu) line.resize(RoomLeftOfMenu);
  return line;
}

void WriteAddresseeLine(Console& con, const std::string& messageFile) {
  const std::string line = AddresseeLine(ReadAddressee(messageFile));
  if (!line.empty()) con.WriteLine(line);
}

}  // namespace wx
