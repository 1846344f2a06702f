// Helpers for the terminal's many words of flags.
#pragma once

#include <type_traits>

#include "base/enums.h"

namespace terminal {

// Gives flags a value for the length of a scope, and then puts them back as they were.
template <class Bit>
class [[nodiscard]] ScopedFlags {
 public:
  ScopedFlags(base::Flags<Bit>& flags, std::type_identity_t<base::Flags<Bit>> bits, bool on = true)
      : flags_(flags), bits_(bits), earlier_(flags & bits) {
    flags_.Set(bits_, on);
  }
  ScopedFlags(const ScopedFlags&) = delete;
  ScopedFlags& operator=(const ScopedFlags&) = delete;
  ~ScopedFlags() {
    flags_.Clear(bits_);
    flags_.Set(earlier_);
  }

 private:
  base::Flags<Bit>& flags_;
  base::Flags<Bit> bits_;
  base::Flags<Bit> earlier_;
};

}  // namespace terminal

// Declares `Set` as the set of `Bit`s and lets two bits be joined with |.
#define TERMINAL_FLAGS(Set, Bit)                                        \
  constexpr base::Flags<Bit> operator|(Bit a, Bit b) { return {a, b}; } \
  using Set = base::Flags<Bit>
