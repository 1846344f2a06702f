#include "terminal/shell/model/window_placement.h"

#include <algorithm>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace terminal {
namespace {

// Each 32-bit value keeps its low 16 bits.
std::int16_t Narrow(int value) { return static_cast<std::int16_t>(value); }

void PackRectangle(base::ByteWriter& out, const StoredRectangle& rectangle) {
  for (const int value : rectangle) out.I16(Narrow(value));
}

StoredRectangle UnpackRectangle(base::ByteReader& in) {
  StoredRectangle rectangle{};
  for (int& value : rectangle) value = in.I16();
  return rectangle;
}

void PackPlace(base::ByteWriter& out, const WindowPlace& place, std::uint8_t kept) {
  PackRectangle(out, {place.x, place.y, place.x + place.width, place.y + place.height});
  out.U8(static_cast<std::uint8_t>(place.state)).U8(kept);
}

WindowPlace UnpackPlace(base::ByteReader& in, std::uint8_t& kept) {
  const auto [left, top, right, bottom] = UnpackRectangle(in);
  // The show state is carried as it was stored; a value that names no state shows the window normally.
  WindowPlace place{left, top, right - left, bottom - top, ShowState{in.U8()}};
  kept = in.U8();
  return place;
}

}  // namespace

base::ByteVector PackCompactRecord(const WindowPlacement& placement) {
  const KeptPlacementFields& kept = placement.kept;
  base::ByteWriter out;
  out.U8(kept.head[0]).U8(kept.head[1]).U16(kept.values[0]).U16(kept.values[1]);
  PackPlace(out, placement.main, kept.afterMain);
  PackRectangle(out, kept.second);
  out.U8(kept.afterSecond[0]).U8(kept.afterSecond[1]);
  PackPlace(out, placement.commandWindow, kept.afterCommandWindow);
  out.U16(placement.commandWindowOpen);
  PackRectangle(out, kept.last);
  return out.Take();
}

// A shorter record, from an older file, is read as if the bytes that it lacks were zero.
std::optional<WindowPlacement> UnpackCompactRecord(base::ByteSpan bytes) {
  std::array<std::uint8_t, kStoredPlacementSize> whole{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), whole.size()), whole.begin());
  base::ByteReader in(whole);
  WindowPlacement placement;
  KeptPlacementFields& kept = placement.kept;
  kept.head = {in.U8(), in.U8()};
  kept.values = {in.U16(), in.U16()};
  placement.main = UnpackPlace(in, kept.afterMain);
  kept.second = UnpackRectangle(in);
  kept.afterSecond = {in.U8(), in.U8()};
  placement.commandWindow = UnpackPlace(in, kept.afterCommandWindow);
  placement.commandWindowOpen = in.U16();
  kept.last = UnpackRectangle(in);
  return placement;
}

}  // namespace terminal
