// A server for the extension alone: clients with a byte order, a request buffer and the bytes
// written to them, and a resource table whose ids belong to clients as the server's do. The tests
// and the fuzzer run the extension on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "xserver/xie/pixels/uncompressed.h"
#include "xserver/xie/protocol/core_interface.h"
#include "xserver/xie/protocol/requests.h"
#include "xserver/xie/protocol/resources.h"

namespace xserver::xie {

// One connection as the extension sees it. The core calls read and write these fields, and tests
// look at them directly afterwards.
struct CoreClient {
  // The top bits of each id the client may create, see kClientShift.
  int index = 1;
  bool swapped = false;
  bool gone = false;
  bool ignored = false;
  uint16_t sequence = 0;
  std::vector<uint8_t> request;
  // Write only appends here, so replies, errors and events written in a row lie end to end.
  std::vector<uint8_t> output;
  uint32_t errorValue = 0;
  std::pair<uint32_t, uint32_t> cachedDrawableAndGC;  // as the drawable exports left them
};

namespace testing {

inline constexpr uint8_t kMajor = 140;
inline constexpr uint8_t kEventBase = 90;
inline constexpr uint8_t kErrorBase = 170;
// An id is the client's index above 22 bits of its own choice: client 1 owns 0x400000 to 0x7FFFFF.
inline constexpr int kClientShift = 22;

class FakeCore final : public CoreInterface {
 public:
  int ClientIndex(const CoreClient& client) const override { return client.index; }
  bool Swapped(const CoreClient& client) const override { return client.swapped; }
  bool Gone(const CoreClient& client) const override { return client.gone; }
  uint16_t Sequence(const CoreClient& client) const override { return client.sequence; }
  uint8_t MajorOpcode() const override { return kMajor; }
  // The span points into the client's own vector and is writable even through a const client, so
  // it goes stale once that vector is resized or replaced.
  std::span<uint8_t> Request(const CoreClient& client) const override {
    return const_cast<CoreClient&>(client).request;
  }
  void SetErrorValue(CoreClient& client, uint32_t value) override { client.errorValue = value; }
  void IgnoreClient(CoreClient& client) override { client.ignored = true; }
  void AttendClient(CoreClient& client) override { client.ignored = false; }
  void EndTurn() override {}
  // A fixed time keeps output that carries a timestamp the same from run to run.
  uint32_t TimeMillis() const override { return 4242; }
  void Write(CoreClient& client, std::span<const uint8_t> bytes) override {
    client.output.insert(client.output.end(), bytes.begin(), bytes.end());
  }
  bool Tracing() const override { return tracing; }
  void Trace(CoreClient&, TracedAs kind, std::span<const uint8_t> bytes) override {
    traced.push_back({kind, {bytes.begin(), bytes.end()}});
  }

