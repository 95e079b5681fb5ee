// FidoNet addresses, zone:net/node.point, as messages and user IDs write them: the
// 3D and 4D forms ("2:240/5", "2:240/5.3"), with or without a domain ("2:240/5@fidonet"),
// and the Internet form of the FidoNet gateways ("joe@p3.f5.n240.z2.fidonet.org").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wx {

struct FidoAddress {
  uint32_t Zone = 0, Net = 0, Node = 0;
  uint32_t Point = 0;  // 0: the node itself

  bool operator==(const FidoAddress&) const = default;
};

// The whole of text as zone:net/node[.point][@domain]; nothing for anything else.
std::optional<FidoAddress> ParseFidoAddress(std::string_view text);

// "2:240/5", "2:240/5.3".
std::string FidoAddressText(const FidoAddress& address);

// Every address that text holds as a word of its own, in either form, in order.
std::vector<FidoAddress> FindFidoAddresses(std::string_view text);

// Where the first address written as a word of its own begins in text (npos for none),
// in the 3D or 4D form.
size_t FindFidoAddressStart(std::string_view text);

}  // namespace wx
