#include "control/start_screen.h"

#include <random>
#include <string>

#include "platform/cp437.h"

namespace wx {

namespace {

// Eight rows of 72 columns spelling the program's name; '#' is a full block.
constexpr const char* Logo[8] = {
    "##       ##                                 ##                          ",
    "##       ##                                 ##                          ",
    "##       ##  #########  ## ######    #########   #########  ##      ##  ",
    "##   #   ## ##       ## ###     ##  ##      ##          ##   ##    ##   ",
    "##  ###  ## ########### ##      ##  ##      ##   ##########    ####     ",
    "## ## ## ## ##          ##      ##  ##      ##  ##      ##     ####     ",
    "####   #### ##       ## ##      ##  ##      ##  ##      ##   ##    ##   ",
    "###     ###  #########  ##      ##   ######## #  ######## # ##      ##  ",
};

enum class Role { Border, Highlight, Title };
struct TitlePiece {
  wx::Role Role;  // qualified: the member takes the type's name
  const char* Text;
};
// The title line, in nine pieces; the third is right-aligned in a field of 76 columns
// less the two pieces before it, so the version lands at the right edge.
constexpr TitlePiece Title[9] = {
    {Role::Border, " "},      {Role::Highlight, "Wendax"},
    {Role::Title, "PGP front-end for FidoNet mail "},
    {Role::Border, ""},       {Role::Title, "v"},
    {Role::Highlight, "1"},   {Role::Title, "."},
    {Role::Highlight, "0"},   {Role::Border, ""},
};

uint8_t AttrOf(Role role, const ColorSet& c) {
  switch (role) {
    case Role::Highlight: return c.HighlightColor;
    case Role::Title: return c.TitleColor;
    default: return c.BorderColor;
  }
}

}  // namespace

void DrawTitleAndLogo(Console& con, const ColorSet& colors) {
  con.GotoXY(1, 1);
  for (int i = 0; i < 9; ++i) {
    con.SetTextAttr(AttrOf(Title[i].Role, colors));
    if (i == 2) {
      const int field = 76 - static_cast<int>(std::char_traits<char>::length(Title[0].Text) +
                                              std::char_traits<char>::length(Title[1].Text));
      con.WriteText(Title[i].Text, field);
    } else {
      con.WriteText(Title[i].Text);
    }
  }
  con.SetTextAttr(0x07);
  con.GotoXY(5, 15);
  con.WriteLine();
  for (const char* row : Logo) {
    std::string line(row);
    for (char& ch : line)
      if (ch == '#') ch = static_cast<char>(0xDB);
    con.GotoXY(1, con.WhereY());
    con.WriteText(line);
    if (con.WhereY() < 23) con.GotoXY(1, con.WhereY() + 1);
  }
  con.GotoXY(1, 5);
}

void DrawStartScreen(Console& con, const ColorSet& colors) {
  con.SetTextAttr(0x07);
  con.ClearRegion();
  std::minstd_rand rng(con.Time().RandomSeed());
  for (int i = 0; i < 174; ++i) {
    const int col = static_cast<int>(rng() % 80), row = static_cast<int>(rng() % 25);
    const uint8_t ch = (rng() % 2) ? 250 : '.';
    const uint8_t attr = (rng() % 3) == 0 ? 9 : 1;
    // A draw of 0 leaves the dot in the top-left cell, which the title covers.
    const int x = col == 0 || row == 0 ? 1 : col, y = col == 0 || row == 0 ? 1 : row;
    con.Screen().At(x, y) = {Cp437ToUnicode(ch), attr};
  }
  DrawTitleAndLogo(con, colors);
}

}  // namespace wx
