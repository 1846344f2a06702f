// The keyboards that the editor and the on-screen keyboard draw: rows of keys, each with its label, its width and the
// code that a click on it reports.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kmp {

// A key's code: on a PC keyboard the editor's form of the key (the virtual key, with kExtended for the keys of the
// editing and cursor blocks); on a terminal keyboard a terminal command with kCommand, or the character it types.
using KeyCodeValue = std::uint16_t;
inline constexpr KeyCodeValue kExtended = 0x100;
inline constexpr KeyCodeValue kCommand = 0x8000;

// The modifier keys report these, so that a click on one toggles it.
enum class ModifierKey : KeyCodeValue { Shift = 0x10, Ctrl = 0x11, Alt = 0x12 };

// Widths and gaps in quarters of a standard key.
struct LayoutKey {
  std::string_view label;
  KeyCodeValue code = 0;
  std::uint8_t width = 4;
  std::uint8_t gap = 0;           // before the key
  std::string_view shifted = {};  // the label's upper half, on keys that type two characters
};

// The parts of a row follow one another; keyboards of one kind share some.
struct LayoutRow {
  std::uint8_t gapAbove = 0;
  std::array<std::span<const LayoutKey>, 3> parts = {};
};

enum class KeyboardFamily { Pc, Vt, Wyse };

// How a picture of a keyboard looks: its colours, and the face of its labels.
enum class KeyboardColors : int { Standard = 0, System = 1, Contrast = 2 };
inline constexpr int kKeyboardColorsCount = 3;
enum class KeyLabels : int { Plain = 0, Bold = 1, Italic = 2 };
inline constexpr int kKeyLabelsCount = 3;

struct KeyboardLayout {
  std::string_view name;
  KeyboardFamily family;
  std::span<const LayoutRow> rows;
};

// The layout of that name, without regard to case; the US PC keyboard for a name that none has.
const KeyboardLayout& FindKeyboardLayout(std::string_view name);

// Measures in quarters of a standard key.
int LayoutWidth(const KeyboardLayout& layout);
int LayoutHeight(const KeyboardLayout& layout);

struct KeyPlace {
  const LayoutKey* key = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;  // in pixels
};
// Where each key stands when a quarter is `unit` pixels wide; `visit` gets every key in order.
template <class Visit>
void ForEachKeyPlace(const KeyboardLayout& layout, int unit, Visit visit) {
  int top = 0;
  for (const LayoutRow& row : layout.rows) {
    top += row.gapAbove * unit;
    int left = 0;
    for (const std::span<const LayoutKey> part : row.parts) {
      for (const LayoutKey& key : part) {
        left += key.gap * unit;
        visit(KeyPlace{&key, left, top, left + key.width * unit, top + 4 * unit});
        left += key.width * unit;
      }
    }
    top += 4 * unit;
  }
}
// A picture of the layout: the margin around its keys, in pixels, and the scale and corner at which it fits an area.
inline constexpr int kPictureMargin = 4;
struct PictureFit {
  int unit = 1;  // pixels a quarter key
  int left = 0, top = 0;
};
PictureFit FitPicture(const KeyboardLayout& layout, int width, int height);

// The place of the first key with that code; an empty place when the layout has none.
KeyPlace FindKeyPlace(const KeyboardLayout& layout, int unit, KeyCodeValue code);
// The key under a point; null between keys.
const LayoutKey* KeyAt(const KeyboardLayout& layout, int unit, int x, int y);

}  // namespace kmp
