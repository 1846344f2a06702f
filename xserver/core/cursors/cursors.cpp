/*
 * Builds cursors from bitmaps or font glyphs, keeps them as resources and answers the cursor
 * requests. Both ways fill a CursorBits with size, hot spot, source and mask, and end in
 * AddCursor, which has the screen realize the cursor and stores it under its id. Glyphs are drawn
 * into a pixmap of depth 1 and read back, and the result is shared through sharedGlyphBits where
 * source and mask use one font. CreateRootCursor takes the same glyph path on behalf of the
 * server's own client.
 */
#include "xserver/core/cursors/cursors.h"

#include <map>
#include <tuple>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/hooks/font_hooks.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/protocol/graphics_requests.h"
#include "xserver/core/resources/lookups.h"

namespace xserver {
namespace {

using Bitmap = std::vector<uint8_t>;

struct Glyph {
  FontRec* font;
  uint16_t character;

  // The high byte comes first: character 0x1234 gives {0x12, 0x34}.
  Char2B Code() const { return {static_cast<uint8_t>(character >> 8), static_cast<uint8_t>(character)}; }
};

// The bits of cursors whose source and mask come from one font, by font and characters.
std::map<std::tuple<FontRec*, uint16_t, uint16_t>, std::weak_ptr<CursorBits>> sharedGlyphBits;

// Width and height must be set in `size` before this is called; its other fields are not read.
Bitmap FilledBitmap(const CursorBits& size, uint8_t byte) {
  return Bitmap(BitmapRowBytes(size.width) * size.height, byte);
}

Bitmap OpaqueMask(const CursorBits& size) { return FilledBitmap(size, 0xFF); }

Bitmap ReadBitmap(PixmapRec& pixmap, const CursorBits& size) {
  Bitmap bitmap = FilledBitmap(size, 0);
  pixmap.screen->GetImage(pixmap, {0, 0, size.width, size.height}, ImageFormat::XYPixmap, 1, bitmap);
  return bitmap;
}

// The glyph's box, widened to include its origin, which is the hot spot.
bool CursorMetricsFromGlyph(const Glyph& glyph, CursorBits& bits) {
  // A glyph with left bearing -2, right bearing 9, ascent 11 and descent 3 gives the hot spot (2,
  // 11) and a box of 11 by 14.
  const std::optional<GlyphBox> box = fontHooks.GlyphBoxOf(*glyph.font, glyph.Code());
  if (!box) return false;
  bits.xhot = static_cast<uint16_t>(std::max(-box->leftBearing, 0));
  bits.yhot = static_cast<uint16_t>(std::max(box->ascent, 0));
  // At least 1 each way, so that a blank glyph still gives a pixmap that can be created.
  bits.width = static_cast<uint16_t>(std::max(bits.xhot + std::max(box->rightBearing, 0), 1));
  bits.height = static_cast<uint16_t>(std::max(bits.yhot + std::max(box->descent, 0), 1));
  return true;
}

bool ServerBitsFromGlyph(const Glyph& glyph, const CursorBits& size, Bitmap& bitmap) {
  ScreenRec& screen = TheScreen();
  const PixmapRef pixmap = screen.CreatePixmap(screen, size.width, size.height, 1);
  const BorrowedGC gc = GetScratchGC(1, screen);
  if (!pixmap || !gc) return false;
  // Held as a reference, so the font cannot go away while the GC uses another. The failures above
  // return before the GC is changed and have nothing to restore.
  const FontRef earlierFont = gc->font;

  const Rect whole{0, 0, size.width, size.height};
  // The values follow the order of the mask bits, foreground before font. A new pixmap has
  // undefined contents, so it is first filled with 0.
  ChangeGC(*gc, GCMask::Foreground | GCMask::Font, {0, glyph.font});
  ValidateGC(*pixmap, *gc);
  gc->ops->PolyFillRect(*pixmap, *gc, {&whole, 1});
  const Char2B code = glyph.Code();
  ChangeGC(*gc, GCMask::Foreground, {1});
  // Each change of the GC needs a new validation before the next drawing operation.
  ValidateGC(*pixmap, *gc);
  // The glyph's origin is placed on the hot spot, which leaves room for the parts to its left and
  // above it.
  gc->ops->PolyText16(*pixmap, *gc, size.xhot, size.yhot, {&code, 1});
  bitmap = ReadBitmap(*pixmap, size);

  gc->font = earlierFont;  // a scratch GC must not keep a client's font open
  return true;
}

// `mask.font` may be null.
Status DrawGlyphBits(ClientRec& client, const Glyph& source, const Glyph& mask, CursorBits& bits) {
  if (!CursorMetricsFromGlyph(source, bits)) return client.Fail(BadValue, source.character);
  // The mask's metrics replace those of the source, so with a mask its box sets the size and hot
  // spot of both bitmaps. The source's metrics are still taken first, to reject a character that
  // its font lacks.
  if (mask.font && !CursorMetricsFromGlyph(mask, bits)) return client.Fail(BadValue, mask.character);
  if (!mask.font) bits.mask = OpaqueMask(bits);
  const bool drawn =
      (!mask.font || ServerBitsFromGlyph(mask, bits, bits.mask)) && ServerBitsFromGlyph(source, bits, bits.source);
  return drawn ? Success : BadAlloc;
}

Status AddCursor(XID id, std::shared_ptr<CursorBits> bits, Rgb foreground, Rgb background) {
  CursorRef cursor = AllocCursor(std::move(bits), foreground, background);
  // Detach passes the reference on to the resource, and FreeCursor releases it when the resource
  // goes.
  return cursor && AddResource(id, kCursorResource, cursor.Detach()) ? Success : BadAlloc;
}

Status AllocGlyphCursor(ClientRec& client, const CreateGlyphCursorReq& request) {
  const Glyph source{SecurityLookupIDByType(client, request.sourceFont, kFontResource, Access::Read),
                     request.sourceChar};
  if (!source.font) return BadFont;
  const Glyph mask{SecurityLookupIDByType(client, request.maskFont, kFontResource, Access::Read), request.maskChar};
  // A null font is accepted only where the request named none; an id that was not found is an
  // error.
  if (!mask.font && request.maskFont != kNone) return BadFont;

  // Dropping dead entries here, before each lookup, keeps the map from growing with cursors that
  // are gone.
  std::erase_if(sharedGlyphBits, [](const auto& entry) { return entry.second.expired(); });
  const std::tuple key{source.font, source.character, mask.character};
  // Without a mask font this is false, since the source font is never null here. The key therefore
  // needs just one font.
  const bool shareable = source.font == mask.font;
  // The subscript adds an empty entry for a new key. If drawing then fails, that entry counts as
  // expired and the next call erases it.
  std::shared_ptr<CursorBits> bits = shareable ? sharedGlyphBits[key].lock() : nullptr;
  if (!bits) {
    bits = std::make_shared<CursorBits>();
    if (const Status status = DrawGlyphBits(client, source, mask, *bits)) return status;
  }
  if (shareable) {
    // Keeps the font, and with it the address in the key, for as long as the bits live.
    bits->font = FontRef{source.font};
    sharedGlyphBits[key] = bits;
  }
  return AddCursor(request.cursor, std::move(bits), request.foreground, request.background);
}

Status ProcCreateCursor(ClientRec& client, const CreateCursorReq& request) {
  if (!LegalNewID(request.cursor, client)) return BadIDChoice;
  PixmapRec* source = SecurityLookupIDByType(client, request.source, kPixmapResource, Access::Read);
  if (!source) return BadPixmap;
  PixmapRec* mask = SecurityLookupIDByType(client, request.mask, kPixmapResource, Access::Read);
  if (!mask && request.mask != kNone) return BadPixmap;
  if (mask && (mask->depth != 1 || mask->width != source->width || mask->height != source->height)) return BadMatch;
  // The hot spot must lie inside the bitmap: a source 16 wide allows x from 0 to 15.
  if (source->depth != 1 || request.x >= source->width || request.y >= source->height) return BadMatch;

  const auto bits = std::make_shared<CursorBits>();
  // The size has to be set before ReadBitmap and OpaqueMask, which take their dimensions from it.
  bits->width = source->width;
  bits->height = source->height;
  bits->xhot = request.x;
  bits->yhot = request.y;
  bits->source = ReadBitmap(*source, *bits);
  bits->mask = mask ? ReadBitmap(*mask, *bits) : OpaqueMask(*bits);
  return AddCursor(request.cursor, bits, request.foreground, request.background);
}

Status ProcCreateGlyphCursor(ClientRec& client, const CreateGlyphCursorReq& request) {
  return LegalNewID(request.cursor, client) ? AllocGlyphCursor(client, request) : BadIDChoice;
}

Status ProcFreeCursor(ClientRec& client, const FreeCursorReq& request) {
  // The lookup serves to check existence and access. Freeing drops the resource's reference, and
  // the cursor lives on while others hold it.
  if (!SecurityLookupIDByType(client, request.cursor, kCursorResource, Access::Destroy)) return BadCursor;
  FreeResource(request.cursor);
  return Success;
}

Status ProcRecolorCursor(ClientRec& client, const RecolorCursorReq& request) {
  CursorRec* cursor = SecurityLookupIDByType(client, request.cursor, kCursorResource, Access::Write);
  if (!cursor) return BadCursor;
  // Colours belong to the cursor record and not to the shared bits, so other cursors made from the
  // same glyphs keep theirs.
  cursor->foreground = request.foreground;
  cursor->background = request.background;
  ScreenRec& screen = TheScreen();
  // The last argument is true only if the cursor is the one that the sprite shows and the screen
  // is the physical one.
  screen.RecolorCursor(screen, *cursor, &screen == &PhysicalScreen() && cursor == sprite.cursor.get());
  return Success;
}

Status ProcQueryBestSize(ClientRec& client, const QueryBestSizeReq& request) {
  if (request.sizeClass > SizeClass::Stipple) return client.Fail(BadValue, request.sizeClass);
  const DrawableRec* drawable = SecurityLookupGeometrable(request.drawable, client, Access::Read);
  if (!drawable) return BadDrawable;
  // A window that cannot be drawn on is still good enough to ask for a cursor size, but not for a
  // tile or stipple.
  if (request.sizeClass != SizeClass::Cursor && drawable->type == DrawableType::UndrawableWindow) return BadMatch;
  QueryBestSizeReply reply{.width = request.width, .height = request.height};
  // Width and height go in as the client's wish and come back as the screen's answer.
  drawable->screen->QueryBestSize(request.sizeClass, reply.width, reply.height, *drawable->screen);
  return SendReply(client, reply);
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcCreateCursor>(),  Handle<ProcCreateGlyphCursor>(), Handle<ProcFreeCursor>(),
    Handle<ProcRecolorCursor>(), Handle<ProcQueryBestSize>(),
};

}  // namespace

CursorRef AllocCursor(std::shared_ptr<CursorBits> bits, Rgb foreground, Rgb background) {
  auto cursor = std::make_unique<CursorRec>();
  cursor->bits = std::move(bits);
  cursor->foreground = foreground;
  cursor->background = background;
  // If the screen refuses, the unique_ptr still owns the record and deletes it.
  return TheScreen().RealizeCursor(TheScreen(), *cursor) ? CursorRef{cursor.release()} : nullptr;
}

void FreeCursor(CursorRec& cursor, XID) { Release(&cursor); }

CursorRec* CreateRootCursor(std::string_view fontName, uint16_t glyph) {
  constexpr Rgb kWhite{0xFFFF, 0xFFFF, 0xFFFF};
  CreateGlyphCursorReq request{};
  // One font serves for both, so the bits of this cursor can be shared.
  request.sourceFont = request.maskFont = FakeClientID(0);
  if (fontHooks.OpenFont(ServerClient(), request.sourceFont, fontName) != Success) return nullptr;
  request.cursor = FakeClientID(0);
  request.sourceChar = glyph;
  // Cursor fonts put each mask right behind its shape: glyph 68 takes 69. The foreground stays
  // zero from the initialization, which is black.
  request.maskChar = static_cast<uint16_t>(glyph + 1);
  request.background = kWhite;
  if (AllocGlyphCursor(ServerClient(), request) != Success) return nullptr;
  return LookupIDByType(request.cursor, kCursorResource);
}

void RegisterCursorRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
