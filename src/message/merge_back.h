// Rebuilding a message around PGP's output: the message's header (without old
// encryption kludges), the encryption kludge for an encrypted message, PGP's output in
// place of the old body, and the message's trailer line for line.
#pragma once

#include <cstdint>
#include <string>

#include "message/message_files.h"
#include "message/message_layout.h"

namespace wx {

class MessageRewrite;
struct BodySpan;

// The main menu's Encrypt and Sign & Encrypt, by item number or hotkey code.
inline constexpr uint16_t OpEncrypt = 5;
inline constexpr uint16_t OpSignAndEncrypt = 6;
inline constexpr uint16_t HotkeyEncrypt = 0x4500;
inline constexpr uint16_t HotkeySignAndEncrypt = 0x4E00;
bool IsEncryptOperation(uint16_t operation);

// The MessageFile is replaced only when everything worked; on any failure it is left
// as it was and the result carries the text for the MessageBox. On success the
// PgpOutputFile is deleted. With the span ExtractBody gave for the message, the old body
// is stepped over without reading it, as long as the message is unchanged since.
MessageResult MergeBack(const std::string& messageFile, const std::string& pgpOutputFile,
                        uint16_t operation, const MessageLayout& layout, bool encKludge,
                        const BodySpan* body = nullptr);

// ^A "ENC: PGP", then a blank and the version PGP named in its first "Version: " line.
std::string EncKludgeLine(const std::string& pgpOutputFile);
void AddEncKludge(MessageRewrite& rewrite, const std::string& pgpOutputFile);

}  // namespace wx
