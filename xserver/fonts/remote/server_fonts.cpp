// Opening the fonts of a font server element, and fetching the glyphs that did not come with the open.
#include <algorithm>

#include "xserver/fonts/conversion/font_installation.h"
#include "xserver/fonts/element/font_lifetime.h"
#include "xserver/fonts/remote/font_server_element.h"
#include "xserver/fonts/remote/server_font.h"

namespace xserver {

// The first call sends the open request and leaves a note in requests_; the client's repeated call
// finds that note and collects the outcome, so nothing is sent twice. A name over the length limit
// is refused before a connection is needed.
FontOpenResult FontServerElement::OpenFont(ClientRec& client, const std::string& name, bool) {
  BlockedRequest* request = FindRequest<FontOpen>(client);
  if (!request) {
    if (name.size() > fs::kLongestFontName) return {};
    if (!PrepareRequest(client)) return {FontStatus::BadFontPath};
    auto font = std::make_unique<ServerFont>();
    font->id = ++lastId_;
    font->generation = connection_.Generation();
    font->requestedName = name;
    const uint16_t sequence = connection_.Send(fs::OpenBitmapFont(font->id, {}, name));
    // The braces are evaluated from left to right, so font.get() is read before the move empties
    // `font`. SettleOpen still compares the raw pointer after InstallFont has moved the owner
    // away.
    request =
        &requests_.emplace_back(BlockedRequest{&client, sequence, FontOpen{Stage::Open, font.get(), std::move(font)}});
    HoldReadingWhileFontsWait();
  }
  if (Await(*request) == FontStatus::Suspended) return {FontStatus::Suspended};
  const BlockedRequest finished = Take(*request);
  return {finished.status, std::get<FontOpen>(finished.work).result};
}

void FontServerElement::CloseFont(FontRec& closing) {
  const auto& font = static_cast<const ServerFont&>(closing);
  // An id that is not in openFonts_ sends nothing, so a second close is harmless, and so is
  // closing a font whose open was never answered.
  if (openFonts_.erase(font.id) > 0) connection_.Send(fs::CloseFont(font.id));
}

std::optional<FontStatus> FontServerElement::TakeReply(BlockedRequest& request, FontOpen& open,
                                                       const fs::ServerMessage& reply) {
  ServerFont& font = *open.font;
  switch (open.stage) {
    case Stage::Open: {
      // Registered before the reply is parsed: should parsing fail, CloseFont still finds the id
      // and tells the server to release it.
      openFonts_[font.id] = &font;
      const auto opened = fs::ParseOpenReply(reply);
      if (!opened) return std::nullopt;
      if (opened->otherId && opened->otherId != font.id && openFonts_.contains(*opened->otherId)) {
        return ShareOpenFont(open, *opened->otherId);
      }
      font.info.cachable = opened->cachable;
      open.stage = Stage::Info;
      return SendNext(request, fs::QueryXInfo(font.id));
    }
    case Stage::Info: {
      auto info = fs::ParseInfoReply(reply, connection_.Version());
      if (!info) return std::nullopt;
      // The copy is taken before cachable is changed, since a reload compares it with a fresh info
      // reply. The flag came with the open reply and would be lost when `*info` replaces
      // font.info.
      font.reportedInfo = *info;
      info->cachable = font.info.cachable;
      font.info = std::move(*info);
      open.stage = Stage::Extents;
      return SendNext(request, fs::QueryXExtents16(font.id));
    }
    case Stage::Extents: {
      const auto extents = fs::ParseExtentsReply(reply);
      if (!extents || !font.glyphs.TakeExtents(*extents, connection_.Version())) return std::nullopt;
      open.stage = Stage::Bitmaps;
      return SendNext(request, fs::QueryXBitmaps16(font.id, font.glyphs.BitmapFormat(), {}, connection_.Version()));
    }
    case Stage::Bitmaps: {
      const auto bitmaps = fs::ParseBitmapsReply(reply);
      if (!bitmaps || !font.glyphs.TakeBitmaps(*bitmaps, {})) return std::nullopt;
      return InstallFont(open);
    }
    case Stage::OtherOpen:
      // Such a request has no reply of its own to wait for; SettleOpen finishes it when the other
      // client's open ends.
      break;
  }
  return FontStatus::Suspended;
}

// The server has the font open for us already: finished, or on its way to another client.
FontStatus FontServerElement::ShareOpenFont(FontOpen& open, fs::Id otherId) {
  // The new id is closed while its font still exists; freeing the font first would leave a
  // dangling pointer in openFonts_. With own id 7 and otherId 5, font 7 is closed and freed, and
  // the request goes on with font 5.
  CloseFont(*open.font);
  open.unfinished.reset();
  open.font = openFonts_[otherId];
  open.stage = Stage::OtherOpen;
  // No reference yet means that the first open is still running, so its outcome is awaited.
  if (open.font->refcnt == 0) return FontStatus::Suspended;
  open.result = FontRef(open.font);
  return FontStatus::Successful;
}

// A font that lacks bitmaps cannot be converted, and is drawn from those that it fetches as it goes.
FontStatus FontServerElement::InstallFont(FontOpen& open) {
  const std::string name = open.font->requestedName;
  open.font->fileName = Name() + '/' + name;
  FontOpenResult result = open.font->glyphs.Complete()
                              ? InstallWinFont(std::move(open.unfinished), this, CachePolicy::AsConfigured, name)
                              : PublishFont(std::move(open.unfinished), this);
  open.result = std::move(result.font);
  return result.status == FontStatus::FileTooLarge ? FontStatus::Successful : result.status;
}

// Passes the outcome on to the opens that wait for the same font, and gives a failed font up.
void FontServerElement::SettleOpen(FontOpen& open, FontStatus status) {
  // An open that waits for another owns no font, and settling it would match the others that wait
  // for the same one.
  if (open.stage == Stage::OtherOpen) return;
  const auto depends = [&open](const BlockedRequest& request) {
    const auto* other = std::get_if<FontOpen>(&request.work);
    return other && !request.Finished() && other->stage == Stage::OtherOpen && other->font == open.font;
  };
  // The search starts again from the front after each Finish and ends when no unfinished waiter is
  // left, so `status` must be a final one, not Suspended.
  for (auto other = std::ranges::find_if(requests_, depends); other != requests_.end();
       other = std::ranges::find_if(requests_, depends)) {
    std::get<FontOpen>(other->work).result = open.result;
    Finish(*other, status);
  }
  if (open.unfinished) CloseFont(*open.unfinished);
}

FontStatus FontServerElement::LoadGlyphs(ClientRec& client, FontRec& record, std::span<const uint8_t> text,
                                         FontEncoding encoding) {
  auto& font = static_cast<ServerFont&>(record);
  return LoadMissingGlyphs(client, font, [&font, text, encoding] { return font.glyphs.MissingRanges(text, encoding); });
}

FontStatus FontServerElement::LoadGlyphRanges(ClientRec& client, FontRec& record, std::span<const CharRange> asked) {
  auto& font = static_cast<ServerFont&>(record);
  return LoadMissingGlyphs(client, font, [&font, asked] { return font.glyphs.MissingRanges(asked); });
}

// Asks until nothing that `missing` names is missing any more, a piece of ranges at a time.
FontStatus FontServerElement::LoadMissingGlyphs(ClientRec& client, ServerFont& font,
                                                const std::function<std::vector<CharRange>()>& missing) {
  for (;;) {
    // A load noted earlier for this client is collected first, and its failure ends the loop. The
    // missing ranges are then worked out again, as one reply may cover just a part of them.
    if (BlockedRequest* request = FindRequest<GlyphLoad>(client)) {
      if (Await(*request) == FontStatus::Suspended) return FontStatus::Suspended;
      if (const FontStatus status = Take(*request).status; status != FontStatus::Successful) return status;
    }
    if (font.glyphs.Complete()) return FontStatus::Successful;
    std::vector<CharRange> ranges = missing();
    if (ranges.empty()) return FontStatus::Successful;
    if (JoinGlyphLoad(client, font)) return FontStatus::Suspended;

    BlockedRequest& request = requests_.emplace_back(
        BlockedRequest{&client, 0, GlyphLoad{.font = FontRef(&font), .ranges = std::move(ranges)}});
    AskForGlyphs(request, std::get<GlyphLoad>(request.work));
    HoldReadingWhileFontsWait();
  }
}

// While another client's load for the font runs, a client waits for it rather than asking the server as well. The
// server client cannot wait in that way.
bool FontServerElement::JoinGlyphLoad(ClientRec& client, const ServerFont& font) {
  if (client.IsServer()) return false;
  for (BlockedRequest& request : requests_) {
    auto* load = std::get_if<GlyphLoad>(&request.work);
    // A finished load is not worth joining: its glyphs are in the font already or failed to come.
    // A joined client has no note of its own, so its repeated call works out again what is still
    // missing.
    if (!load || request.Finished() || request.client == &client || load->font.get() != &font) continue;
    if (std::ranges::find(load->waiting, &client) == load->waiting.end()) load->waiting.push_back(&client);
    return true;
  }
  return false;
}

FontStatus FontServerElement::AskForGlyphs(BlockedRequest& request, GlyphLoad& load) {
  const auto& font = static_cast<const ServerFont&>(*load.font);
  // Within the same generation the id still holds, and bitmaps can be asked for at once. Otherwise
  // the font goes through Open and Info under a new id, kept in load.id until it proves to be the
  // same font.
  if (font.generation == connection_.Generation()) {
    load.stage = Stage::Bitmaps;
    return SendNext(request,
                    fs::QueryXBitmaps16(font.id, font.glyphs.BitmapFormat(), load.ranges, connection_.Version()));
  }
  PrepareRequest(*request.client);
  load.stage = Stage::Open;
  load.id = ++lastId_;
  // OpenFont refused names over the limit, so requestedName can stand in for an overlong FONT
  // property.
  const std::string_view name = font.info.StringProperty("FONT").value_or(font.requestedName);
  return SendNext(request,
                  fs::OpenBitmapFont(load.id, {}, name.size() > fs::kLongestFontName ? font.requestedName : name));
}

std::optional<FontStatus> FontServerElement::TakeReply(BlockedRequest& request, GlyphLoad& load,
                                                       const fs::ServerMessage& reply) {
  auto& font = static_cast<ServerFont&>(*load.font);
  if (load.stage == Stage::Open) {
    load.stage = Stage::Info;
    return SendNext(request, fs::QueryXInfo(load.id));
  }
  if (load.stage == Stage::Bitmaps) {
    const auto bitmaps = fs::ParseBitmapsReply(reply);
    return bitmaps && font.glyphs.TakeBitmaps(*bitmaps, load.ranges) ? std::optional(FontStatus::Successful)
                                                                     : std::nullopt;
  }

  // An unreadable reply gives an empty optional, which equals no FontInfo, and so counts as a
  // different font.
  const bool same = fs::ParseInfoReply(reply, connection_.Version()) == font.reportedInfo;
  if (same && font.generation != connection_.Generation()) {
    font.id = load.id;
    font.generation = connection_.Generation();
    openFonts_[font.id] = &font;
  } else {
    connection_.Send(fs::CloseFont(load.id));  // another font by now, or another client was first to reopen it
  }
  // For the same font the generation matches by now, so AskForGlyphs goes straight to the bitmaps.
  return same ? AskForGlyphs(request, load) : FontStatus::BadFontName;
}

}  // namespace xserver
