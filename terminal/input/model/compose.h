// Characters that are typed as two keys, and the check of what may follow what in Thai.
#pragma once

#include <cstdint>
#include <optional>

namespace terminal {

// In the host's supplemental set: DEC's own, or else ISO Latin-1.
std::optional<std::uint8_t> ComposeLookup(char first, char second, bool decSupplemental);

class ThaiInputCheck {
 public:
  // An accepted character is remembered for the next.
  bool CheckThaiInput(std::uint8_t character);

 private:
  std::uint8_t last_ = 0;
  std::uint8_t beforeLast_ = 0;
};

}  // namespace terminal
