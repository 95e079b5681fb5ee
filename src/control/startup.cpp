#include "control/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/file_lookup.h"
#include "platform/locale_text.h"
#include "support/message_charset.h"
#include "support/open_file.h"
#include "ui/wait_key.h"

namespace wx {

bool LocatePgp(Ui& ui, PgpEnvironment& env, const char* pgpPath) {
  Console& con = ui.Con;
  env.PgpDir = pgpPath ? pgpPath : "";
  if (env.PgpDir.empty()) {
    con.WriteLine("Please set your PGPPATH environment variable!");
    WaitAnyKey(ui);
    return false;
  }
  if (env.PgpProgram().empty()) {
    con.WriteLine("\xFE Couldn't locate PGP.EXE in " + SystemTextToCp437(env.PgpDir));
    WaitAnyKey(ui);
    return false;
  }
  con.WriteLine("\xFE Located PGP in " + SystemTextToCp437(env.PgpDir));
  const std::string configPath = env.PgpFile("CONFIG.TXT");
  const PgpConfig config = ReadPgpConfig(configPath);
  if (config.Opened) {
    con.WriteLine("\xFE Reading " + SystemTextToCp437(configPath));
    env.MyName = config.MyName;
    env.PubringPath = config.Pubring;
  }
  if (env.MyName.empty()) {
    WarnMissingMyName(ui, env.PgpDir);
    env.MyName.assign(1, ' ');  // one blank
  }
  return true;
}

void WarnMissingMyName(Ui& ui, const std::string& pgpDir) {
  Console& con = ui.Con;
  const ColorSet& c = ui.Colors;
  con.CursorOff();
  const std::string message = SystemTextToCp437(MyNameWarningText(pgpDir));
  const int half = static_cast<int>(message.size()) / 2;
  const bool shortened = ShownPgpDirectory(pgpDir) != pgpDir;
  // A directory of 19 or 20 characters makes the centred box wider than the screen: it
  // is kept on the screen.
  const int x1 = shortened ? 1 : std::max(1, 39 - half);
  const int x2 = shortened ? 80 : std::min(80, 41 + half);
  if (ui.Windows.OpenWindow(x1, 10, x2, 12, c.TitleColor, c.BorderColor, "")) {
    con.SetTextAttr(c.HighlightColor);
    con.GotoXY(2, 2);
    con.WriteLine(message);
    con.SetTextAttr(c.TitleColor);
    con.GotoXY(32, con.WhereY());
    con.WriteLine(" Press any key ");
    con.SetTextAttr(7);
    ui.Kbd.ReadKeyCode();
    ui.Windows.CloseWindow();
  }
  con.CursorOn();
}

bool TakeMessageFile(Ui& ui, PgpEnvironment& env, const std::string& arg, const std::string& cwd) {
  env.MessageFile = AbsoluteMessagePath(arg, cwd);
  // A directory, a FIFO or a device is no message: it counts as not found.
  const int fd = OpenRegularFile(env.MessageFile);
  if (fd < 0) {
    ui.Con.WriteLine("\xFE File " + SystemTextToCp437(env.MessageFile) + " not found!");
    WaitAnyKey(ui);
    return false;
  }
  ::close(fd);
  ui.Con.WriteLine("\xFE File: " + SystemTextToCp437(env.MessageFile));
  return true;
}

void ShowMessageCharset(Ui& ui, const std::string& messageFile, const std::string& defaultChrs) {
  const MessageCharset charset = FindFileCharset(messageFile, defaultChrs);
  if (!charset.Unknown.empty()) ui.Con.WriteLine(UnknownCharsetText(charset.Unknown));
}

}  // namespace wx
