// A menu as plain values: the items in order, those of a pop-up between the pop-up and its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace terminal {

// This plus the number of a command is a menu id for it, whatever the menus hold. The entries of lists have such ids.
inline constexpr unsigned kCommandMenuIds = 20000;

// Documents store these numbers.
enum class MenuItemKind : std::uint32_t { Popup = 3, EndOfPopup = 4, Command = 5, Separator = 6 };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::Separator;
  // A text of the language library is used while its id is not 0.
  std::uint32_t captionId = 0;
  std::uint32_t statusId = 0;
  int command = 0;
  std::string caption = {};
  std::string status = {};
  base::ByteVector action = {};  // in its stored form; without one the item runs its command

  bool operator==(const MenuItem&) const = default;
};

using MenuModel = std::vector<MenuItem>;

enum class MenuKind { Main, Context };

}  // namespace terminal
