#include "xserver/fonts/layer/draw_text.h"

#include <map>

#include "base/byte_reader.h"
#include "base/enums.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/fonts/layer/open_font.h"
#include "xserver/fonts/layer/suspension.h"

namespace xserver {
namespace {

constexpr uint8_t kFontSwitch = 255;
constexpr size_t kItemHeaderSize = 2;

constexpr Mask kTextAttributes = GCMask::Function | GCMask::PlaneMask | GCMask::Foreground | GCMask::Background |
                                 GCMask::FillStyle | GCMask::Tile | GCMask::Stipple | GCMask::TileStipXOrigin |
                                 GCMask::TileStipYOrigin | GCMask::Font | GCMask::SubwindowMode | GCMask::ClipXOrigin |
                                 GCMask::ClipYOrigin | GCMask::ClipMask;

bool IsWide(Opcode opcode) { return opcode == Opcode::PolyText16 || opcode == Opcode::ImageText16; }
bool IsImageText(Opcode opcode) { return opcode == Opcode::ImageText8 || opcode == Opcode::ImageText16; }

// Whether the bytes hold another item, and not just the request's padding.
bool HoldsItem(std::span<const uint8_t> rest) { return rest.size() > kItemHeaderSize; }
bool IsPadding(std::span<const uint8_t> rest) { return !HoldsItem(rest) || (rest.size() < kUnitSize && rest[0] == 0); }

struct TextItem {
  std::optional<XID> font;  // a font switch has nothing else
  int delta = 0;
  std::span<const uint8_t> text;
  std::span<const uint8_t> rest;
};

// None when the item runs past the end of the request.
std::optional<TextItem> ReadItem(std::span<const uint8_t> items, Opcode opcode) {
  base::ByteReader in(items, base::ByteOrder::Big);
  TextItem item;
  if (const uint8_t count = in.U8(); count == kFontSwitch) {
    item.font = in.U32();
  } else {
    item.delta = in.I8();
    item.text = in.Bytes(count * (IsWide(opcode) ? sizeof(Char2B) : 1));
  }
  item.rest = in.Rest();
  return in ? std::optional(item) : std::nullopt;
}

using HeldFonts = std::map<XID, FontRef>;

// Draws as much of a request as it can, and leaves the request at what remains.
class TextDrawing {
 public:
  // `heldFonts` is given when the request has slept: it holds the fonts that the rest of it switches to. Without a
  // drawable, one that went away meanwhile, the items are only checked.
  TextDrawing(ClientRec& client, DrawableRec* drawable, GCRec& gc, TextRequest& request, const HeldFonts* heldFonts)
      : client_(client), drawable_(drawable), gc_(gc), request_(request), heldFonts_(heldFonts) {}

  // None while a font server has yet to send glyphs.
  std::optional<Status> Run() { return IsImageText(request_.opcode) ? DrawImageText() : DrawItems(); }

 private:
  std::optional<Status> LoadGlyphsForText(std::span<const uint8_t> text) {
    if (!gc_.font) return BadFont;
    FontRec& font = *gc_.font;
    if (!font.element) return Success;
    const FontEncoding encoding = IsWide(request_.opcode) ? FontEncoding::TwoD16Bit : FontEncoding::Linear8Bit;
    const FontStatus status = font.element->LoadGlyphs(client_, font, text, encoding);
    return status == FontStatus::Suspended ? std::nullopt : std::optional(FontToXError(status));
  }

  std::optional<Status> DrawImageText() {
    if (const auto loaded = LoadGlyphsForText(request_.data); loaded != Success) return loaded;
    if (IsWide(request_.opcode)) {
      gc_.ops->ImageText16(*drawable_, gc_, request_.x, request_.y, ListOf<Char2B>(request_.data));
    } else {
      gc_.ops->ImageText8(*drawable_, gc_, request_.x, request_.y, request_.data);
    }
    return Success;
  }

  std::optional<Status> DrawItems() {
    while (HoldsItem(request_.data)) {
      const auto item = ReadItem(request_.data, request_.opcode);
      if (!item) return BadLength;
      const auto status = item->font ? SwitchFont(*item->font) : drawable_ ? LoadGlyphsForText(item->text) : Success;
      if (status != Success) return status;
      if (!item->font && drawable_ && DrawItem(*item) == Drawn::ByBatch) break;
      request_.data = item->rest;
    }
    return Success;
  }

