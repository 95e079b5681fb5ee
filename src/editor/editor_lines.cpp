#include "editor/editor_lines.h"

namespace wx {

uint8_t LineColor(std::string_view line, const LineColors& c) {
  if (!line.empty() && line[0] == '\x01') return c.Border;
  if (line.starts_with("SEEN-BY")) return c.Border;
  if (line.starts_with("--- ") || line == "---") return c.Title;
  if (line.starts_with(" * Origin:")) return c.Title;
  if (line.starts_with(".!. ")) return c.TmNice;
  if (line.starts_with("-----BEGIN PGP") || line.starts_with("-----END PGP")) return c.Title;
  if (line.find(">>") != std::string_view::npos) return c.TmNice;
  const size_t gt = line.find('>');
  // A quote prefix: initials, a blank or "=" just before the first ">" in columns 2 to
  // 19. A ">" in column 1 is the plainest quote of all and counts too.
  if (gt == 0) return c.Highlight;
  if (gt != std::string_view::npos && gt <= 18) {
    const char before = line[gt - 1];
    if (before == ' ' || before == '=' || (before >= 'A' && before <= 'Z') ||
        (before >= 'a' && before <= 'z'))
      return c.Highlight;
  }
  return c.Normal;
}

}  // namespace wx
