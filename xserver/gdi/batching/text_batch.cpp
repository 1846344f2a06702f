#include "xserver/gdi/batching/text_batch.h"

#include "xserver/core/records/window.h"
#include "xserver/core/settings/settings.h"
#include "xserver/gdi/text/text.h"
#include "xserver/gdi/text/windows_fonts.h"

namespace xserver {
namespace {

constexpr size_t kMostLines = 1024;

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

class TextBatch : public Batch {
 public:
  TextBatch(DrawableRec& drawable, GCRec& gc, bool image) : drawable_(drawable), gc_(gc), image_(image) {}

  bool Takes(const DrawableRec& drawable, const GCRec& gc) const {
    return &drawable == &drawable_ && &gc == &gc_ && origins_.size() < kMostLines;
  }

  void Add(Offset origin, std::span<const uint8_t> text) {
    allEqual_ = allEqual_ && (origins_.empty() || std::ranges::equal(text, Line(0)));
    origins_.push_back(origin);
    characters_.insert(characters_.end(), text.begin(), text.end());
    starts_.push_back(characters_.size());
  }

  void Draw() override {
    Revalidate(drawable_, gc_);
    const bool repeated = image_ && allEqual_ && origins_.size() > 1 && SettingOn(Setting::RepeatBatching);
    if (repeated && gdiDrawRepeatedText(drawable_, gc_, Line(0), origins_)) return;

    for (size_t line = 0; line < origins_.size(); ++line) {
      if (image_) {
        gdiImageText8(drawable_, gc_, origins_[line].x, origins_[line].y, Line(line));
      } else {
        gdiPolyText8(drawable_, gc_, origins_[line].x, origins_[line].y, Line(line));
      }
    }
  }

 private:
  std::span<const uint8_t> Line(size_t line) const {
    return std::span{characters_}.subspan(starts_[line], starts_[line + 1] - starts_[line]);
  }

  DrawableRec& drawable_;
  GCRec& gc_;
  bool image_;
  bool allEqual_ = true;
  std::vector<Offset> origins_;
  std::vector<uint8_t> characters_;
  std::vector<size_t> starts_{0};
};

bool Offer(Opcode opcode, DrawableRec& drawable, GCRec& gc, Offset origin, std::span<const uint8_t> text) {
  if (text.empty() || !MayBeBatched(drawable, gc)) return RefuseRequest();
  const TextBatch* const pending = PendingBatchOf<TextBatch>();
  if (!pending || !pending->Takes(drawable, gc)) {
    StartBatch(opcode, std::make_unique<TextBatch>(drawable, gc, opcode == Opcode::ImageText8));
  }
  PendingBatchOf<TextBatch>()->Add(origin, text);
  return true;
}

}  // namespace

bool BatchImageText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text) {
  return Offer(Opcode::ImageText8, drawable, gc, {x, y}, text);
}

// An earlier item has to be drawn to know where the next one starts.
bool BatchPolyText8(DrawableRec& drawable, GCRec& gc, int x, int y, std::span<const uint8_t> text, bool lastItem) {
  return lastItem ? Offer(Opcode::PolyText8, drawable, gc, {x, y}, text) : RefuseRequest();
}

}  // namespace xserver
