// The font path element of a font server. An operation sends its request, notes it and suspends the client; the reply
// completes the note and signals the client, whose repeated call collects the result.
#pragma once

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <variant>

#include "xserver/fonts/element/font_path_element.h"
#include "xserver/fonts/remote/font_server_connection.h"

namespace xserver {

struct ServerFont;

// Registers the kind of font servers, and keeps its number.
int FsRegisterFpeFunctions();
inline int fontServerKind = kNoFontPathKind;

class FontServerElement : public FontPathElement, private FontServerConnection::Listener {
 public:
  explicit FontServerElement(std::string name);
  ~FontServerElement() override;

  FontStatus Init() override;
  FontStatus Reset() override;
  void Free() override;
  FontOpenResult OpenFont(ClientRec& client, const std::string& name, bool viaAlias) override;
  void CloseFont(FontRec& font) override;
  FontStatus LoadGlyphs(ClientRec& client, FontRec& font, std::span<const uint8_t> text,
                        FontEncoding encoding) override;
  FontStatus LoadGlyphRanges(ClientRec& client, FontRec& font, std::span<const CharRange> asked) override;
  FontStatus ListFonts(const FontListRequest& request, FontNameList& names) override;
  std::unique_ptr<FontListing> StartListFontsWithInfo(const FontListRequest& request) override;
  void ClientDied(ClientRec& client) override;
  void BeforeWait(WaitRequest& wait) const override;
  void Wakeup(bool anyReady, const SocketSet& readable) override;

 private:
  class InfoListing;

  // The reply that a request waits for.
  enum class Stage { Open, Info, Extents, Bitmaps, OtherOpen };

  struct FontOpen {
    Stage stage = Stage::Open;
    ServerFont* font = nullptr;
    std::unique_ptr<ServerFont> unfinished;  // owns `font` when that is new
    FontRef result;
  };

  // A font from before a reconnection is opened again first, and must still be the same.
  struct GlyphLoad {
    Stage stage = Stage::Bitmaps;
    FontRef font;
    std::vector<CharRange> ranges;
    fs::Id id = 0;
    std::vector<ClientRec*> waiting;  // other clients that need glyphs of the same font meanwhile
  };

  struct NameList {
    FontNameList names;
    size_t patternLength = 0;
  };

  struct InfoList {
    std::deque<ListedFont> fonts;
  };

  struct BlockedRequest {
    ClientRec* client;  // null when nobody waits for it any more
    uint16_t sequence;
    std::variant<FontOpen, GlyphLoad, NameList, InfoList> work;
    FontStatus status = FontStatus::Suspended;

    bool Finished() const { return status != FontStatus::Suspended; }
  };

  static FontStatus StatusOfError(const BlockedRequest& request);
  void OnMessage(const fs::ServerMessage& message) override;
  void OnCorruptStream() override;
  void OnRestart() override;

  // Each gives the request's new status, or nothing for a reply that cannot be used.
  std::optional<FontStatus> TakeReply(BlockedRequest& request, FontOpen& open, const fs::ServerMessage& reply);
  std::optional<FontStatus> TakeReply(BlockedRequest& request, GlyphLoad& load, const fs::ServerMessage& reply);
  std::optional<FontStatus> TakeReply(BlockedRequest& request, NameList& list, const fs::ServerMessage& reply);
  std::optional<FontStatus> TakeReply(BlockedRequest& request, InfoList& list, const fs::ServerMessage& reply);
  FontStatus ShareOpenFont(FontOpen& open, fs::Id otherId);
  FontStatus InstallFont(FontOpen& open);
  void SettleOpen(FontOpen& open, FontStatus status);
  void Finish(BlockedRequest& request, FontStatus status);
  static void SignalWaiting(BlockedRequest& request);
  bool JoinGlyphLoad(ClientRec& client, const ServerFont& font);

  void HoldReadingWhileFontsWait();
  // False when the write failed, and the connection is then lost: the request that follows fails with BadFontPath.
  bool SendResolutions();
  bool PrepareRequest(const ClientRec& client);
  FontStatus SendNext(BlockedRequest& request, base::ByteSpan bytes);
  FontStatus LoadMissingGlyphs(ClientRec& client, ServerFont& font,
                               const std::function<std::vector<CharRange>()>& missing);
  FontStatus AskForGlyphs(BlockedRequest& request, GlyphLoad& load);
  template <class Work>
  BlockedRequest* FindRequest(const ClientRec& client);
  FontStatus Await(BlockedRequest& request);
  BlockedRequest Take(BlockedRequest& request);

  FontServerConnection connection_{*this};
  std::list<BlockedRequest> requests_;
  std::map<fs::Id, ServerFont*> openFonts_;  // of the current connection
  std::map<int, fs::Id> accessContexts_;     // by client index
  fs::Id currentContext_ = 0;
  fs::Id lastId_ = 0;
};

template <class Work>
FontServerElement::BlockedRequest* FontServerElement::FindRequest(const ClientRec& client) {
  for (BlockedRequest& request : requests_) {
    if (request.client == &client && std::holds_alternative<Work>(request.work)) return &request;
  }
  return nullptr;
}

}  // namespace xserver