  // An id is legal if it lies in the client's range and no resource of any kind has it. The kind
  // is the second half of the key, so the whole table is searched for the id alone.
  bool LegalNewId(CoreClient& client, uint32_t id) override {
    if (static_cast<int>(id >> kClientShift) != client.index) return false;
    for (const auto& [key, value] : resources_)
      if (key.first == id) return false;
    return true;
  }
  // Ids are handed out downwards from the top of the client's range, away from the low ones that
  // tests pick: the first for client 1 is 0x7FFFFF. One counter serves all clients, so no two
  // calls share the low bits until it wraps.
  uint32_t FakeClientId(const CoreClient& client) override {
    return (static_cast<uint32_t>(client.index) << kClientShift) | (0x3FFFFF - nextFake_++);
  }
  bool AddResource(uint32_t id, ResourceKind kind, void* value) override {
    resources_[{id, kind}] = value;
    return true;
  }
  // The kind is part of the key, so an id that exists as another kind gives null.
  void* LookupResource(uint32_t id, ResourceKind kind) override {
    const auto found = resources_.find({id, kind});
    return found == resources_.end() ? nullptr : found->second;
  }
  // The entry leaves the table before the value is deleted, so that code run by the deletion
  // already finds the id free. An unknown id is ignored.
  void FreeResource(uint32_t id, ResourceKind kind) override {
    const auto found = resources_.find({id, kind});
    if (found == resources_.end()) return;
    void* value = found->second;
    resources_.erase(found);
    DeleteResource(kind, value, id);
  }
  // The result is the address of a map node, which stays valid while other colormaps are added.
  void* LookupColormap(uint32_t id) override {
    const auto found = colormaps.find(id);
    return found == colormaps.end() ? nullptr : &found->second;
  }
  // A count stops at 0 however often a pixel is freed, but each pixel is noted in `freed`, so a
  // test can still see repeated or out-of-range ones.
  void FreeColors(void* colormap, const CoreClient&, std::span<const uint32_t> pixels) override {
    auto& map = *static_cast<Colormap*>(colormap);
    for (uint32_t pixel : pixels) {
      if (pixel < map.uses.size() && map.uses[pixel] > 0) --map.uses[pixel];
      map.freed.push_back(pixel);
    }
  }
  CoreVisual VisualOf(const void* colormap) const override { return static_cast<const Colormap*>(colormap)->visual; }
  bool AllocColor(void* colormap, const CoreClient&, CoreColor& color, uint32_t& pixel) override {
    auto& map = *static_cast<Colormap*>(colormap);
    // Cells that cannot be allocated one by one give the nearest pixel, and `color` is overwritten
    // with what that pixel really shows. This way never fails.
    if (map.Decomposed() || !map.Dynamic()) {
      pixel = map.Closest(color);
      color = map.ColorOf(pixel);
      if (pixel < map.uses.size()) ++map.uses[pixel];
      return true;
    }
    // A cell that already holds exactly this colour is shared, and its count grows by one for each
    // allocation.
    for (uint32_t i = 0; i < map.colors.size(); ++i) {
      if (map.uses[i] > 0 && map.colors[i] == color) {
        ++map.uses[i];
        pixel = i;
        return true;
      }
    }
    // Otherwise the first cell with no references is taken, passing over those lent out by
    // FakeAllocColor. When none is left the call fails and `pixel` keeps its old value.
    for (uint32_t i = 0; i < map.colors.size(); ++i) {
      if (map.uses[i] == 0 && !map.temporary[i]) {
        map.colors[i] = color;
        map.uses[i] = 1;
        pixel = i;
        return true;
      }
    }
    return false;
  }
  // Takes a free cell by marking it temporary without counting a reference, so FakeFreeColor, not
  // FreeColors, gives it back. With no cell free, or on static and decomposed maps, it falls back
  // to the nearest pixel and marks nothing.
  uint32_t FakeAllocColor(void* colormap, const CoreColor& color) override {
    auto& map = *static_cast<Colormap*>(colormap);
    if (map.Dynamic() && !map.Decomposed()) {
      for (uint32_t i = 0; i < map.colors.size(); ++i) {
        if (map.uses[i] == 0 && !map.temporary[i]) {
          map.colors[i] = color;
          map.temporary[i] = true;
          return i;
        }
      }
    }
    return map.Closest(color);
  }
  void FakeFreeColor(void* colormap, uint32_t pixel) override {
    auto& map = *static_cast<Colormap*>(colormap);
    // Only the mark goes. The cell keeps its colour, but Closest passes over it again unless a
    // client holds a reference to it.
    if (pixel < map.temporary.size()) map.temporary[pixel] = false;
  }
  // One pixel outside the map makes the result false, yet the others are still filled in and the
  // entry of the bad one is left alone. `colors` must be at least as long as `pixels`.
  bool QueryColors(void* colormap, std::span<const uint32_t> pixels, std::span<CoreColor> colors) override {
    const auto& map = *static_cast<const Colormap*>(colormap);
    bool all = true;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const bool inside = map.Decomposed() || pixels[i] < map.colors.size();
      all = all && inside;
      if (inside) colors[i] = map.ColorOf(pixels[i]);
    }
    return all;
  }
  // A miss leaves the id in the client's error value, as the server does for a bad drawable.
  bool LookupDrawable(CoreClient& client, uint32_t id, CoreDrawable& out) override {
    const auto found = drawables.find(id);
    if (found == drawables.end()) {
      client.errorValue = id;
      return false;
    }
    out = found->second;
    return true;
  }
  bool LookupGC(CoreClient& client, uint32_t id, CoreGC& out) override {
    const auto found = gcs.find(id);
    if (found == gcs.end()) {
      client.errorValue = id;
      return false;
    }
    const auto screen = gcScreens.find(id);
    // A GC is on screen 0 and not stippled unless the test listed it in `gcScreens` or
    // `stippledGCs`.
    out = {.depth = found->second,
           .screen = screen == gcScreens.end() ? uint8_t{0} : screen->second,
           .stippled = stippledGCs.contains(id)};
    return true;
  }
  void CacheDrawableAndGC(CoreClient& client, uint32_t drawable, uint32_t gc) override {
    client.cachedDrawableAndGC = {drawable, gc};
  }
  DrawResult PutImage(CoreClient&, uint32_t drawable, uint32_t gc, int x, int y, CoreImageFormat format, uint8_t depth,
                      uint32_t width, uint32_t height, uint32_t leftPad, std::span<const uint8_t> rows) override {
    // The rows are copied, since the caller's span need not outlive the call. Record drops the
    // image if the drawable and GC do not fit together.
    return Record(drawable, gc,
                  Drawn{drawable, x, y, format, depth, width, height, leftPad, false, {rows.begin(), rows.end()}});
  }
  // Each push is drawn as a bitmap pushed through the GC; the test sees how many lines went at once.
  std::unique_ptr<CorePush> BeginPush(CoreClient&, uint32_t drawable, uint32_t gc, uint32_t, uint32_t lines,
                                      DrawResult& result) override {
    // Passing no image only checks the pair. `result` is set either way, so the caller learns why
    // it got a null push.
    result = Record(drawable, gc, std::nullopt);
    if (result != DrawResult::Drawn) return nullptr;
    ++pushesBegun;
    return std::make_unique<FakePush>(*this, drawable, lines);
  }

