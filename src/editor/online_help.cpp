#include "editor/online_help.h"

#include "editor/text_store.h"
#include "support/strings.h"
#include "ui/message_box.h"

namespace wx {

std::string TopicName(std::string_view itemText) {
  std::string topic;
  for (char c : itemText)
    if (c != '~') topic.push_back(c);
  TrimSet(topic, Chars(" "));
  return topic;
}

uint16_t FindTopic(Ui& ui, const std::string& fileName, const std::string& topic) {
  // The document is read as the viewer will show it, so that the line found is the line
  // the bar lands on even where a long line wraps.
  TextStore lines;
  if (!lines.Load(fileName).Ok) {
    MessageBox(ui, "Could not open help file " + fileName + "!", 0);
    return 0;
  }
  const CharSet blank = Chars(" ");
  if (!topic.empty()) {
    for (size_t i = 0; i < lines.Rows() && i < 0xFFFF; ++i) {
      std::string line(lines.Row(i));
      TrimSet(line, blank);
      if (line.starts_with(topic)) return static_cast<uint16_t>(i + 1);
    }
  }
  MessageBox(ui, "Could not find topic `" + topic + "'", 500);
  return 1;
}

void OnlineHelp(EditorContext& ctx, std::string_view itemText, const std::string& helpDocument) {
  const std::string topic = TopicName(itemText);
  const uint16_t line = FindTopic(ctx.Ui, helpDocument, topic);
  if (line != 0) {
    // The document is read, never written: it may be the packaged copy.
    EditRequest request = EditRequest::FullScreen(helpDocument, line, ctx.Ui.Colors, "Online Help");
    request.ReadOnly = true;
    request.Codec = &TextCodec::Cp437();  // the help document is code page 437
    EditFile(ctx, request);
  }
  ctx.Ui.Con.CursorOff();
}

}  // namespace wx
