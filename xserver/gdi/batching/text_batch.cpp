#include "xserver/gdi/batching/text_batch.h"

#include <limits>

#include "xserver/core/records/window.h"
#include "xserver/gdi/text/windows_fonts.h"

namespace xserver {
namespace {

constexpr size_t kMostItems = 1024;
// Items name their characters by a 16-bit offset.
constexpr size_t kMostCharacters = std::numeric_limits<uint16_t>::max();

// The batch's lines, kept from the instance's start to its end: only one batch is pending at a time. The characters
// are copied, since a request's bytes need not outlive its handler.
struct TextBatchBuffer {
  std::vector<TextBatchItem> items;
  std::vector<uint8_t> characters;
};
std::optional<TextBatchBuffer> batchBuffer;

// Every character fills its own cell and nothing else.
bool IsPlainTerminalFont(const FontRec& font) {
  const FontInfo& info = font.info;
  return font.singleRow && !font.drawnFromBitmaps && info.terminalFont && info.inkInside &&
         info.minBounds.leftBearing >= 0 &&
         (!info.constantWidth || info.maxBounds.rightBearing <= info.maxBounds.width);
}

bool MayBeBatched(const DrawableRec& drawable, const GCRec& gc) {
  return gc.font && IsPlainTerminalFont(*gc.font) && gc.alu == GX::Copy && gc.fillStyle == FillStyle::Solid &&
         CoversAllPlanes(gc) && (drawable.IsPixmap() || !AsWindow(drawable).backStorage);
}

bool FitsInt16(int value) {
  return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

class TextBatch : public Batch {
 public:
  TextBatch(DrawableRec& drawable, GCRec& gc, bool image) : drawable_(drawable), gc_(gc), image_(image) {}

  // The item count starts at 0: called once the batch is the pending one, the one before it drawn.
  static void Start() {
    batchBuffer->items.clear();
    batchBuffer->characters.clear();
  }

  bool Takes(const DrawableRec& drawable, const GCRec& gc, size_t count) const {
    return &drawable == &drawable_ && &gc == &gc_ && batchBuffer->items.size() < kMostItems &&
           batchBuffer->characters.size() + count <= kMostCharacters;
  }

  static void Add(int x, int topY, std::span<const uint8_t> text) {
    std::vector<uint8_t>& characters = batchBuffer->characters;
    batchBuffer->items.push_back({static_cast<int16_t>(x), static_cast<int16_t>(topY),
                                  static_cast<uint16_t>(text.size()), static_cast<uint16_t>(characters.size())});
    characters.insert(characters.end(), text.begin(), text.end());
  }

  void Draw() {
    Revalidate(drawable_, gc_);
    FlushTextBatch({drawable_, gc_, image_, batchBuffer->items, batchBuffer->characters.data()});
  }

 private:
  DrawableRec& drawable_;
  GCRec& gc_;
  bool image_;
};

// The flush procedure of a text batch draws whatever the reason.
void FlushTextBatch(FlushReason /*reason*/) {
  if (const auto batch = TakeBatchOf<TextBatch>()) batch->Draw();
}

bool Offer(Opcode opcode, DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text) {
  if (text.empty() || !MayBeBatched(drawable, gc) || !batchBuffer) return RefuseRequest();
  const int topY = y - gc.font->info.maxBounds.ascent;
  if (!FitsInt16(x) || !FitsInt16(topY)) return RefuseRequest();
  const TextBatch* const pending = PendingBatchOf<TextBatch>();
  if (!pending || !pending->Takes(drawable, gc, text.size())) {
    StartBatch(opcode, std::make_unique<TextBatch>(drawable, gc, opcode == Opcode::ImageText8), FlushTextBatch,
               BatchKind::Text);
    TextBatch::Start();
  }
  TextBatch::Add(x, topY, text);
  return true;
}

}  // namespace

void InitBatchBuffer() {
  batchBuffer.emplace();
  batchBuffer->items.reserve(kMostItems);
}

void FreeBatchBuffer() { batchBuffer.reset(); }

bool BatchImageText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text) {
  return Offer(Opcode::ImageText8, drawable, gc, x, y, text);
}

// An earlier item has to be drawn to know where the next one starts.
bool BatchPolyText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text, bool lastItem) {
  return lastItem ? Offer(Opcode::PolyText8, drawable, gc, x, y, text) : RefuseRequest();
}

}  // namespace xserver