  // Rows of the drawable's `image`, or of zeros; for a window, what the test covered takes the fill,
  // in the server's layout of the drawable (or as a bitmap for a plane).
  bool GetImage(CoreClient& client, uint32_t drawable, CoreRect area, CoreImageFormat format, uint32_t planeMask,
                uint32_t fill, std::span<uint8_t> out, std::vector<CoreRect>& obscured) override {
    const auto found = drawables.find(drawable);
    if (found == drawables.end()) {
      client.errorValue = drawable;
      return false;
    }
    const CoreDrawable& target = found->second;
    // A rectangle that reaches past a window's right or bottom edge is refused: x 90 with width 20
    // ends at 110 and fails on a window 100 wide. Pixmaps skip this check.
    if (target.window && (area.x + area.width > int{target.width} || area.y + area.height > int{target.height}))
      return false;
    read.push_back(area);
    // Any format but ZPixmap is read as a single plane, one bit per pixel with rows padded to 32
    // bits.
    const bool plane = format != CoreImageFormat::ZPixmap;
    const uint32_t bits = plane ? 1 : target.bitsPerPixel;
    const uint32_t pad = plane ? 32 : target.scanlinePad;
    // Rows are rounded up to whole pad units: 10 pixels of 8 bits padded to 32 are 80 bits, which
    // become 96 bits or 12 bytes.
    const uint32_t rowBytes = (area.width * bits + pad - 1) / pad * pad / 8;
    // The image holds whole rows of the drawable, from its top; the rectangle starts at its left.
    const std::vector<uint8_t>& image = images[drawable];
    const size_t drawableRow = (size_t{target.width} * bits + pad - 1) / pad * pad / 8;
    // Only whole rows are written, so a short `out` ends the copy early instead of being overrun.
    for (uint32_t y = 0; y < area.height && size_t{rowBytes} * (y + 1) <= out.size(); ++y) {
      const size_t from = drawableRow * (size_t(area.y) + y);
      // Rows beyond the end of the test's image keep what `out` held before the call.
      if (from >= image.size()) break;
      std::copy_n(image.begin() + static_cast<ptrdiff_t>(from), std::min<size_t>(rowBytes, image.size() - from),
                  out.begin() + static_cast<ptrdiff_t>(size_t{rowBytes} * y));
    }
    if (!target.window || covered.empty()) return true;
    const BitOrder pixelOrder = target.imageMsbFirst ? BitOrder::MSFirst : BitOrder::LSFirst;
    const BitOrder fillOrder =
        (bits == 1 ? target.bitmapMsbFirst : target.imageMsbFirst) ? BitOrder::MSFirst : BitOrder::LSFirst;
    // On a plane the fill shrinks to the one bit that the mask selects: fill 6 with mask 4 gives
    // 1, with mask 1 gives 0.
    const uint32_t value = plane ? (fill & planeMask ? 1 : 0) : fill;
    for (uint32_t y = 0; y < area.height && size_t{rowBytes} * (y + 1) <= out.size(); ++y) {
      uint8_t* row = out.data() + size_t{rowBytes} * y;
      // The row is unpacked in full before it is cleared, because it is rebuilt in place. Covered
      // pixels take the fill cut to the pixel's width; 32-bit pixels skip that mask, as shifting
      // by 32 is undefined.
      std::vector<uint32_t> pixels(area.width);
      for (uint32_t x = 0; x < area.width; ++x)
        pixels[x] = ReadField(row, uint64_t{x} * bits, bits, pixelOrder, fillOrder);
      for (const CoreRect& r : covered)
        for (uint32_t x = 0; x < area.width; ++x)
          if (int{area.x} + int(x) >= r.x && int{area.x} + int(x) < r.x + r.width && int{area.y} + int(y) >= r.y &&
              int{area.y} + int(y) < r.y + r.height)
            pixels[x] = bits >= 32 ? value : value & ((1u << bits) - 1);
      std::fill_n(row, rowBytes, 0);
      for (uint32_t x = 0; x < area.width; ++x)
        WriteField(row, uint64_t{x} * bits, bits, pixels[x], pixelOrder, fillOrder);
    }
    // Each cover is clipped to the area and reported in the window's coordinates, not relative to
    // the area: a cover from x 5 to 15 over an area from 0 to 8 gives x 5 and width 3. Covers that
    // miss the area add nothing, and overlapping ones are reported separately.
    for (const CoreRect& r : covered) {
      const int x1 = std::max<int>(r.x, area.x), y1 = std::max<int>(r.y, area.y);
      const int x2 = std::min<int>(r.x + r.width, area.x + area.width);
      const int y2 = std::min<int>(r.y + r.height, area.y + area.height);
      if (x1 < x2 && y1 < y2)
        obscured.push_back({static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<uint16_t>(x2 - x1),
                            static_cast<uint16_t>(y2 - y1)});
    }
    return true;
  }

