// What the image extension needs of the X server, and nothing more. The server fills one instance at
// start-up; the tests and the fuzzer fill their own, so that the extension runs without a server.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace xserver::xie {

// The server's record of a connected client; the extension only holds pointers to it.
struct CoreClient;

// The extension's own resource types, in the order in which they are created.
enum class ResourceKind : uint8_t { ColorList, LUT, Photoflo, Photomap, Photospace, ROI, ClientState };
inline constexpr int kResourceKindCount = 7;

// X error codes that a request handler gives back to the dispatcher.
enum class XStatus : uint8_t {
  Success = 0,
  BadRequest = 1,
  BadValue = 2,
  BadAlloc = 11,
  BadIDChoice = 14,
  BadLength = 16,
  BadImplementation = 17,
};

// The parts of the server's packets that go to the protocol trace, in the server's byte order.
enum class TracedAs : uint8_t { Reply, ReplyData, ReplyDataPadded, Packet };

// A window or pixmap as the drawable elements see it, with the server's image layout for its depth.
struct CoreDrawable {
  uint8_t depth = 0;
  uint8_t bitsPerPixel = 0;    // 0: the server has no pixmap format for the depth
  uint8_t scanlinePad = 0;     // bits
  bool imageMsbFirst = false;  // the byte order of images
  bool bitmapMsbFirst = true;  // the bit order of bitmaps and of one-bit pixels
  bool window = false;
  bool inputOnly = false;  // a window that takes input and shows nothing
  bool realized = false;   // a pixmap, or a window that is mapped with all its ancestors
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t screen = 0;  // the index of its screen
};

enum class CoreImageFormat : uint8_t { XYBitmap, XYPixmap, ZPixmap };

struct CoreRect {
  int16_t x = 0;
  int16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};
enum class DrawResult : uint8_t { Drawn, NoDrawable, NoGC, Mismatch, NoMemory };

// Pushes of bitmap rows through a GC, which ends when the record goes.
class CorePush {
 public:
  virtual ~CorePush() = default;
  // Rows padded to 32 bits, starting `leftPad` bits in, at most the lines that the push began with.
  virtual DrawResult Push(int x, int y, uint32_t height, uint32_t leftPad, std::span<const uint8_t> rows) = 0;
};

// A GC as the drawable exports see it.
struct CoreGC {
  uint8_t depth = 0;
  uint8_t screen = 0;     // the index of its screen
  bool stippled = false;  // its fill style is FillStippled
};

// A colour of a colormap, 16 bits a component.
struct CoreColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  bool operator==(const CoreColor&) const = default;
};

enum class CoreVisualClass : uint8_t { StaticGray, GrayScale, StaticColor, PseudoColor, TrueColor, DirectColor };

// The visual of a colormap.
struct CoreVisual {
  CoreVisualClass visualClass = CoreVisualClass::StaticGray;
  uint8_t bitsPerRgb = 0;
  uint16_t colormapEntries = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  uint8_t redOffset = 0, greenOffset = 0, blueOffset = 0;
};

class CoreInterface {
 public:
  virtual ~CoreInterface() = default;

  // The client and its current request.
  virtual int ClientIndex(const CoreClient& client) const = 0;
  virtual bool Swapped(const CoreClient& client) const = 0;
  virtual bool Gone(const CoreClient& client) const = 0;
  virtual uint16_t Sequence(const CoreClient& client) const = 0;
  virtual uint8_t MajorOpcode() const = 0;  // the extension's
  virtual std::span<uint8_t> Request(const CoreClient& client) const = 0;
  virtual void SetErrorValue(CoreClient& client, uint32_t value) = 0;
  virtual void IgnoreClient(CoreClient& client) = 0;
  virtual void AttendClient(CoreClient& client) = 0;
  // Ends the current client's turn once the request returns.
  virtual void EndTurn() = 0;
  virtual uint32_t TimeMillis() const = 0;

