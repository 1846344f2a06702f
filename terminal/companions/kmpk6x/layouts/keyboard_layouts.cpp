/*
 * Describes three keyboards as constant tables and answers questions of size and place about them.
 * Keys stand in arrays from left to right, a row joins up to three such arrays, and a layout is a
 * list of rows. Widths and gaps are counted in quarters of a normal key, so one integer, the unit,
 * scales a whole picture. A caller can find a layout by name, get the unit from FitPicture and
 * pass it to FindKeyPlace or KeyAt. The tables last as long as the program, so the references and
 * key pointers handed out stay valid.
 */
#include "terminal/companions/kmpk6x/layouts/keyboard_layouts.h"

#include <algorithm>
#include <cctype>

#include "terminal/common/command_id.h"

namespace kmp {
namespace {

using terminal::CommandId;

// The kCommand bit tells a command from a character or virtual key within the one code; the
// keyboard window tests it before it applies Shift or Ctrl.
constexpr KeyCodeValue Command(CommandId id) { return static_cast<KeyCodeValue>(kCommand | static_cast<int>(id)); }
// The kExtended bit keeps apart keys that share a virtual key: Enter beside the letters is 0x0D
// alone, while Enter of the number pad has the bit too, so a search by code finds the right one.
constexpr KeyCodeValue Grey(int virtualKey) { return static_cast<KeyCodeValue>(kExtended | virtualKey); }
constexpr KeyCodeValue Modifier(ModifierKey key) { return static_cast<KeyCodeValue>(key); }

// Virtual keys of Windows, by the key that carries them on a US keyboard.
enum : KeyCodeValue {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkSnapshot = 0x2C,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkNumpad0 = 0x60,
  kVkMultiply = 0x6A,
  kVkAdd = 0x6B,
  kVkSubtract = 0x6D,
  kVkDecimal = 0x6E,
  kVkDivide = 0x6F,
  kVkF1 = 0x70,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkSemicolon = 0xBA,
  kVkEquals = 0xBB,
  kVkComma = 0xBC,
  kVkMinus = 0xBD,
  kVkPeriod = 0xBE,
  kVkSlash = 0xBF,
  kVkGrave = 0xC0,
  kVkOpenBracket = 0xDB,
  kVkBackslash = 0xDC,
  kVkCloseBracket = 0xDD,
  kVkQuote = 0xDE,
};

constexpr KeyCodeValue F(int number) { return static_cast<KeyCodeValue>(kVkF1 + number - 1); }
constexpr KeyCodeValue Pad(int digit) { return static_cast<KeyCodeValue>(kVkNumpad0 + digit); }
// The virtual key of a letter is the code of its capital, so c must be upper case: a lower-case a
// is 0x61, the virtual key of the number pad's 1.
constexpr KeyCodeValue Letter(char c) { return static_cast<KeyCodeValue>(c); }

// ---- The PC keyboard with 101 keys.

constexpr LayoutKey kPcRow0[] = {
    {"Esc", kVkEscape},    {"F1", F(1), 4, 4},
    {"F2", F(2)},          {"F3", F(3)},
    {"F4", F(4)},          {"F5", F(5), 4, 2},
    {"F6", F(6)},          {"F7", F(7)},
    {"F8", F(8)},          {"F9", F(9), 4, 2},
    {"F10", F(10)},        {"F11", F(11)},
    {"F12", F(12)},        {"Prt Sc", kVkSnapshot, 4, 2},
    {"Scr Lk", kVkScroll}, {"Pause", kVkPause},
};
// The third value is the width, 4 unless given, the fourth the gap to the left and the fifth the
// character with Shift. Thirteen keys of 4 and a Backspace of 8 make 60 quarters, the width of the
// typing block in each PC row from here down.
constexpr LayoutKey kPcRow1[] = {
    {"`", kVkGrave, 4, 0, "~"},  {"1", '1', 4, 0, "!"},     {"2", '2', 4, 0, "@"},
    {"3", '3', 4, 0, "#"},       {"4", '4', 4, 0, "$"},     {"5", '5', 4, 0, "%"},
    {"6", '6', 4, 0, "^"},       {"7", '7', 4, 0, "&"},     {"8", '8', 4, 0, "*"},
    {"9", '9', 4, 0, "("},       {"0", '0', 4, 0, ")"},     {"-", kVkMinus, 4, 0, "_"},
    {"=", kVkEquals, 4, 0, "+"}, {"Backspace", kVkBack, 8}, {"Ins", Grey(kVkInsert), 4, 2},
    {"Home", Grey(kVkHome)},     {"Pg Up", Grey(kVkPrior)}, {"Num Lock", kVkNumLock, 4, 2},
    {"/", Grey(kVkDivide)},      {"*", kVkMultiply},        {"-", kVkSubtract},
};
constexpr LayoutKey kPcRow2[] = {
    {"Tab", kVkTab, 6},
    {"Q", Letter('Q')},
    {"W", Letter('W')},
    {"E", Letter('E')},
    {"R", Letter('R')},
    {"T", Letter('T')},
    {"Y", Letter('Y')},
    {"U", Letter('U')},
    {"I", Letter('I')},
    {"O", Letter('O')},
    {"P", Letter('P')},
    {"[", kVkOpenBracket, 4, 0, "{"},
    {"]", kVkCloseBracket, 4, 0, "}"},
    {"\\", kVkBackslash, 6, 0, "|"},
    {"Del", Grey(kVkDelete), 4, 2},
    {"End", Grey(kVkEnd)},
    {"Pg Dn", Grey(kVkNext)},
    {"7", Pad(7), 4, 2},
    {"8", Pad(8)},
    {"9", Pad(9)},
    {"+", kVkAdd},
};
// The gap of 16 stands in for the editing keys, which have none in this row: 60 + 16 puts the 4 at
// 76, under the 7.
constexpr LayoutKey kPcRow3[] = {
    {"Caps Lock", kVkCapital, 7},
    {"A", Letter('A')},
    {"S", Letter('S')},
    {"D", Letter('D')},
    {"F", Letter('F')},
    {"G", Letter('G')},
    {"H", Letter('H')},
    {"J", Letter('J')},
    {"K", Letter('K')},
    {"L", Letter('L')},
    {";", kVkSemicolon, 4, 0, ":"},
    {"'", kVkQuote, 4, 0, "\""},
    {"Enter", kVkReturn, 9},
    {"4", Pad(4), 4, 16},
    {"5", Pad(5)},
    {"6", Pad(6)},
};
// The arrow starts at 60 + 6 = 66, over the down arrow of the next row, and ends at 70, so the 1
// needs another 6 to reach 76.
constexpr LayoutKey kPcRow4[] = {
    {"Shift", Modifier(ModifierKey::Shift), 9},
    {"Z", Letter('Z')},
    {"X", Letter('X')},
    {"C", Letter('C')},
    {"V", Letter('V')},
    {"B", Letter('B')},
    {"N", Letter('N')},
    {"M", Letter('M')},
    {",", kVkComma, 4, 0, "<"},
    {".", kVkPeriod, 4, 0, ">"},
    {"/", kVkSlash, 4, 0, "?"},
    {"Shift", Modifier(ModifierKey::Shift), 11},
    {"↑", Grey(kVkUp), 4, 6},
    {"1", Pad(1), 4, 6},
    {"2", Pad(2)},
    {"3", Pad(3)},
    {"Enter", Grey(kVkReturn)},
};
constexpr LayoutKey kPcRow5[] = {
    {"Ctrl", Modifier(ModifierKey::Ctrl), 6},
    {"Alt", Modifier(ModifierKey::Alt), 6, 3},
    {"", kVkSpace, 30},
    {"Alt", Modifier(ModifierKey::Alt), 6},
    {"Ctrl", Modifier(ModifierKey::Ctrl), 6, 3},
    {"←", Grey(kVkLeft), 4, 2},
    {"↓", Grey(kVkDown)},
    {"→", Grey(kVkRight)},
    {"0", Pad(0), 8, 2},
    {".", kVkDecimal},
};
// The first number is the gap above the row; the 2 sets the function keys off from the typing
// keys. With six rows of 4 the height is 26.
constexpr LayoutRow kPcRows[] = {{0, {kPcRow0}}, {2, {kPcRow1}}, {0, {kPcRow2}},
                                 {0, {kPcRow3}}, {0, {kPcRow4}}, {0, {kPcRow5}}};

// ---- The typing keys that the terminal keyboards share: they send the characters on them.

constexpr LayoutKey kTerminalDigits[] = {
    {"1", '1', 4, 0, "!"}, {"2", '2', 4, 0, "@"}, {"3", '3', 4, 0, "#"}, {"4", '4', 4, 0, "$"},
    {"5", '5', 4, 0, "%"}, {"6", '6', 4, 0, "^"}, {"7", '7', 4, 0, "&"}, {"8", '8', 4, 0, "*"},
    {"9", '9', 4, 0, "("}, {"0", '0', 4, 0, ")"}, {"-", '-', 4, 0, "_"}, {"=", '=', 4, 0, "+"},
};
// Letters carry the lower-case character and no upper one, since Typed makes the capital itself:
// Shift turns q into Q, Ctrl turns it into 0x11. The brackets name their upper characters because
// toupper would leave them as they are.
constexpr LayoutKey kTerminalTopLetters[] = {
    {"Q", 'q'},
    {"W", 'w'},
    {"E", 'e'},
    {"R", 'r'},
    {"T", 't'},
    {"Y", 'y'},
    {"U", 'u'},
    {"I", 'i'},
    {"O", 'o'},
    {"P", 'p'},
    {"[", '[', 4, 0, "{"},
    {"]", ']', 4, 0, "}"},
};
constexpr LayoutKey kTerminalHomeLetters[] = {
    {"A", 'a'},
    {"S", 's'},
    {"D", 'd'},
    {"F", 'f'},
    {"G", 'g'},
    {"H", 'h'},
    {"J", 'j'},
    {"K", 'k'},
    {"L", 'l'},
    {";", ';', 4, 0, ":"},
    {"'", '\'', 4, 0, "\""},
};
constexpr LayoutKey kTerminalBottomLetters[] = {
    {"Z", 'z'}, {"X", 'x'}, {"C", 'c'}, {"V", 'v'}, {"B", 'b'}, {"N", 'n'}, {"M", 'm'},
};

// ---- The VT keyboard: function keys in groups, the editing keypad with Find to Next Screen, and PF1 to PF4.

constexpr LayoutKey kVtRow0[] = {
    {"Hold Screen", Command(CommandId::VtHoldScreen)},
    {"Print Screen", Command(CommandId::VtPrintScreen)},
    {"Set-Up", Command(CommandId::EmulationSetup)},
    {"Data Talk", 0},
    {"Break", Command(CommandId::VtBreak)},
    {"F6", Command(CommandId::VtF6), 4, 3},
    {"F7", Command(CommandId::VtF7)},
    {"F8", Command(CommandId::VtF8)},
    {"F9", Command(CommandId::VtF9)},
    {"F10", Command(CommandId::VtF10)},
    {"F11", Command(CommandId::VtF11), 4, 3},
    {"F12", Command(CommandId::VtF12)},
    {"F13", Command(CommandId::VtF13)},
    {"F14", Command(CommandId::VtF14)},
    {"Help", Command(CommandId::VtF15), 4, 3},
    {"Do", Command(CommandId::VtF16), 8},
    {"F17", Command(CommandId::VtF17), 4, 3},
    {"F18", Command(CommandId::VtF18)},
    {"F19", Command(CommandId::VtF19)},
    {"F20", Command(CommandId::VtF20)},
};
constexpr LayoutKey kVtRow1Left[] = {{"`", '`', 6, 0, "~"}};
constexpr LayoutKey kVtRow1Right[] = {
    {"<X]", Command(CommandId::VtBackArrow), 6},
    {"Find", Command(CommandId::VtFind), 4, 3},
    {"Insert Here", Command(CommandId::VtInsertHere)},
    {"Remove", Command(CommandId::VtRemove)},
    {"PF1", Command(CommandId::VtPf1), 4, 3},
    {"PF2", Command(CommandId::VtPf2)},
    {"PF3", Command(CommandId::VtPf3)},
    {"PF4", Command(CommandId::VtPf4)},
};
constexpr LayoutKey kVtRow2Left[] = {{"Tab", Command(CommandId::Tab), 6}};
constexpr LayoutKey kVtRow2Right[] = {
    {"Return", Command(CommandId::Return), 6},
    {"Select", Command(CommandId::VtSelect), 4, 3},
    {"Prev Screen", Command(CommandId::VtPrevScreen)},
    {"Next Screen", Command(CommandId::VtNextScreen)},
    {"7", Command(CommandId::Vt7), 4, 3},
    {"8", Command(CommandId::Vt8)},
    {"9", Command(CommandId::Vt9)},
    {"-", Command(CommandId::VtMinus)},
};
constexpr LayoutKey kVtRow3Left[] = {{"Ctrl", Modifier(ModifierKey::Ctrl), 5},
                                     {"Lock", Command(CommandId::CapsLockToggle), 5}};
// The gap of 18 puts the 4 at 78, under the 7 above, which comes after 60 for typing, 3 + 12 for
// the editing keys and 3 more.
constexpr LayoutKey kVtRow3Right[] = {
    {"\\", '\\', 6, 0, "|"},        {"4", Command(CommandId::Vt4), 4, 18}, {"5", Command(CommandId::Vt5)},
    {"6", Command(CommandId::Vt6)}, {",", Command(CommandId::VtComma)},
};
// The narrower Shift leaves room for the key of < and >, so 7 + 4 + 28 + 12 + 9 is 60 again.
constexpr LayoutKey kVtRow4Left[] = {{"Shift", Modifier(ModifierKey::Shift), 7}, {"<", '<', 4, 0, ">"}};
// Comma and period name themselves as their upper character, because < and > have a key of their
// own on this keyboard. With none named, Typed would send the same, but KeyPlaceOf would answer
// TypingKey instead of ShiftedKey.
constexpr LayoutKey kVtRow4Right[] = {
    {",", ',', 4, 0, ","},
    {".", '.', 4, 0, "."},
    {"/", '/', 4, 0, "?"},
    {"Shift", Modifier(ModifierKey::Shift), 9},
    {"↑", Command(CommandId::CursorUp), 4, 7},
    {"1", Command(CommandId::Vt1), 4, 7},
    {"2", Command(CommandId::Vt2)},
    {"3", Command(CommandId::Vt3)},
    {"Enter", Command(CommandId::VtEnter)},
};
constexpr LayoutKey kVtRow5[] = {
    {"Compose Character", Command(CommandId::VtCompose), 10, 3},
    {"", ' ', 36},
    {"←", Command(CommandId::CursorLeft), 4, 14},
    {"↓", Command(CommandId::CursorDown)},
    {"→", Command(CommandId::CursorRight)},
    {"0", Command(CommandId::Vt0), 8, 3},
    {".", Command(CommandId::VtDecimal)},
};
constexpr LayoutRow kVtRows[] = {
    {0, {kVtRow0}},
    {2, {kVtRow1Left, kTerminalDigits, kVtRow1Right}},
    {0, {kVtRow2Left, kTerminalTopLetters, kVtRow2Right}},
    {0, {kVtRow3Left, kTerminalHomeLetters, kVtRow3Right}},
    {0, {kVtRow4Left, kTerminalBottomLetters, kVtRow4Right}},
    {0, {kVtRow5}},
};

// ---- The Wyse keyboard: sixteen function keys over the typing keys, and the editing keys beside them.

constexpr LayoutKey kWyseRow0[] = {
    {"F1", Command(CommandId::WyseF1)},         {"F2", Command(CommandId::WyseF2)},
    {"F3", Command(CommandId::WyseF3)},         {"F4", Command(CommandId::WyseF4)},
    {"F5", Command(CommandId::WyseF5), 4, 2},   {"F6", Command(CommandId::WyseF6)},
    {"F7", Command(CommandId::WyseF7)},         {"F8", Command(CommandId::WyseF8)},
    {"F9", Command(CommandId::WyseF9), 4, 2},   {"F10", Command(CommandId::WyseF10)},
    {"F11", Command(CommandId::WyseF11)},       {"F12", Command(CommandId::WyseF12)},
    {"F13", Command(CommandId::WyseF13), 4, 2}, {"F14", Command(CommandId::WyseF14)},
    {"F15", Command(CommandId::WyseF15)},       {"F16", Command(CommandId::WyseF16)},
};
// Esc, Back Space, Tab and Return send control characters here, not commands. These lie below @,
// so Typed passes them unchanged with Shift or Ctrl held.
constexpr LayoutKey kWyseRow1Left[] = {{"Esc", 0x1B}};
constexpr LayoutKey kWyseRow1Right[] = {
    {"`", '`', 4, 0, "~"},
    {"Back Space", 0x08, 4},
    {"Ins Line", Command(CommandId::WyseInsertLine), 4, 2},
    {"Del Line", Command(CommandId::WyseDeleteLine)},
    {"Clr Line", Command(CommandId::WyseClearLine)},
};
constexpr LayoutKey kWyseRow2Left[] = {{"Tab", 0x09, 6}};
constexpr LayoutKey kWyseRow2Right[] = {
    {"Del", Command(CommandId::WyseSendDel), 6},
    {"Ins Char", Command(CommandId::WyseInsertChar), 4, 2},
    {"Del Char", Command(CommandId::WyseDeleteChar)},
    {"Clr Scrn", Command(CommandId::WyseClearPage)},
};
constexpr LayoutKey kWyseRow3Left[] = {{"Ctrl", Modifier(ModifierKey::Ctrl), 7}};
constexpr LayoutKey kWyseRow3Right[] = {
    {"Return", 0x0D, 9},
    {"Home", Command(CommandId::WyseHome), 4, 2},
    {"↑", Command(CommandId::WyseUp)},
    {"Page Up", Command(CommandId::WysePageUp)},
};
constexpr LayoutKey kWyseRow4Left[] = {{"Shift", Modifier(ModifierKey::Shift), 9}};
constexpr LayoutKey kWyseRow4Right[] = {
    {",", ',', 4, 0, "<"},
    {".", '.', 4, 0, ">"},
    {"/", '/', 4, 0, "?"},
    {"Shift", Modifier(ModifierKey::Shift), 11},
    {"←", Command(CommandId::WyseLeft), 4, 2},
    {"↓", Command(CommandId::WyseDown)},
    {"→", Command(CommandId::WyseRight)},
};
// Funct has code 0, for which a click calls KeyWithoutFunction. Page Down is 12 wide to span the
// three arrow keys above it.
constexpr LayoutKey kWyseRow5[] = {
    {"Funct", 0, 6},
    {"Caps Lock", Command(CommandId::CapsLockToggle), 6},
    {"", ' ', 36},
    {"Print", Command(CommandId::WysePrintScreen), 6},
    {"Send", Command(CommandId::WyseSend), 6},
    {"Page Down", Command(CommandId::WysePageDown), 12, 2},
};
constexpr LayoutRow kWyseRows[] = {
    {0, {kWyseRow0}},
    {2, {kWyseRow1Left, kTerminalDigits, kWyseRow1Right}},
    {0, {kWyseRow2Left, kTerminalTopLetters, kWyseRow2Right}},
    {0, {kWyseRow3Left, kTerminalHomeLetters, kWyseRow3Right}},
    {0, {kWyseRow4Left, kTerminalBottomLetters, kWyseRow4Right}},
    {0, {kWyseRow5}},
};

// FindKeyboardLayout picks its fallbacks by index, so a change of the order PC, VT, Wyse must be
// made there too.
constexpr KeyboardLayout kLayouts[] = {
    {"kbpcus01", KeyboardFamily::Pc, kPcRows},
    {"kbvtust", KeyboardFamily::Vt, kVtRows},
    {"kbwyust", KeyboardFamily::Wyse, kWyseRows},
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

bool StartsIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameIgnoringCase(text.substr(0, start.size()), start);
}

}  // namespace

// The national variants of a family are drawn with its US keys.
const KeyboardLayout& FindKeyboardLayout(std::string_view name) {
  // Whole names are tried before prefixes. The name kbvtde is no entry but starts with kbvt and
  // gets the VT keys; an empty or unknown name gets the PC keys, so there is a layout for whatever
  // name comes.
  for (const KeyboardLayout& layout : kLayouts) {
    if (SameIgnoringCase(layout.name, name)) return layout;
  }
  if (StartsIgnoringCase(name, "kbwy")) return kLayouts[2];
  if (StartsIgnoringCase(name, "kbvt")) return kLayouts[1];
  return kLayouts[0];
}

// In quarter keys, gaps included, for the widest row: the PC rows give 74, 92, 92, 88, 92 and 88,
// so the result is 92.
int LayoutWidth(const KeyboardLayout& layout) {
  int widest = 0;
  for (const LayoutRow& row : layout.rows) {
    int width = 0;
    for (const std::span<const LayoutKey> part : row.parts) {
      for (const LayoutKey& key : part) width += key.gap + key.width;
    }
    widest = std::max(widest, width);
  }
  return widest;
}

int LayoutHeight(const KeyboardLayout& layout) {
  int height = 0;
  for (const LayoutRow& row : layout.rows) height += row.gapAbove + 4;
  return height;
}

// Takes the largest whole unit that fits both ways. If 800 by 300 pixels remain inside the
// margins, the PC layout allows 800 / 92 = 8 across and 300 / 26 = 11 down, so the unit is 8.
PictureFit FitPicture(const KeyboardLayout& layout, int width, int height) {
  const int across = (width - 2 * kPictureMargin) / std::max(1, LayoutWidth(layout));
  const int down = (height - 2 * kPictureMargin) / std::max(1, LayoutHeight(layout));
  // At least 1 even where the area is too small; the offsets below can then be negative, as (50 -
  // 92) / 2 = -21 for a width of 50.
  const int unit = std::max(1, std::min(across, down));
  return {unit, (width - LayoutWidth(layout) * unit) / 2, (height - LayoutHeight(layout) * unit) / 2};
}

// The first match wins where two keys share a code, as both Shift keys do. Without a match the key
// stays null, which callers must test.
KeyPlace FindKeyPlace(const KeyboardLayout& layout, int unit, KeyCodeValue code) {
  KeyPlace found;
  ForEachKeyPlace(layout, unit, [&](const KeyPlace& place) {
    if (!found.key && place.key->code == code) found = place;
  });
  return found;
}

// Left and top edges belong to a key, right and bottom edges do not: where one key ends at 32 and
// the next begins there, x = 32 hits only the next. Between keys the result is null. The unit must
// be the one the picture is drawn with.
const LayoutKey* KeyAt(const KeyboardLayout& layout, int unit, int x, int y) {
  const LayoutKey* hit = nullptr;
  ForEachKeyPlace(layout, unit, [&](const KeyPlace& place) {
    if (x >= place.left && x < place.right && y >= place.top && y < place.bottom) hit = place.key;
  });
  return hit;
}

}  // namespace kmp
