#include "editor/editor_lines.h"

#include "support/text_file.h"

namespace wx {

void AppendWrapped(EditorLines& lines, std::string_view line) {
  while (line.size() > EditorLineWidth) {
    // The last blank in columns 2 to 79; without one the line is cut at column 79.
    size_t cut = EditorLineWidth;
    for (size_t i = EditorLineWidth - 1; i >= 1; --i) {
      if (line[i] == ' ') {
        cut = i + 1;
        break;
      }
    }
    lines.emplace_back(line.substr(0, cut));
    line.remove_prefix(cut);
  }
  lines.emplace_back(line);
}

LoadedText LoadLines(const std::string& file, EditorLines& lines) {
  lines.clear();
  LoadedText result;
  // The reader refuses what is not a regular file, without blocking on a FIFO or a
  // device, and knows the file's line end once it is open.
  TextReader in;
  if (!in.Open(file)) {
    result.Error = in.Error();
    return result;
  }
  std::string_view line;
  while (in.ReadLine(line)) AppendWrapped(lines, line);
  if (in.Failed()) {
    result.Error = in.Error();
    lines.clear();
    return result;
  }
  result.Ok = true;
  result.LineEnd = std::string(in.LineEnd());
  return result;
}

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
