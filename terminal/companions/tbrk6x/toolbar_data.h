// What a toolbar is made of, as plain values. The toolbar control, the shell and the settings documents share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace terminal {

enum class DockSide : std::uint16_t { Floating = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

struct ToolbarOptions {
  bool pictures = true;
  bool labels = false;
  bool tooltips = true;
  bool statusHelp = true;  // the status line describes the button under the pointer
  bool largeButtons = false;
  bool movable = true;  // a double click on its background docks or floats it

  bool operator==(const ToolbarOptions&) const = default;
};

// Crosses into the toolbar control, so it holds no library type.
struct ToolbarDescription {
  static constexpr std::uint16_t kRelativeToTerminal = 0x0400;
  static constexpr std::uint16_t kTroubleshooting = 0x4000;  // describes the troubleshooting toolbar
  static constexpr std::uint16_t kCurrentVersion = 6;

  std::int32_t x = 0;  // of a floating toolbar, from the main window's corner
  std::int32_t y = 0;
  std::uint16_t rows = 0;
  std::uint16_t width = 0;
  bool visible = false;
  std::uint16_t flags = 0x0700;
  ToolbarOptions options;
  DockSide dock = DockSide::Top;
  std::uint16_t version = 0;
  char name[65] = {};

  bool operator==(const ToolbarDescription&) const = default;
};

struct ToolbarButton {
  static constexpr std::uint16_t kSeparator = 0x0001;  // a gap comes before the button
  static constexpr std::uint16_t kPressed = 0x0002;
  static constexpr std::uint16_t kDisabled = 0x0004;
  static constexpr std::uint16_t kFunctionKey = 0x0008;
  static constexpr size_t kLongestText = 32;
  static constexpr size_t kLongestTooltip = 64;
  static constexpr size_t kLongestDescription = 128;

  std::string text = {};
  std::string tooltip = {};
  std::string description = {};
  base::ByteVector action = {};  // in its stored form; empty for none
  // Packed device-independent bitmaps; either may be empty.
  base::ByteVector smallPicture = {};
  base::ByteVector largePicture = {};
  std::uint16_t state = 0;

  bool operator==(const ToolbarButton&) const = default;
};

struct ToolbarData {
  ToolbarDescription description;
  std::vector<ToolbarButton> buttons;

  bool operator==(const ToolbarData&) const = default;
};

}  // namespace terminal