  void ReportWarning(std::string_view text) override { warnings.emplace_back(text); }
  // The interface promises no return, so the process ends here.
  [[noreturn]] void ReportFatal(std::string_view) override { std::abort(); }

  // What the server does when a client closes: the extension forgets it, then its resources go.
  void CloseClient(CoreClient& client) {
    // Set first, so that Gone already answers true while the extension tidies up after the client.
    client.gone = true;
    XieClientGone(client);
    FreeResourcesOf(client.index);
  }
  // Deletes every resource whose id lies in the range of one client. As in FreeResource, an entry
  // is erased before its value is deleted.
  void FreeResourcesOf(int index) {
    for (auto entry = resources_.begin(); entry != resources_.end();) {
      if (static_cast<int>(entry->first.first >> kClientShift) != index) {
        ++entry;
        continue;
      }
      const auto [id, kind] = entry->first;
      void* value = entry->second;
      entry = resources_.erase(entry);
      DeleteResource(kind, value, id);
      // Deleting a value may free other entries, which could leave the iterator dangling, so the
      // search starts again from the beginning.
      entry = resources_.begin();
    }
  }

  // Windows and pixmaps by id, GCs by id with their depth, and every image drawn.
  std::map<uint32_t, CoreDrawable> drawables;
  // The depth is what Record compares with the drawable's, so a GC must be listed here before
  // anything can be drawn with it.
  std::map<uint32_t, uint8_t> gcs;
  std::set<uint32_t> stippledGCs;         // of those, the GCs whose fill style is FillStippled
  std::map<uint32_t, uint8_t> gcScreens;  // GCs of a screen other than the first
  struct Drawn {
    uint32_t drawable = 0;
    int x = 0, y = 0;
    CoreImageFormat format{};
    uint8_t depth = 0;
    uint32_t width = 0, height = 0;
    uint32_t leftPad = 0;
    bool pushed = false;  // through the GC's fill
    std::vector<uint8_t> rows;
  };
  std::vector<Drawn> drawn;
  int pushesBegun = 0;
  // Checks the drawable, then the GC, then that their depths agree, and the first failure decides
  // the result. An image joins `drawn` only when all three pass, so that list holds successful
  // drawing alone.
  DrawResult Record(uint32_t drawable, uint32_t gc, std::optional<Drawn> image) {
    const auto target = drawables.find(drawable);
    if (target == drawables.end()) return DrawResult::NoDrawable;
    const auto with = gcs.find(gc);
    if (with == gcs.end()) return DrawResult::NoGC;
    if (with->second != target->second.depth) return DrawResult::Mismatch;
    if (image) drawn.push_back(std::move(*image));
    return DrawResult::Drawn;
  }
  // A push keeps a reference to the core, so it must end before the core does. The drawable and GC
  // were checked by BeginPush and are not looked up again.
  class FakePush final : public CorePush {
   public:
    FakePush(FakeCore& core, uint32_t drawable, uint32_t lines) : core_(core), drawable_(drawable), lines_(lines) {}
    DrawResult Push(int x, int y, uint32_t height, uint32_t leftPad, std::span<const uint8_t> rows) override {
      if (height > lines_) return DrawResult::NoMemory;  // more than the bitmap holds
      // A push is not told its width, so it is recorded as 0 and the rows have to be judged by
      // their bytes.
      core_.drawn.push_back(
          {drawable_, x, y, CoreImageFormat::XYBitmap, 1, 0, height, leftPad, true, {rows.begin(), rows.end()}});
      return DrawResult::Drawn;
    }

