// The monkey: seeded random keys and mouse events over the whole program as the main
// menu reaches it (every item, box, list and viewer behind it), on the in-memory terminal
// with the PGP test double doing random things. Whatever comes, the program must not
// crash or hang, and the message may change only through an operation that reports
// success.
//
// The run lasts WX_MONKEY_SECONDS (20 unless given) of seeds 1, 2, 3, ...; a failing seed
// is printed, and WX_MONKEY_SEED=N replays that one seed alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "control/editor_context.h"
#include "control/load_settings.h"
#include "control/main_menu.h"
#include "control/menu_actions.h"
#include "control/reload_config.h"
#include "control/session.h"
#include "control/start_screen.h"
#include "control/startup.h"
#include "doubles/pgp_double_script.h"
#include "keyring/packet_fixtures.h"
#include "message/key_macro.h"
#include "doubles/test_clock.h"
#include "doubles/test_terminal.h"
#include "ui/error_report.h"
#include "support/run_time_error.h"
#include "testutil/temp_dir.h"
#include "ui/console.h"
#include "ui/input_pump.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/window_stack.h"

namespace wx {
namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

constexpr int EventsPerSeed = 600;      // the step bound of one seed
constexpr uint64_t IdleLimitMs = 3000;  // test time a routine may wait for no input
constexpr int SeedHangSeconds = 120;    // real time after which a seed counts as hung

// The keys a user can press: the menu letters and digits, the editing and moving keys,
// function keys, Alt and Ctrl combinations, and some plain characters.
InputEvent RandomKey(std::mt19937& rnd) {
  static const uint16_t Special[] = {
      key::Enter, key::Esc, key::Backspace, key::Tab,  key::Up,  key::Down, key::Left, key::Right,
      key::Home,  key::End, key::PgUp,      key::PgDn, key::Ins, key::Del,  0x0F /* Shift-Tab */};
  const int kind = static_cast<int>(rnd() % 100);
  if (kind < 35) {
    return InputEvent::Key(Special[rnd() % std::size(Special)], rnd() % 8 == 0);
  }
  if (kind < 60) {  // a letter: most menu hotkeys
    const char c = static_cast<char>((rnd() % 2 ? 'A' : 'a') + rnd() % 26);
    InputEvent e = InputEvent::Key(key::Char(static_cast<unsigned char>(c)), c < 'a');
    e.Unicode = static_cast<char32_t>(c);
    return e;
  }
  if (kind < 70) {
    const char c = static_cast<char>('0' + rnd() % 10);
    InputEvent e = InputEvent::Key(key::Char(static_cast<unsigned char>(c)));
    e.Unicode = static_cast<char32_t>(c);
    return e;
  }
  if (kind < 78)
    return InputEvent::Key(key::Alt(static_cast<char>('a' + rnd() % 26)), false, false, true);
  if (kind < 84) {
    InputEvent e = InputEvent::Key(key::Ctrl(static_cast<char>('a' + rnd() % 26)), false, true);
    e.Unicode = e.Code >> 8;
    return e;
  }
  if (kind < 92) return InputEvent::Key(static_cast<uint16_t>(key::F1 + rnd() % 10));
  const unsigned char c = static_cast<unsigned char>(0x20 + rnd() % 224);  // any character
  InputEvent e = InputEvent::Key(key::Char(c));
  e.Unicode = c < 0x80 ? c : 0;
  return e;
}

// Keys and mouse events, each a random moment of test time after the one before, so
// that a box that flushes the keyboard drops only what was "typed" before it.
void ScriptEvents(TestTerminal& term, std::mt19937& rnd) {
  uint64_t at = 0;
  for (int i = 0; i < EventsPerSeed; ++i) {
    at += rnd() % 4 == 0 ? rnd() % 300 : rnd() % 60;
    if (rnd() % 100 < 80) {
      term.Push(RandomKey(rnd), at);
      continue;
    }
    const int button = rnd() % 3 == 0 ? 2 : 1;  // left mostly, right for "close"
    const int col = static_cast<int>(rnd() % ScreenCols),
              row = static_cast<int>(rnd() % ScreenRows);
    term.Push(InputEvent::Mouse(InputEvent::Type::MousePress, button, col, row), at);
    if (rnd() % 4 == 0) {  // a drag across a few cells
      at += rnd() % 40;
      term.Push(InputEvent::Mouse(InputEvent::Type::MouseDrag, button,
                                  static_cast<int>(rnd() % ScreenCols),
                                  static_cast<int>(rnd() % ScreenRows)),
                at);
    }
    at += rnd() % 200;
    term.Push(InputEvent::Mouse(InputEvent::Type::MouseRelease, button, col, row), at);
  }
}

const char* const Messages[] = {
    "\x01MSGID: 2:240/5 1\r\nTo: Joe\r\n \r\nHello Joe,\r\n\r\nbye\r\n--- GoldED\r\n * Origin: "
    "Point (2:240/5)\r\n",
    "\x01MSGID: 1\r\nBefore\r\n-----BEGIN PGP SIGNED MESSAGE-----\r\n\r\nHello Joe,\r\n-----BEGIN "
    "PGP SIGNATURE-----\r\nVersion: 2.6.3\r\n\r\niQCV\r\n-----END PGP SIGNATURE-----\r\n--- "
    "tear\r\n",
    "\x01MSGID: 1\r\n\x01"
    "ENC: PGP 2.6.3\r\nText before\r\n-----BEGIN PGP "
    "MESSAGE-----\r\nVersion: 2.6.3\r\n\r\nhEwD\r\n-----END PGP MESSAGE-----\r\n--- tear\r\n * "
    "Origin: o\r\n",
    "\x01MSGID: 1\r\n\x01PGPSIGNED: yes\r\n\x01PGP: iQCV\r\nHello\r\n--- tear\r\n",
    "",
    "[PGPKEY]\r\nHello\r\n",
};

// What the test double does on one run of PGP: print, write an output, end with some
// exit code.
void ScriptPgpRuns(test::PgpDoubleScript& script, const std::string& cwd, std::mt19937& rnd) {
  const char* const Outputs[] = {
      ("-----BEGIN PGP SIGNED MESSAGE-----\n\nHello Joe,\n-----BEGIN PGP SIGNATURE-----\n"
       "Version: 2.6.3\n\niQCV\n-----END PGP SIGNATURE-----\n"),
      "-----BEGIN PGP MESSAGE-----\nVersion: 2.6.3\n\nhEwD\n-----END PGP MESSAGE-----\n",
      "Hello Joe, decrypted\n",
      "",
      "\x1a\x1a\x1a",
  };
  const int runs = 1 + static_cast<int>(rnd() % 6);
  for (int r = 0; r < runs; ++r) {
    if (r > 0) script.NextRun();
    if (rnd() % 3 == 0) script.Print("Bad signature from user \"Someone <s@x>\".");
    if (rnd() % 4 == 0) script.Print("Good signature from user \"Demo User\".");
    // No prompt that waits for a line: keys come in test time, the double runs in real
    // time, and a wait for a random Enter would make a seed last for seconds.
    if (rnd() % 5 == 0) script.Print("Enter pass phrase: ").Sleep(static_cast<int>(rnd() % 50));
    if (rnd() % 2 == 0) {
      const std::string out = Outputs[rnd() % std::size(Outputs)];
      for (const char* name : {"WENDAX.asc", "WENDAX", "MSG.asc"})
        script.Output(cwd + "/" + name, out);
    }
    static const int Codes[] = {0, 0, 0, 1, 2, 3, 30, 31, 255};
    script.Exit(Codes[rnd() % std::size(Codes)]);
  }
}

// A small public keyring (two keys) and a secret one, so the key lists have something
// to show.
void WriteKeyrings(const std::string& dir) {
  using namespace fixtures;
  KeySpec a, b, s;
  b.bits = 768;
  WriteFile(dir + "/pubring.pgp", PublicKey(a) + TrustPacket(0x87) +
                                      UserIdPacket("Demo User <demo@example.org>") +
                                      TrustPacket(0x03) + Signature() + PublicKey(b) +
                                      UserIdPacket("Someone \"Else\" <s@x; rm -rf .>"));
  WriteFile(dir + "/secring.pgp", Packet(SecKey, KeyBody(s)) + UserIdPacket("Demo User"));
}

// Whether the result says the message was rewritten: 0, or for "clear-sign and collar"
// the collar's own error 40 after a clear-sign that succeeded (the double may write
// output that holds no clear signature).
bool ReportsSuccess(uint16_t choice, const OperationResult& result) {
  const bool clearSignCollar = choice == 4 || choice == key::Char('L') || choice == key::Char('l');
  return result.IsOk() ||
         (clearSignCollar && result == OperationResult::Collar(CollarOutcome::NoClearsig));
}

std::string Described(const OperationResult& result) {
  return std::to_string(static_cast<int>(result.Which())) + "/" + std::to_string(result.ExitCode());
}

class Environment {
 public:
  Environment(const std::string& home, const std::string& shell) {
    Set("WENDAX_HOME", home);
    Set("COMSPEC", shell);  // the DOS shell item ends at once
    Set("SHELL", shell);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct Failure {
  std::string what;
};

class SeedRun {
 public:
  explicit SeedRun(unsigned seed) : rnd_(seed) {}

  // Empty when the seed went well, else what went wrong.
  std::string Run() {
    SetUpFiles();
    term_.SetIdleLimitMs(IdleLimitMs);
    ScriptEvents(term_, rnd_);
    try {
      RunProgram();
    } catch (const ScriptExhausted&) {
      // the monkey has nothing more to press: the seed is over
    } catch (const Failure& f) {
      return f.what;
    } catch (const std::exception& e) {
      // In the program anything but a run-time error ends in std::terminate.
      return std::string("uncaught exception: ") + e.what();
    }
    if (std::getenv("WX_MONKEY_VERBOSE"))
      std::fprintf(stderr, "monkey: %zu runs of PGP, %zu events left\n", script_.Runs().size(),
                   term_.Pending());
    return violation_;
  }

 private:
  void SetUpFiles() {
    std::filesystem::current_path(cwd_.Path());  // where PGP runs and writes
    ASSERT_EQ(::symlink(test::PgpDoublePath().c_str(), pgp_.File("pgp").c_str()), 0);
    WriteBytes(pgp_.File("config.txt"),
               rnd_() % 4 ? "MyName = \"Demo User\"\r\n" : "; no name\r\n");
    WriteKeyrings(pgp_.Path());
    static const char* const Configs[] = {
        "EDITOR=true !F\r\nVIEWCOMMAND=true !F\r\nEXPLODEWINDOWS=NO\r\n",
        "EDITOR=true !F\r\nKEYCOMMENT=2\r\nEXPLODEWINDOWS=YES\r\nPGPOPTIONS=+verbose=0\r\n",
        "EXPLODEWINDOWS=NO\r\nENCRYPTTOSELF=YES\r\nTAGLINEINSIGNATURE=NO\r\n",
    };
    WriteBytes(home_.File("WENDAX.CFG"), Configs[rnd_() % std::size(Configs)]);
    std::filesystem::copy_file(WX_SOURCE_DIR "/doc/WENDAX.DOC", home_.File("WENDAX.DOC"));
    WriteBytes(message_, Messages[rnd_() % std::size(Messages)]);
    ScriptPgpRuns(script_, cwd_.Path(), rnd_);
  }

  // Every action of the menu, watched: a message that changed must come with success.
  MenuRunner Watched(Session& s) {
    return [this, inner = RunOn(s)](MenuFunction run, uint16_t choice) {
      if (std::getenv("WX_MONKEY_VERBOSE")) std::fprintf(stderr, "monkey: choice %#x\n", choice);
      const std::string before = ReadBytes(message_);
      OperationResult result = OperationResult::Ok();
      try {
        result = inner(run, choice);
      } catch (const RunTimeError& e) {
        if (ReadBytes(message_) != before)
          throw Failure{"choice " + std::to_string(choice) + " ended in run-time error " +
                        std::to_string(e.Number()) + " (" + e.what() +
                        ") and the message had changed"};
        throw;
      }
      if (ReadBytes(message_) != before && !ReportsSuccess(choice, result) && violation_.empty())
        violation_ = "choice " + std::to_string(choice) + " changed the message and reported " +
                     Described(result);
      return result;
    };
  }

  // What the program does after the start-up gate, with the menu's actions watched; the
  // menu comes back after a Quit as long as the monkey has keys.
  void RunProgram() {
    Session s(ui_, settings_, {message_});
    std::optional<RunTimeError> error;
    try {
      LoadSettings(settings_, colors_, home_.Path(), nullptr);
      DrawStartScreen(con_, colors_);
      ApplyExplodeWindows(ui_, settings_);
      if (!LocatePgp(ui_, s.Env, pgp_.Path().c_str()) ||
          !TakeMessageFile(ui_, s.Env, "MSG.TXT", cwd_.Path())) {
        if (std::getenv("WX_MONKEY_VERBOSE"))
          std::fprintf(stderr, "monkey: %s\n", con_.ScreenText().c_str());
        return;
      }
      ui_.OnlineHelp = [&s](const std::string& item) { ShowOnlineHelp(s, item); };
      ExpandKeyMacro(s.Env.MessageFile, ui_, settings_, s.Env, s.Keyring);
      const MenuRunner run = Watched(s);
      while (term_.Pending() > 0) RunMainLoop(ui_, settings_, run);
    } catch (const RunTimeError& e) {
      error = e;
    }
    RunExitHandler(ui_, s.Env.MyName, error ? &*error : nullptr, cwd_.Path());
  }

  std::mt19937 rnd_;
  testutil::TempDir cwd_, pgp_, home_, scripts_;
  Environment env_{home_.Path(), "/bin/true"};
  std::string message_ = cwd_.File("MSG.TXT");
  test::PgpDoubleScript script_{scripts_.Path()};
  TestClock clock_;
  TestTerminal term_{clock_};
  Console con_{term_, clock_};
  InputPump pump_{con_};
  Keyboard kbd_{pump_};
  Mouse mouse_{pump_};
  WindowStack windows_{con_};
  Settings settings_;
  ColorSet colors_;
  Ui ui_{con_, kbd_, mouse_, windows_, colors_, {}};
  std::string violation_;
};

// Ends the process when one seed takes far longer than any seed should: a hang.
class HangWatch {
 public:
  explicit HangWatch(unsigned seed)
      : thread_([this, seed] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, std::chrono::seconds(SeedHangSeconds),
                                 [this] { return done_; })) {
            std::fprintf(stderr, "monkey: seed %u hangs (replay: WX_MONKEY_SEED=%u)\n", seed, seed);
            std::abort();
          }
        }) {}
  ~HangWatch() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

std::string RunSeed(unsigned seed) {
  HangWatch watch(seed);
  const auto old_cwd = std::filesystem::current_path();
  std::string outcome;
  {
    SeedRun run(seed);
    outcome = run.Run();
  }
  std::filesystem::current_path(old_cwd);
  return outcome;
}

TEST(Monkey, RandomKeysAndMouseEverywhere) {
  if (const char* one = std::getenv("WX_MONKEY_SEED")) {
    const unsigned seed = static_cast<unsigned>(std::strtoul(one, nullptr, 10));
    const std::string failure = RunSeed(seed);
    EXPECT_TRUE(failure.empty()) << "monkey seed " << seed << ": " << failure;
    return;
  }
  const char* given = std::getenv("WX_MONKEY_SECONDS");
  const int seconds = given ? std::atoi(given) : 20;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  unsigned seed = 1;
  int failures = 0;
  do {
    const std::string failure = RunSeed(seed);
    if (!failure.empty()) {
      ADD_FAILURE() << "monkey seed " << seed << ": " << failure
                    << " (replay: WX_MONKEY_SEED=" << seed << ")";
      if (++failures == 5) break;
    }
    ++seed;
  } while (std::chrono::steady_clock::now() < end);
  std::printf("monkey: %u seeds\n", seed - 1);
}

}  // namespace
}  // namespace wx
