/*
 * Carries out the create, edit and remove commands on the recipient groups in GROUPS.DAT. A member
 * edit goes through the key list: the public keyring is read into it, the group's members are
 * tagged, the browser lets the user change the tags, and the tagged keys' IDs become the new
 * member list. No group data is kept between commands; the file is read again just before a change
 * to an existing group is written. Keys and tags are shared state, held by HeldKeys while the
 * browser runs and released when it goes out of scope.
 */
#include "groups/group_commands.h"

#include <cerrno>

#include "groups/group_chooser.h"
#include "keyring/key_browser.h"
#include "keyring/keyring_reader.h"
#include "platform/input_event.h"
#include "support/end_of_run.h"
#include "support/run_time_error.h"
#include "ui/ask_key.h"
#include "ui/line_input.h"
#include "ui/message_box.h"

namespace wx {

namespace {

constexpr char NameChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr uint8_t NameFill = 0xB1;
constexpr char WholeKeyIds[] = "2.6.2";

void Box(GroupServices& g, const std::string& text) {
  MessageBox(g.Ui, text, 0);
}

// The browser over the whole key list, for the members of one group; false after Esc.
bool PickMembers(GroupServices& g, KeyNumber count, const std::string& name) {
  PickKeyRequest request;
  request.KeyringName = g.Env.PublicRing();
  request.Rows = PickRows(count);
  request.Count = count;
  request.Start = 1;
  request.Colors = BrowserColors::From(g.Ui.Colors);
  request.X1 = 1;
  request.Y1 = 8;
  request.X2 = 80;
  request.Y2 = 22;
  request.Title = "Choose group recipient(s) [" + name + "]";
  return PickKey(g.Ui, g.Settings, g.Env, g.Keyring, request) != -1;
}

// The group's new members written to GROUPS.DAT as it is now.
void StoreMembers(GroupServices& g, const std::string& name, const std::vector<uint32_t>& ids) {
  // The browser may have been open for long, so the change is applied to a fresh image. If the
  // file or the group is gone by now, the notice appears and nothing is written.
  std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (!image || !image->ReplaceMembers(name, ids)) {
    Box(g, NoGroupsText);
    return;
  }
  SaveGroupFile(g, *image);
}

}  // namespace

std::optional<GroupFileImage> OpenGroupFile(GroupServices& g) {
  GroupFileCheck check = GroupFileCheck::Ok;
  GroupFileImage image;
  if (!g.Store.Read(check, image)) return std::nullopt;
  // A damaged file does not come back to the caller, so an empty result means that Read found
  // nothing to give.
  switch (check) {
    case GroupFileCheck::Ok:
      return image;
    case GroupFileCheck::Truncated:
      RaiseRunTimeError(error::DiskRead, "Disk Read Error: " + g.Store.Path());
    case GroupFileCheck::BadHeader:
    case GroupFileCheck::BadName:
      break;
  }
  Box(g, DamagedGroupFileText);
  // Thrown while a HeldKeys is alive, as it can be from StoreMembers, this still releases the keys
  // during unwinding.
  throw EndOfRun{exit_status::DamagedFile, g.Store.Path() + ": damaged; it was left as it is"};
}

bool SaveGroupFile(GroupServices& g, const GroupFileImage& image) {
  const int err = g.Store.Write(image);
  if (err == 0) return true;
  g.Ui.Con.CursorOff();
  Box(g, GroupWriteFailureText(err));
  return false;
}

KeyNumber ReadPublicKeys(GroupServices& g) {
  KeyNumber count = 0;
  // Groups keep whole 32-bit key IDs and hand them to PGP with eight digits: read as
  // PGP 2.3 the keyring would give only the low 16 bits, and no member would match.
  count = ReadBothKinds(g.Env.ClassicPubringPath, g.Env.PublicRing(), g.Keyring.List, WholeKeyIds);
  // Tags go by position in the list, so those set for an earlier list would mark other keys in
  // this one.
  g.Keyring.Tags.ClearAll();
  return count;
}

std::vector<uint32_t> TaggedKeyIds(const GroupServices& g, KeyNumber count) {
  std::vector<uint32_t> ids;
  for (KeyNumber i = 1; i <= count; ++i)
    if (g.Keyring.Tags.IsTagged(i)) ids.push_back(g.Keyring.List[i].KeyId);
  return ids;
}

void TagMembers(GroupServices& g, KeyNumber count, const std::vector<uint32_t>& members) {
  // Only adds tags, so earlier ones stay. Two keys with the same ID are both tagged.
  for (KeyNumber i = 1; i <= count; ++i)
    for (uint32_t id : members)
      if (g.Keyring.List[i].KeyId == id) g.Keyring.Tags.SetTag(i, true);
}

void ReleaseKeys(GroupServices& g, KeyNumber count) {
  ClearKeyList(g.Keyring.List, count);
  g.Keyring.Tags.ClearAll();
}

void CreateGroup(GroupServices& g) {
  g.Keyring.Tags.ClearAll();
  const ColorSet& c = g.Ui.Colors;
  // Columns 30 to 41 are 12 wide; less the two borders that leaves 10, the longest name a record
  // holds.
  if (!g.Ui.Windows.OpenWindow(30, 12, 41, 14, c.TitleColor, c.BorderColor, "Group name")) return;
  LineField field;
  field.X = 2;
  field.Y = 2;
  field.Width = 10;
  // The high half of a colour byte is the background, the low half the foreground: 0x1E gives 1
  // here, and would give 14 with the mask below.
  field.Back = static_cast<uint8_t>(c.BorderColor >> 4);
  field.Fore = static_cast<uint8_t>(c.HighlightColor & 0x0F);
  field.Fill = NameFill;
  field.UpperCase = true;
  field.Allowed = Chars(NameChars);
  const LineInputResult input = LineInput(g.Ui, field, "");
  const std::string& name = input.Text;
  g.Ui.Mouse.HideMouse();
  g.Ui.Windows.CloseWindow();
  if (input.End == InputEnd::Escape || name.empty()) return;

  std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (image && image->FindGroup(name)) {
    g.Ui.Con.CursorOff();
    const uint16_t answer = AskKey(g.Ui, " Group ~" + name + "~ exists, edit? ~Y~/n ",
                                   c.BorderColor, c.NormalColor, c.HighlightColor);
    // Any answer but Esc or N goes on to edit the group.
    if (answer != key::Esc && answer != key::Char('N')) EditGroup(g, name);
    g.Ui.Con.CursorOn();
    return;
  }
  // Without a file the first group starts a new image, which SaveGroupFile then writes.
  if (!image) image = GroupFileImage::Empty();
  // The new group is kept, without members, whatever happens in the browser.
  if (!image->AppendGroup(name, {})) {
    Box(g, GroupWriteFailureText(EFBIG));
    return;
  }
  // Must come before the browser: StoreMembers reads the file again and can only replace the
  // members of a group it finds there.
  if (!SaveGroupFile(g, *image)) return;
  {
    const HeldKeys keys(g);
    if (PickMembers(g, keys.Count, name)) StoreMembers(g, name, TaggedKeyIds(g, keys.Count));
  }
  g.Ui.Mouse.ShowMouse();
}

void EditGroups(GroupServices& g) {
  const std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (!image) {
    CreateGroup(g);
    return;
  }
  if (image->Groups.empty()) {
    Box(g, NoGroupsText);
    return;
  }
  GroupChooser chooser(g.Ui, image->Names());
  if (chooser.Open()) {
    // The index fits because Names() lists the groups in file order. This image supplies just the
    // names; EditGroup reads the members afresh each time, so an earlier edit in this loop is
    // seen.
    for (int picked; (picked = chooser.Pick()) >= 0;)
      EditGroup(g, image->Groups[static_cast<size_t>(picked)].Name());
    chooser.Close();
  }
  g.Ui.Mouse.ShowMouse();
}

void EditGroup(GroupServices& g, const std::string& name) {
  g.Ui.Con.CursorOff();
  const std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (!image) return;
  {
    // Has to precede TagMembers, since reading the keyring clears the tags.
    const HeldKeys keys(g);
    if (image->Groups.empty()) {
      Box(g, NoGroupsText);
      return;
    }
    TagMembers(g, keys.Count, image->Members(name));
    // A member whose key has left the keyring cannot be tagged: confirming drops it.
    if (PickMembers(g, keys.Count, name)) StoreMembers(g, name, TaggedKeyIds(g, keys.Count));
  }
  g.Ui.Con.CursorOn();
}

void RemoveGroupCommand(GroupServices& g) {
  g.Ui.Con.SaveScreen();
  const std::optional<GroupFileImage> image = OpenGroupFile(g);
  if (image && image->Groups.empty()) Box(g, NoGroupsText);
  if (image && !image->Groups.empty()) {
    GroupChooser chooser(g.Ui, image->Names());
    int picked = -1;
    if (chooser.Open()) picked = chooser.Pick();
    chooser.Close();
    g.Ui.Con.ClearRegion();
    if (picked >= 0) {
      const std::string name = image->Groups[static_cast<size_t>(picked)].Name();
      // Removed from the file as it is now, at once and without asking.
      GroupFileCheck check = GroupFileCheck::Ok;
      // The name, not the picked index, is carried over to this second image, where positions may
      // differ. Every group with that name goes.
      GroupFileImage now;
      if (g.Store.Read(check, now)) {
        // Unlike OpenGroupFile, a damaged file here gives a notice and the command ends normally,
        // with nothing written.
        if (check != GroupFileCheck::Ok) {
          Box(g, RemoveReadErrorText);
        } else {
          now.RemoveGroup(name);
          SaveGroupFile(g, now);
        }
      }
    }
  }
  g.Ui.Con.RestoreScreen();
}

}  // namespace wx
