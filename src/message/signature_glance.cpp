#include "message/signature_glance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "message/collar.h"
#include "message/work_file.h"
#include "pgprun/pgp_command.h"
#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/file_lookup.h"
#include "support/line_scan.h"

namespace wx {

namespace {

using State = SignatureVerdict::State;

std::string_view NextWord(std::string_view& rest) {
  const size_t blank = rest.find(' ');
  const std::string_view word = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return word;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The characters of a UTF-8 text, or nullopt when it is not UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) return std::nullopt;
    char32_t ch = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      ch = (ch << 6) | (c & 0x3F);
    }
    if ((extra == 1 && ch < 0x80) || (extra == 2 && ch < 0x800) || (extra == 3 && ch < 0x10000))
      return std::nullopt;  // overlong
    out += ch;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// A user ID for the screen: OpenPGP's are UTF-8 and show in their own characters, PGP
// 2.x's were written in the DOS code page and stay as they are. Control characters show
// as "?".
std::u32string ScreenUserId(const std::string& raw) {
  std::u32string out;
  if (const std::optional<std::u32string> chars = DecodeUtf8(raw)) {
    for (const char32_t ch : *chars) out += ch < 0x20 || (ch >= 0x7F && ch < 0xA0) ? U'?' : ch;
  } else {
    for (const char c : raw) {
      const auto b = static_cast<uint8_t>(c);
      out += b < 0x20 || b == 0x7F ? U'?' : Cp437ToUnicode(b);
    }
  }
  return out;
}

std::u32string Chars(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

std::u32string Fitted(std::string_view before, const std::u32string& name, std::string_view after,
                      size_t room) {
  const std::u32string text = Chars(before) + name + Chars(after);
  const int cells = static_cast<int>(room);
  if (TextCells(text) <= cells) return text;
  if (before.size() + after.size() < room)
    return Chars(before) + CutToCells(name, cells - static_cast<int>(before.size() + after.size())) +
           Chars(after);
  return CutToCells(text, cells);
}

bool IsHex(std::string_view s) {
  for (const char c : s)
    if (HexDigit(c) < 0) return false;
  return true;
}

}  // namespace

SignatureVerdict ParseSignatureVerdict(std::string_view line) {
  SignatureVerdict v;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view rest = line;
  if (NextWord(rest) != "SIGSTATUS") return v;
  const std::string_view state = NextWord(rest);
  const std::string_view id = NextWord(rest);
  const std::string_view validity = NextWord(rest);
  if (id.size() == 16 && IsHex(id)) v.KeyId = std::string(id);
  v.Valid = validity == "u" || validity == "f";
  v.UserId = ScreenUserId(Unescaped(rest));
  if (state == "NONE") {
    v.What = State::None;
  } else if (state == "GOODSIG" || state == "EXPKEYSIG" || state == "REVKEYSIG" ||
             state == "EXPSIG") {
    // A good signature needs the signer's key ID and name: without them it is not called
    // good.
    if (v.KeyId.empty()) return SignatureVerdict{};
    v.What = state == "GOODSIG"     ? State::Good
             : state == "EXPKEYSIG" ? State::ExpiredKey
             : state == "REVKEYSIG" ? State::RevokedKey
                                    : State::ExpiredSignature;
  } else if (state == "BAD") {
    v.What = State::Bad;
  } else if (state == "NOKEY" && !v.KeyId.empty()) {
    v.What = State::NoKey;
  }
  return v;
}

std::u32string SignatureWords(const SignatureVerdict& v, size_t room) {
  std::string words;
  switch (v.What) {
    case State::None:
      return {};
    case State::Good:
      return Fitted("Good signature: ", v.UserId, v.Valid ? "" : " (not certified)", room);
    case State::ExpiredKey:
      return Fitted("Good signature: ", v.UserId, " (key expired)", room);
    case State::RevokedKey:
      return Fitted("Good signature: ", v.UserId, " (key revoked)", room);
    case State::ExpiredSignature:
      return Fitted("Good signature: ", v.UserId, " (signature expired)", room);
    case State::Bad:
      words = "BAD signature";
      break;
    case State::NoKey:
      words = "Signed by unknown key 0x" + v.KeyId.substr(8);
      break;
    case State::Unchecked:
      words = "Signature not checked";
      break;
  }
  return Chars(words.substr(0, room));
}

std::optional<SignatureGlance::Stamp> SignatureGlance::StampOf(const std::string& file) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) return std::nullopt;
  return Stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
               static_cast<uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool SignatureGlance::Start(const std::string& messageFile) {
  Stop();
  verdict_.reset();
  message_ = messageFile;
  const std::string program = env_.PgpProgram();
  if (program.empty()) return false;
  stamp_ = StampOf(messageFile);
  // Most messages hold no signed block: one quick look through the file for the lines
  // that begin one spares reading it line by line twice (a large message delays the
  // first key otherwise).
  int error = 0;
  if (!HasLineIgnoringCase(messageFile, {BeginSigned, BeginMessage, CollarMarker}, error) &&
      error == 0)
    return false;
  // The block Check signature would take, a collared one uncollared on the way, in a
  // file of this run's own that goes when the check is done.
  block_.emplace(JoinPath(env_.WorkDir, "WXSIG" + std::to_string(getpid()) + ".TMP"));
  try {
    if (ExtractArmor(messageFile, *block_, IsCollared(messageFile)) != 0) {
      block_.reset();
      return false;
    }
  } catch (const std::exception&) {  // no room, no access: the words are left out
    block_.reset();
    return false;
  }
  // First the question whether the PGP program makes this check at all.
  if (!child_.Start(program, {SignatureStatusOption})) {
    Stop();
    return false;
  }
  step_ = Step::Asking;
  return true;
}

bool SignatureGlance::StartChecking() {
  const PgpCommand cmd = ArgLineBuilder("")
                             .Fixed(SignatureStatusOption)
                             .Fixed(settings_.PgpOptions)
                             .Whole(block_->Path())
                             .Build();
  step_ = Step::Checking;
  return child_.Start(env_.PgpProgram(), cmd.Args);
}

bool SignatureGlance::Take() {
  if (step_ == Step::Idle || !child_.Read()) return false;
  const std::string& out = child_.Output();
  const std::string first = out.substr(0, out.find('\n'));
  if (step_ == Step::Asking) {
    if (child_.Status() != 0 || first != SignatureFormat) {
      Stop();  // another PGP program: nothing is shown
      return false;
    }
    if (StartChecking()) return false;
    Stop();
    verdict_ = SignatureVerdict{};
    return true;
  }
  verdict_ = ParseSignatureVerdict(first);
  Stop();
  return true;
}

bool SignatureGlance::MessageChanged() const {
  return !(StampOf(message_) == stamp_);
}

void SignatureGlance::Stop() {
  child_.Stop();
  block_.reset();
  step_ = Step::Idle;
}

}  // namespace wx
