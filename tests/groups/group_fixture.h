// Screen tests of the group commands: the key browser's fixture (a hand-built public
// keyring, scripted keys, the presented screen), GROUPS.DAT in a scratch program
// directory, and PGP as a recording stand-in that writes an encrypted output file.
#pragma once

#include <csignal>

#include <string>
#include <vector>

#include "groups/group_bytes.h"
#include "groups/group_commands.h"
#include "message/encrypt.h"
#include "keyring/browser_fixture.h"
#include "ui/message_box.h"

namespace wx::test {

// What the group commands see of PGP and the result screen, recorded. Boxes are shown
// on the screen like the real ones; the key wait at the end is only counted.
class RecordingPgp : public OperationUi {
 public:
  RecordingPgp(Ui& ui, std::string dir) : ui_(ui), dir_(std::move(dir)) {}

  void SaveScreen() override { ui_.Con.SaveScreen(); }
  void RestoreScreen() override { ui_.Con.RestoreScreen(); }
  void ClearScreen() override { ui_.Con.ClearRegion(); }
  void HideCursor() override { ui_.Con.CursorOff(); }
  void ShowCursor() override { ui_.Con.CursorOn(); }
  int RunPgp(const PgpCommand& command) override {
    commands.push_back(command);
    workFiles.push_back(fixtures::ReadFile(dir_ + "/WENDAX.TMP"));
    listFiles.push_back(std::filesystem::exists(dir_ + "/pgpusers.lst")
                            ? fixtures::ReadFile(dir_ + "/pgpusers.lst")
                            : "(none)");
    if (exitCode == 0 || leavesPlainText) {
      // -o and the base name, as PGP is told; a PGP that fails half-way may have written
      // the text it was given.
      for (size_t i = 0; i + 1 < command.Args.size(); ++i)
        if (command.Args[i] == "-o")
          fixtures::WriteFile(dir_ + "/" + command.Args[i + 1],
                              leavesPlainText ? workFiles.back() : output);
    }
    if (signal != 0) ::raise(signal);  // the program ended from outside while PGP runs
    return exitCode;
  }
  void MessageBox(const std::string& text) override { boxes.push_back(text); }
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  void WaitAnyKey() override { ++waits; }
  std::string ScreenText() override { return ui_.Con.ScreenText(); }

  int exitCode = 0;
  bool leavesPlainText = false;
  int signal = 0;
  std::string output =
      "-----BEGIN PGP MESSAGE-----\r\nVersion: 2.6.3ia\r\n\r\nhEwDAbc=\r\n"
      "-----END PGP MESSAGE-----\r\n";
  std::vector<PgpCommand> commands;
  std::vector<std::string> workFiles, listFiles, boxes, lines;
  int waits = 0;

 private:
  Ui& ui_;
  std::string dir_;
};

class GroupFixture : public BrowserFixture {
 protected:
  GroupFixture() { std::filesystem::create_directory(dir.File("home")); }

  std::string GroupPath() const { return dir.File("home/GROUPS.DAT"); }
  void WriteGroups(const std::vector<GroupSpec>& groups) {
    fixtures::WriteFile(GroupPath(), GroupFileBytes(groups));
  }
  std::string GroupBytesOnDisk() const { return fixtures::ReadFile(GroupPath()); }
  bool HaveGroupFile() const { return std::filesystem::exists(GroupPath()); }

  // The keyring the group commands read, its key IDs in file order.
  std::vector<uint32_t> WriteKeys(int n) {
    const uint16_t count = Load(NumberedKeys(n));
    std::vector<uint32_t> ids;
    for (uint16_t i = 1; i <= count; ++i) ids.push_back(list[i].KeyId);
    ClearKeyList(list, count);
    return ids;
  }

  // Group names G01, G02, ..., each with the one member given.
  static std::vector<GroupSpec> NumberedGroups(int n, uint32_t member = 1) {
    std::vector<GroupSpec> groups;
    for (int i = 1; i <= n; ++i) {
      std::string name = std::to_string(i);
      name.insert(0, i < 10 ? "G0" : "G");
      groups.push_back({name, {member + static_cast<uint32_t>(i)}});
    }
    return groups;
  }

  // Keys for later: one each, 200 ms of test time apart, after what was scripted.
  void Keys(const std::vector<uint16_t>& codes) {
    std::vector<InputEvent> events;
    for (uint16_t c : codes) events.push_back(K(c));
    Play(events);
  }
  void Type(const std::string& text) {
    std::vector<InputEvent> events;
    for (char c : text) events.push_back(Ch(c));
    Play(events);
  }

  RecordingPgp pgp{ui, dir.Path().string()};
  GroupServices g{ui,
                  settings,
                  env,
                  keyring,
                  GroupStore(dir.File("home")),
                  pgp,
                  [this](const std::string& messageFile, const Recipients& recipients, bool sign) {
                    EncryptToGroupMembers(messageFile, recipients, sign, env, settings, pgp);
                  }};
};

}  // namespace wx::test