  FontRec* FindFont(XID id) const {
    if (!heldFonts_) return SecurityLookupIDByType(client_, id, kFontResource, Access::Read);
    const auto held = heldFonts_->find(id);
    return held == heldFonts_->end() ? nullptr : held->second.get();
  }

  Status SwitchFont(XID id) {
    FlushBatchedDrawing();
    FontRec* font = FindFont(id);
    if (!font) return client_.Fail(BadFont, id);
    if (font == gc_.font.get() || !drawable_) return Success;
    ChangeGC(gc_, GCMask::Font, {font});
    ValidateGC(*drawable_, gc_);
    return Success;
  }

  enum class Drawn { AtOnce, ByBatch };

  Drawn DrawItem(const TextItem& item) {
    int& x = request_.x;
    x += item.delta;
    if (IsWide(request_.opcode)) {
      x = gc_.ops->PolyText16(*drawable_, gc_, x, request_.y, ListOf<Char2B>(item.text));
      return Drawn::AtOnce;
    }
    if (!heldFonts_ && graphicsHooks.BatchPolyText8(*drawable_, gc_, x, request_.y, item.text, IsPadding(item.rest))) {
      return Drawn::ByBatch;
    }
    x = gc_.ops->PolyText8(*drawable_, gc_, x, request_.y, item.text);
    return Drawn::AtOnce;
  }

  ClientRec& client_;
  DrawableRec* drawable_;
  GCRec& gc_;
  TextRequest& request_;
  const HeldFonts* heldFonts_;
};

// The rest of a request, with copies of all that other clients could change or free while this one sleeps.
class WaitingText {
 public:
  WaitingText(ClientRec& client, OwnedGC gc, const TextRequest& request)
      : client_(client), gc_(std::move(gc)), data_(request.data.begin(), request.data.end()), request_(request) {
    request_.data = data_;
  }

  // Also leaves the client's own GC with the font that the request ends with.
  void HoldFonts(DrawableRec& drawable, GCRec& clientGC) {
    if (IsImageText(request_.opcode)) return;
    for (std::span<const uint8_t> rest = data_; HoldsItem(rest);) {
      const auto item = ReadItem(rest, request_.opcode);
      if (!item) return;
      rest = item->rest;
      if (!item->font) continue;
      FontRec* font = SecurityLookupIDByType(client_, *item->font, kFontResource, Access::Read);
      if (!font) return;
      fonts_[*item->font] = FontRef(font);
      ChangeGC(clientGC, GCMask::Font, {font});
      ValidateGC(drawable, clientGC);
    }
  }

  // A text whose drawable went away meanwhile is drawn nowhere: an image text ends, and the rest of a text with items
  // is still checked.
  Progress Resume() {
    DrawableRec* drawable = client_.clientGone ? nullptr : LookupDrawable(request_.drawableId, client_);
    if (drawable && drawable->depth != gc_->depth) drawable = nullptr;
    if (client_.clientGone || (!drawable && IsImageText(request_.opcode))) {
      if (gc_->font->element) gc_->font->element->ClientDied(client_);
      return Progress::Done;
    }
    FlushBatchedDrawing();
    if (drawable) ValidateGC(*drawable, *gc_);
    const auto status = TextDrawing(client_, drawable, *gc_, request_, &fonts_).Run();
    if (!status) return Progress::Suspended;
    const XID badValue = *status == BadFont ? client_.errorValue : kNone;
    if (*status != Success) SendErrorToClient(client_, base::ToNumber(request_.opcode), 0, badValue, *status);
    return Progress::Done;
  }

 private:
  ClientRec& client_;
  OwnedGC gc_;
  std::vector<uint8_t> data_;
  TextRequest request_;
  HeldFonts fonts_;
};

}  // namespace

Status DrawTextRequest(ClientRec& client, DrawableRec& drawable, GCRec& gc, TextRequest request) {
  client.errorValue = kNone;
  if (const auto status = TextDrawing(client, &drawable, gc, request, nullptr).Run()) return *status;

  OwnedGC copy = CreateScratchGC(*gc.screen, gc.depth);
  if (!copy || CopyGC(gc, *copy, kTextAttributes) != Success) return BadAlloc;
  WaitingText waiting(client, std::move(copy), request);
  waiting.HoldFonts(drawable, gc);
  SleepUntilDone(client, std::move(waiting));
  return Success;
}

}  // namespace xserver
