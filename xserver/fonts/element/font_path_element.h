// One place on the font path: a folder of font files, a font server, or the fonts of Windows. An element lives as
// long as a font path, a waiting request or an open font refers to it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/font_ref.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/fonts/names/font_name.h"
#include "xserver/fonts/names/xlfd.h"
#include "xserver/fonts/record/font.h"

namespace xserver {

using FontPathElements = std::vector<std::shared_ptr<FontPathElement>>;

struct FontOpenResult {
  FontStatus status = FontStatus::BadFontName;
  FontRef font;       // with Successful
  std::string alias;  // with FontNameAlias: the name to try instead
};

// With scaling on, the path is listed twice: first the local bitmaps, then everything.
enum class ListingPass { First, Second };

struct FontListRequest {
  ClientRec& client;
  std::string_view pattern;
  size_t maxNames;
  ListingPass pass;
};

struct ListedFont {
  std::string name;
  FontInfo info;
  std::string alias;  // with FontNameAlias, in place of the information
  size_t remaining = 0;
};

// A listing with information that is under way. It must not outlive its element.
class FontListing {
 public:
  virtual ~FontListing() = default;

  // Successful or FontNameAlias with the next font, or Suspended. Any other status ends the listing.
  virtual FontStatus Next(ListedFont& font) = 0;
};

// An operation that gives Suspended signals the client later, and is then called again with the same arguments.
class FontPathElement : public std::enable_shared_from_this<FontPathElement> {
 public:
  enum class Kind { Directory, CacheDirectory, WindowsFonts, FontServer };

  FontPathElement(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  FontPathElement(const FontPathElement&) = delete;
  FontPathElement& operator=(const FontPathElement&) = delete;
  virtual ~FontPathElement() = default;

  Kind GetKind() const { return kind_; }
  // In lower case, with "/" separators.
  const std::string& Name() const { return name_; }

  virtual FontStatus Init() = 0;
  // Successful lets a new font path keep the element.
  virtual FontStatus Reset() { return FontStatus::FpeResetFailed; }
  // Every element of the new path has been initialised.
  virtual void PathInstalled(const FontPathElements&) {}
  // Gives up what the element holds as a place of fonts, even while something still refers to it, which then finds
  // nothing more there. The end of a generation does so with an element that was not let go.
  virtual void Free() {}

  // `name` is in lower case. `viaAlias` says that an alias led to it.
  virtual FontOpenResult OpenFont(ClientRec& client, const std::string& name, bool viaAlias) = 0;
  // The font is about to be deleted.
  virtual void CloseFont(FontRec& font) = 0;
  // Makes sure that the glyphs of a text have their bitmaps.
  virtual FontStatus LoadGlyphs(ClientRec&, FontRec&, std::span<const uint8_t>, FontEncoding) {
    return FontStatus::Successful;
  }
  // The same for ranges of characters; no ranges stand for every character of the font.
  virtual FontStatus LoadGlyphRanges(ClientRec&, FontRec&, std::span<const CharRange>) {
    return FontStatus::Successful;
  }

  virtual FontStatus ListFonts(const FontListRequest& request, FontNameList& names) = 0;
  virtual std::unique_ptr<FontListing> StartListFontsWithInfo(const FontListRequest& request) = 0;

  virtual void ClientDied(ClientRec&) {}

  // The element's part in the server's wait for its sockets, for elements on the font servers' wakeup list.
  virtual void BeforeWait(WaitRequest&) const {}
  virtual void Wakeup(bool /*anyReady*/, const SocketSet& /*readable*/) {}

 private:
  const Kind kind_;
  const std::string name_;
};

}  // namespace xserver