   private:
    FakeCore& core_;
    uint32_t drawable_;
    uint32_t lines_;
  };

  // What GetImage gives: each drawable's rows, and the rectangles that other windows cover.
  std::map<uint32_t, std::vector<uint8_t>> images;
  // These apply to every window alike, but never to pixmaps.
  std::vector<CoreRect> covered;
  // The areas that GetImage accepted, in order; refused ones are not listed.
  std::vector<CoreRect> read;

  // Colormaps by id. Indexed ones hold a colour and the clients' references per cell; on the
  // decomposed classes a pixel is its channels' indexes, each a fraction of the full component.
  struct Colormap {
    CoreVisual visual;
    std::vector<CoreColor> colors;
    std::vector<int> uses;
    std::vector<bool> temporary;  // taken for the server's passing use
    std::vector<uint32_t> freed;  // what FreeColors gave back, in order

    bool Decomposed() const { return visual.visualClass >= CoreVisualClass::TrueColor; }
    // This relies on the X numbering of visual classes, where the odd ones have writable cells:
    // GrayScale 1, PseudoColor 3 and DirectColor 5.
    bool Dynamic() const { return static_cast<int>(visual.visualClass) % 2 == 1; }
    // The number of values a channel can take: mask 0xF800 at offset 11 gives 31 + 1 = 32. An
    // empty mask gives 1.
    static uint32_t Size(uint32_t mask, uint8_t offset) { return (mask >> offset) + 1; }
    CoreColor ColorOf(uint32_t pixel) const {
      if (!Decomposed()) return pixel < colors.size() ? colors[pixel] : CoreColor{};
      // Scales an index so that the channel's top value becomes 65535: index 16 of a 5-bit channel
      // gives 16 * 65535 / 31 = 33824. A channel with no bits gives 0 instead of dividing by zero.
      const auto component = [&](uint32_t mask, uint8_t offset) {
        const uint32_t top = Size(mask, offset) - 1;
        return static_cast<uint16_t>(top ? ((pixel & mask) >> offset) * 65535 / top : 0);
      };
      return {component(visual.redMask, visual.redOffset), component(visual.greenMask, visual.greenOffset),
              component(visual.blueMask, visual.blueOffset)};
    }
    // The nearest pixel: per channel on the decomposed classes, else the nearest cell in use (or any cell of
    // a static colormap).
    uint32_t Closest(const CoreColor& color) const {
      if (Decomposed()) {
        const auto index = [&](uint16_t value, uint32_t mask, uint8_t offset) {
          const uint32_t top = Size(mask, offset) - 1;
          // Adding half the divisor rounds to the nearest index, which undoes ColorOf: 33824 * 31
          // + 32767 over 65535 gives 16 again.
          return ((value * top + 32767) / 65535) << offset;
        };
        return index(color.red, visual.redMask, visual.redOffset) |
               index(color.green, visual.greenMask, visual.greenOffset) |
               index(color.blue, visual.blueMask, visual.blueOffset);
      }
      // Stays 0 when no cell qualifies, so a dynamic map without a used cell still gives a pixel.
      uint32_t best = 0;
      int64_t bestDistance = INT64_MAX;
      for (uint32_t i = 0; i < colors.size(); ++i) {
        if (Dynamic() && uses[i] == 0 && !temporary[i]) continue;
        // The squares need 64 bits, as a single difference of 65535 squared nearly fills 32 and
        // three are added.
        const int64_t dr = int64_t{colors[i].red} - color.red, dg = int64_t{colors[i].green} - color.green,
                      db = int64_t{colors[i].blue} - color.blue;
        const int64_t distance = dr * dr + dg * dg + db * db;
        // The strict comparison lets the lowest index win among equally near cells.
        if (distance < bestDistance) best = i, bestDistance = distance;
      }
      return best;
    }
  };
  // An indexed colormap of `entries` free cells.
  Colormap& AddColormap(uint32_t id, CoreVisualClass visualClass, uint16_t entries, uint8_t bitsPerRgb = 8) {
    // Using a known id again resets its cells and visual but keeps its `freed` list. The visual is
    // replaced whole, so the channel masks of a decomposed class have to be set on the returned
    // reference afterwards.
    Colormap& map = colormaps[id];
    map.visual = {.visualClass = visualClass, .bitsPerRgb = bitsPerRgb, .colormapEntries = entries};
    map.colors.assign(entries, CoreColor{});
    map.uses.assign(entries, 0);
    map.temporary.assign(entries, false);
    return map;
  }
  std::map<uint32_t, Colormap> colormaps;

  std::vector<std::string> warnings;
  bool tracing = false;
  std::vector<std::pair<TracedAs, std::vector<uint8_t>>> traced;

 private:
  // The table holds bare pointers and does not delete them by itself; FreeResource and
  // FreeResourcesOf pass them to DeleteResource.
  std::map<std::pair<uint32_t, ResourceKind>, void*> resources_;
  uint32_t nextFake_ = 0;
};

}  // namespace testing
}  // namespace xserver::xie
