#include "control/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "control/gnupg_home.h"
#include "openpgp/keybox.h"
#include "platform/file_lookup.h"
#include "platform/locale_text.h"
#include "platform/program_directory.h"
#include "support/message_charset.h"
#include "support/open_file.h"
#include "ui/wait_key.h"

namespace wx {

PgpPlaces CurrentPgpPlaces() {
  const ProgramPlaces program = CurrentProgramPlaces();
  PgpPlaces places;
  places.PgpPath = std::getenv("PGPPATH");
  places.GnupgHome = std::getenv("GNUPGHOME");
  places.Home = program.Home;
  places.ExecutableDir = program.ExecutableDir;
  places.Path = std::getenv("PATH");
  return places;
}

std::string NoPgpReason(const PgpPlaces& places) {
  if (const auto home = GnupgHomeInUse(places.PgpPath, places.GnupgHome, places.Home))
    return "wendax-pgp is neither beside wendax nor on PATH (for the GnuPG home " + *home + ")";
  if (!places.PgpPath || !*places.PgpPath) return "PGPPATH is not set";
  return std::string("no PGP program (PGP.EXE or pgp) in ") + places.PgpPath;
}

namespace {

// MyName of a GnuPG 2 home: its default-key, else its only secret key; with several the
// start screen says what to set.
void TakeMyNameOfHome(Console& con, PgpEnvironment& env) {
  if (const std::string key = DefaultKeyOf(env.PgpDir); !key.empty()) {
    env.MyName = MyNameOfDefaultKey(key);
    return;
  }
  const std::vector<std::string> names =
      SecretKeyNames(env.PgpDir, static_cast<uint32_t>(std::time(nullptr)));
  if (names.size() == 1) {
    env.MyName = names.front();
  } else if (names.size() > 1) {
    con.WriteLine("\xFE " + std::to_string(names.size()) + " secret keys: set default-key in " +
                  SystemTextToCp437(JoinPath(env.PgpDir, "gpg.conf")));
  }
}

// CONFIG.TXT of the PGP directory, when there is one: its MyName and PUBRING. Returns its
// path.
std::string ReadConfigTxt(Console& con, PgpEnvironment& env) {
  std::string configPath = env.PgpFile("CONFIG.TXT");
  const PgpConfig config = ReadPgpConfig(configPath);
  if (config.Opened) {
    con.WriteLine("\xFE Reading " + SystemTextToCp437(configPath));
    env.MyName = config.MyName;
    env.PubringPath = config.Pubring;
  }
  return configPath;
}

// The PGP 2.x rings of dir, when one of them is there.
bool FindClassicRings(PgpEnvironment& env, const std::string& dir) {
  const std::string pub = FindFileNoCase(dir, "PUBRING.PGP");
  const std::string sec = FindFileNoCase(dir, "SECRING.PGP");
  if (!FileExists(pub) && !FileExists(sec)) return false;
  env.ClassicPubringPath = FileExists(pub) ? pub : JoinPath(dir, "pubring.pgp");
  env.ClassicSecringPath = FileExists(sec) ? sec : JoinPath(dir, "secring.pgp");
  return true;
}

// Without PGPPATH: ~/.pgp's rings go together with the home, unless its config.txt names
// a keyring of its own.
bool UsePgpRingsOfHome(PgpEnvironment& env, const PgpPlaces& places) {
  if ((places.PgpPath && *places.PgpPath) || places.Home.empty()) return false;
  const std::string dir = JoinPath(places.Home, ".pgp");
  if (!ReadPgpConfig(FindFileNoCase(dir, "CONFIG.TXT")).Pubring.empty()) return false;
  return FindClassicRings(env, dir);
}

// The GnuPG 2 home as the PGP directory, with wendax-pgp as its program.
bool UseGnupgHome(Ui& ui, PgpEnvironment& env, const std::string& home, const PgpPlaces& places) {
  Console& con = ui.Con;
  env.PgpDir = home;
  env.Program = FindWendaxPgp(places.ExecutableDir, places.Path);
  if (env.Program.empty()) {
    con.WriteLine("\xFE Couldn't locate wendax-pgp for the GnuPG home " + SystemTextToCp437(home));
    WaitAnyKey(ui);
    return false;
  }
  // wendax-pgp, run from here, works on the same home; with ~/.pgp's rings beside it,
  // it finds both without PGPPATH, as here.
  if (!UsePgpRingsOfHome(env, places)) setenv("PGPPATH", home.c_str(), 1);
  con.WriteLine("\xFE Using GnuPG home " + SystemTextToCp437(home));
  // A config.txt of its own still has the last word, as in a PGP directory.
  ReadConfigTxt(con, env);
  if (env.PubringPath.empty()) env.PubringPath = HomeKeybox(home);
  if (env.MyName.empty()) TakeMyNameOfHome(con, env);
  if (env.MyName.empty()) env.MyName.assign(1, ' ');  // one blank, as without MyName
  return true;
}

}  // namespace

bool LocatePgp(Ui& ui, PgpEnvironment& env, const char* pgpPath) {
  PgpPlaces places;
  places.PgpPath = pgpPath;
  return LocatePgp(ui, env, places);
}

bool LocatePgp(Ui& ui, PgpEnvironment& env, const PgpPlaces& places) {
  Console& con = ui.Con;
  const char* pgpPath = places.PgpPath;
  if (const auto home = GnupgHomeInUse(pgpPath, places.GnupgHome, places.Home))
    return UseGnupgHome(ui, env, *home, places);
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
  const std::string configPath = ReadConfigTxt(con, env);
  // A keybox that PUBRING names goes together with the directory's PGP 2.x rings.
  if (!env.PubringPath.empty() && IsKeyboxFile(env.PublicRing())) FindClassicRings(env, env.PgpDir);
  if (env.MyName.empty()) {
    WarnMissingMyName(ui, env.PgpDir, configPath.substr(configPath.find_last_of('/') + 1));
    env.MyName.assign(1, ' ');  // one blank
  }
  return true;
}

void WarnMissingMyName(Ui& ui, const std::string& pgpDir, const std::string& configName) {
  Console& con = ui.Con;
  const ColorSet& c = ui.Colors;
  con.CursorOff();
  const std::string message = SystemTextToCp437(MyNameWarningText(pgpDir, configName));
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
  // The descriptor serves only as a test and is closed at once. env.MessageFile is set even when
  // the test fails.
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
