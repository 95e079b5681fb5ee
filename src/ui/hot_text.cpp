/*
 * Console text output with inline attribute switches; the console's current attribute is the only
 * switch state kept between characters.
 */
#include "ui/hot_text.h"

#include <algorithm>

namespace wx {

void WriteHot(Console& con, std::string_view s, uint8_t normal, uint8_t hot) {
  con.SetTextAttr(normal);
  size_t run = 0;  // start of the plain characters not yet written
  auto flush = [&](size_t end) {
    if (end > run) con.WriteText(s.substr(run, end - run));
    // The next run starts past the marker at end, so the marker is not written.
    run = end + 1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t attr = con.TextAttr();
    if (s[i] == '~') {
      flush(i);
      if (attr == normal) {
        con.SetTextAttr(hot);
      } else if (attr == hot) {
        con.SetTextAttr(normal);
      }
    } else if (s[i] == '!') {
      flush(i);
      if (attr == normal) {
        // Keeps the background and sets dark grey: normal 0x1F gives 0x18.
        con.SetTextAttr(static_cast<uint8_t>((attr & 0x70) | 0x08));
      } else if (attr & 0x08) {
        con.SetTextAttr(normal);
      }
    }
  }
  flush(s.size());
}

int HotLength(std::string_view s) {
  return static_cast<int>(s.size() - static_cast<size_t>(std::count(s.begin(), s.end(), '~')));
}

}  // namespace wx