  // Output, already in the client's byte order; the dispatcher flushes it.
  virtual void Write(CoreClient& client, std::span<const uint8_t> bytes) = 0;
  virtual bool Tracing() const = 0;
  virtual void Trace(CoreClient& client, TracedAs kind, std::span<const uint8_t> serverOrder) = 0;

  // Resources. A failing AddResource deletes the value through the kind's delete function.
  virtual bool LegalNewId(CoreClient& client, uint32_t id) = 0;
  virtual uint32_t FakeClientId(const CoreClient& client) = 0;
  virtual bool AddResource(uint32_t id, ResourceKind kind, void* value) = 0;
  virtual void* LookupResource(uint32_t id, ResourceKind kind) = 0;
  virtual void FreeResource(uint32_t id, ResourceKind kind) = 0;
  // The colormap record of an id, or null.
  virtual void* LookupColormap(uint32_t id) = 0;
  virtual void FreeColors(void* colormap, const CoreClient& client, std::span<const uint32_t> pixels) = 0;
  virtual CoreVisual VisualOf(const void* colormap) const = 0;
  // Resolves the colour to what the screen can show, and gives it a cell that the client holds;
  // false when no cell can be had.
  virtual bool AllocColor(void* colormap, const CoreClient& client, CoreColor& color, uint32_t& pixel) = 0;
  // A pixel for the server's passing use, the closest colour when no cell can be had; never fails.
  virtual uint32_t FakeAllocColor(void* colormap, const CoreColor& color) = 0;
  virtual void FakeFreeColor(void* colormap, uint32_t pixel) = 0;
  // False when a pixel lies outside the colormap; the others are answered all the same.
  virtual bool QueryColors(void* colormap, std::span<const uint32_t> pixels, std::span<CoreColor> colors) = 0;

  // Drawables and GCs as the client names them; a failed lookup leaves the id as its error value.
  virtual bool LookupDrawable(CoreClient& client, uint32_t id, CoreDrawable& out) = 0;
  virtual bool LookupGC(CoreClient& client, uint32_t id, CoreGC& out) = 0;
  // Keeps a drawable and a GC that were checked together in the client's one-entry lookup caches.
  virtual void CacheDrawableAndGC(CoreClient& client, uint32_t drawable, uint32_t gc) = 0;
  // Draws an image of `height` rows, each padded to the scanline pad of the format and starting
  // `leftPad` bits in, through the GC, which is validated for the drawable first.
  virtual DrawResult PutImage(CoreClient& client, uint32_t drawable, uint32_t gc, int x, int y, CoreImageFormat format,
                              uint8_t depth, uint32_t width, uint32_t height, uint32_t leftPad,
                              std::span<const uint8_t> rows) = 0;
  // Begins pushing a bitmap through a GC, which paints its fill, solid for the while, where the
  // bitmap has 1 bits and leaves the rest of the drawable as it is: a bitmap of `width` x `lines`
  // and its scratch GC are made once, and each push puts at most `lines` rows into it. Null, with
  // the reason in `result`, when the drawable, the GC or the bitmap cannot be had.
  virtual std::unique_ptr<CorePush> BeginPush(CoreClient& client, uint32_t drawable, uint32_t gc, uint32_t width,
                                              uint32_t lines, DrawResult& result) = 0;

  // Reads a rectangle of a drawable as the server's image rows: ZPixmap of its depth, or one plane
  // as XYPixmap. What other windows cover of a window takes `fill`, and its rectangles, in window
  // coordinates, are added to `obscured`. False when the id names no drawable, or when the
  // rectangle does not fit the window.
  virtual bool GetImage(CoreClient& client, uint32_t drawable, CoreRect area, CoreImageFormat format,
                        uint32_t planeMask, uint32_t fill, std::span<uint8_t> out, std::vector<CoreRect>& obscured) = 0;

  virtual void ReportWarning(std::string_view text) = 0;
  [[noreturn]] virtual void ReportFatal(std::string_view text) = 0;
};

}  // namespace xserver::xie
