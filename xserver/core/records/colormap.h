// Visuals, and colormaps with their cells.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "xserver/core/protocol/constants.h"
#include "xserver/core/resources/ids.h"
#include "xserver/core/support/dev_privates.h"

namespace xserver {

struct ScreenRec;

struct VisualRec {
  VisualID id = kNone;
  VisualClass visualClass = VisualClass::StaticGray;
  uint8_t bitsPerRgb = 0;
  uint16_t colormapEntries = 0;
  uint8_t planes = 0;
  Pixel redMask = 0;
  Pixel greenMask = 0;
  Pixel blueMask = 0;
  int offsetRed = 0;
  int offsetGreen = 0;
  int offsetBlue = 0;
};

// Whether clients can change the cells.
constexpr bool IsDynamicClass(VisualClass visualClass) { return (static_cast<int>(visualClass) & 1) != 0; }

// Whether a pixel holds a separate index for each of red, green and blue.
constexpr bool IsDecomposedClass(VisualClass visualClass) { return visualClass >= VisualClass::TrueColor; }

inline constexpr int16_t kAllocPrivate = -1;    // a read/write cell
inline constexpr int16_t kAllocTemporary = -2;  // taken for the server's own use

struct ColorEntry {
  Rgb local{};
  // Red, green and blue, where AllocColorPlanes made cells share their components.
  std::array<std::shared_ptr<uint16_t>, 3> shared;
  int16_t refcnt = 0;  // 0 free, above 0 read-only, or one of the two constants above

  bool IsShared() const { return shared[0] != nullptr; }
  Rgb Color() const { return IsShared() ? Rgb{*shared[0], *shared[1], *shared[2]} : local; }
};

struct ColorChannel {
  std::vector<ColorEntry> entries;
  int freeCount = 0;
  // Every reference that each client holds, duplicates included.
  std::array<std::vector<Pixel>, kMaxClients> clientPixels;
};

struct ColormapRec {
  const VisualRec* visual = nullptr;
  XID id = kNone;
  ScreenRec* screen = nullptr;
  VisualClass visualClass = VisualClass::StaticGray;
  bool isDefault = false;
  bool allAllocated = false;
  bool beingCreated = false;
  ColorChannel red;  // the only channel unless the class is decomposed
  ColorChannel green;
  ColorChannel blue;
  std::array<bool, kMaxClients> hasColorResource{};  // the client's cells are freed when it goes
  // One word for each colormap private index.
  std::vector<DevUnion> devPrivates;

  ColormapRec() = default;
  ColormapRec(const ColormapRec&) = delete;
  ColormapRec& operator=(const ColormapRec&) = delete;
  ~ColormapRec() {
    DestroyPrivateObjects(PrivateKind::Colormap, devPrivates.data(), static_cast<int>(devPrivates.size()));
  }
};

}  // namespace xserver
