#include "terminal/shell/model/window_placement.h"

#include <algorithm>
#include <array>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace terminal {
namespace {

// The stored record has room for more than is used: a head, a second window and a last rectangle.
constexpr size_t kHeadSize = 6;
constexpr size_t kPlaceSize = 10;
constexpr size_t kTailSize = 8;

void Pack(base::ByteWriter& out, const WindowPlace& place) {
  for (const int value : {place.x, place.y, place.width, place.height}) {
    out.I16(static_cast<std::int16_t>(std::clamp(value, INT16_MIN, INT16_MAX)));
  }
  out.U8(static_cast<std::uint8_t>(place.state)).U8(0);
}

WindowPlace Unpack(base::ByteReader& in) {
  WindowPlace place{in.I16(), in.I16(), in.I16(), in.I16(), ShowState{in.U8()}};
  if (place.state > ShowState::Maximized) place.state = ShowState::Normal;
  in.Skip(1);
  return place;
}

}  // namespace

base::ByteVector PackCompactRecord(const WindowPlacement& placement) {
  base::ByteWriter out;
  Pack(out.Zeros(kHeadSize), placement.main);
  Pack(out.Zeros(kPlaceSize), placement.commandWindow);
  return out.U16(placement.commandWindowOpen).Zeros(kTailSize).Take();
}

// A shorter record, from an older file, is read as if the bytes that it lacks were zero.
std::optional<WindowPlacement> UnpackCompactRecord(base::ByteSpan bytes) {
  std::array<std::uint8_t, kStoredPlacementSize> whole{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), whole.size()), whole.begin());
  base::ByteReader in(whole);
  WindowPlacement placement;
  in.Skip(kHeadSize);
  placement.main = Unpack(in);
  in.Skip(kPlaceSize);
  placement.commandWindow = Unpack(in);
  placement.commandWindowOpen = in.U16() != 0;
  return placement;
}

}  // namespace terminal
