/*
 * Answers the two requests that list fonts by pattern. Each is an object whose Resume runs until
 * the listing is done or has to wait; it then returns Suspended and, when called again, goes on
 * from the state it has kept. NameListing gathers the names and sends them in one reply, while
 * InfoListing sends a reply per font and a closing one. Both go through the path with PathWalk,
 * InfoListing by way of FontSearch, which also follows aliases.
 */
#include "xserver/fonts/layer/list_fonts.h"

#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/layer/font_path.h"
#include "xserver/fonts/layer/query_font.h"
#include "xserver/fonts/layer/suspension.h"

namespace xserver {
namespace {

constexpr size_t kLongestName = UINT8_MAX;  // of a pattern too
constexpr size_t kLoggedPartOfBadPattern = 80;
// Ends alias loops: the first alias counts as step 0, so twenty in a row are followed and a
// twenty-first drops the entry.
constexpr int kMaxAliasSteps = 20;
constexpr size_t kFirstNameRoom = 100;
// A long list of names goes out in pieces of about this size, so that it is never held twice as one block.
constexpr size_t kReplyPiece = 32768;

// A pattern that is empty or longer than 255 is logged and replaced by an empty one rather than
// refused, so the client still gets a reply.
std::string AcceptPattern(Message logAs, const ClientRec& client, std::string_view pattern, size_t maxNames) {
  if (pattern.empty() || pattern.size() > kLongestName) {
    LogInformationMessage(Message::FontPatternUnusable, client.index, pattern.substr(0, kLoggedPartOfBadPattern));
    return {};
  }
  LogFontMessage(logAs, client.index, maxNames, pattern);
  return std::string(pattern);
}

// Visits the elements of a copy of the path. With scaling on it does so twice, the font servers only the second time.
class PathWalk {
 public:
  explicit PathWalk(FontPathElements elements)
      : elements_(std::move(elements)), twoPasses_(SettingOn(Setting::ScaleFonts)) {
    Settle();
  }

  bool AtEnd() const { return index_ == elements_.size(); }
  FontPathElement& Element() const { return *elements_[index_]; }
  ListingPass Pass() const { return pass_; }
  PathWalk Restarted() const { return PathWalk(elements_); }

  void Advance() {
    ++index_;
    Settle();
  }

 private:
  // With scaling on and a path of folder, server, folder, the walk visits 0 and 2 in the first
  // pass, then 0, 1 and 2 in the second. The index restarts when the first pass runs out, so
  // callers see AtEnd only after the second. With scaling off there is one pass, still called
  // First, and it includes the servers.
  void Settle() {
    if (!twoPasses_ || pass_ == ListingPass::Second) return;
    while (!AtEnd() && Element().GetKind() == FontPathElement::Kind::FontServer) ++index_;
    if (!AtEnd()) return;
    pass_ = ListingPass::Second;
    index_ = 0;
  }

  // Shared ownership keeps the elements alive while a client sleeps, even if the path is replaced
  // meanwhile.
  FontPathElements elements_;
  bool twoPasses_;
  ListingPass pass_ = ListingPass::First;
  size_t index_ = 0;
};

class NameListing {
 public:
  NameListing(ClientRec& client, std::string pattern, size_t maxNames)
      : client_(client), pattern_(std::move(pattern)), maxNames_(maxNames), walk_(CurrentFontPath()) {
    names_.reserve(std::min(maxNames, kFirstNameRoom));
  }

  Progress Resume() {
    const FontWorkFor workFor(client_);
    if (client_.clientGone) {
      // The element at which the listing stopped may still hold work for this client, so it is
      // told.
      if (!walk_.AtEnd()) walk_.Element().ClientDied(client_);
      return Progress::Done;
    }
    for (; !walk_.AtEnd() && names_.size() < maxNames_; walk_.Advance()) {
      // Only the names still missing are asked for: with 10 wanted and 7 found, the next element
      // gets 3.
      const FontListRequest request{client_, pattern_, maxNames_ - names_.size(), walk_.Pass()};
      if (walk_.Element().ListFonts(request, names_) == FontStatus::Suspended) return Progress::Suspended;
    }
    SendNames();
    return Progress::Done;
  }

 private:
  void SendNames() {
    // Done before counting, since a name's length goes out in one byte and the reply header must
    // agree with the names that follow.
    std::erase_if(names_, [](const std::string& name) { return name.size() > kLongestName; });
    LogFontMessage(Message::FontListCount, names_.size());
    size_t bytes = 0;
    for (const std::string& name : names_) bytes += 1 + name.size();
    BeginReply(client_, ListFontsReply{.count = static_cast<uint16_t>(names_.size())}, bytes);
    std::string piece;
    piece.reserve(kReplyPiece + 1 + kLongestName);
    for (const std::string& name : names_) {
      LogFontMessage(Message::FontListName, name);
      piece += static_cast<char>(name.size());
      piece += name;
      if (piece.size() >= kReplyPiece) WriteWholeUnits(piece);
    }
    WriteReplyData(client_, piece);
  }

  // Each write is padded, so only the part that fills whole units goes; the rest waits for the next names.
  void WriteWholeUnits(std::string& piece) {
    // With units of four bytes, a piece of 32771 sends 32768 and keeps 3. Padding in the middle of
    // the list would be read as part of a name.
    const size_t whole = piece.size() - piece.size() % kUnitSize;
    WriteReplyData(client_, std::string_view(piece).substr(0, whole));
    piece.erase(0, whole);
  }

  ClientRec& client_;
  std::string pattern_;
  size_t maxNames_;
  PathWalk walk_;
  FontNameList names_;
};

// The fonts of the whole path that match one pattern, one at a time.
class FontSearch {
 public:
  FontSearch(ClientRec& client, std::string pattern, PathWalk walk)
      : client_(&client), pattern_(std::move(pattern)), walk_(std::move(walk)) {}

  FontSearch For(std::string pattern) const { return {*client_, std::move(pattern), walk_.Restarted()}; }

  // BadFontName when there are no more.
  FontStatus Next(size_t maxNames, ListedFont& font) {
    for (; !walk_.AtEnd(); walk_.Advance()) {
      // A listing is opened once per visit to an element and kept between calls, so a suspended
      // one is continued rather than started over.
      if (!listing_) listing_ = walk_.Element().StartListFontsWithInfo({*client_, pattern_, maxNames, walk_.Pass()});
      const FontStatus status = listing_->Next(font);
      if (status == FontStatus::Successful || status == FontStatus::FontNameAlias || status == FontStatus::Suspended) {
        return status;
      }
      listing_.reset();
    }
    return FontStatus::BadFontName;
  }

 private:
  ClientRec* client_;
  std::string pattern_;
  PathWalk walk_;
  std::unique_ptr<FontListing> listing_;  // goes before the walk, which keeps its element alive
};

class InfoListing {
 public:
  InfoListing(ClientRec& client, std::string pattern, size_t maxNames)
      : client_(client), wanted_(maxNames), search_(client, std::move(pattern), PathWalk(CurrentFontPath())) {}

  Progress Resume() {
    const FontWorkFor workFor(client_);
    if (client_.clientGone) return Progress::Done;
    while (wanted_ > 0) {
      // The next reply waits until the client has read the earlier ones.
      if (ClientOutputBlocked(client_)) {
        SignalWhenOutputDrained(client_);
        return Progress::Suspended;
      }
      ListedFont font;
      // While an alias is being followed, its own search supplies the font, and one is enough. If
      // that finds nothing the alias is dropped, and the outer search goes on where it stood.
      const FontStatus status = alias_ ? alias_->search.Next(1, font) : search_.Next(wanted_, font);
      if (status == FontStatus::Suspended) return Progress::Suspended;
      if (status == FontStatus::BadFontName && !alias_) break;
      if (status == FontStatus::FontNameAlias) {
        FollowAlias(std::move(font));
        continue;
      }
      if (status == FontStatus::Successful) SendFont(alias_ ? alias_->listed : font, font.info);
      alias_.reset();
    }
    // A reply without a name marks the end of the list in the protocol, so SendFont must not let a
    // font with an empty name through.
    SendReply(client_, ListFontsWithInfoReply{});
    return Progress::Done;
  }

 private:
  // An alias is listed under its own name, with the information of the first font that it leads to.
  struct AliasSearch {
    ListedFont listed;
    FontSearch search;
    int steps = 0;
  };

  void FollowAlias(ListedFont font) {
    FontSearch search = search_.For(font.alias);
    // If "a" leads to "b" and "b" to a font, the font is sent as "a", so a further alias changes
    // only the search. The new state is built before alias_ is reset because it takes the listed
    // entry out of the old one.
    AliasSearch next = alias_ ? AliasSearch{std::move(alias_->listed), std::move(search), alias_->steps + 1}
                              : AliasSearch{std::move(font), std::move(search)};
    alias_.reset();
    if (next.steps < kMaxAliasSteps) alias_.emplace(std::move(next));
  }

  void SendFont(const ListedFont& listed, const FontInfo& info) {
    if (listed.name.empty() || listed.name.size() > kLongestName) return;
    LogFontMessage(Message::FontInfoListName, listed.name);
    const std::vector<FontPropertyWire> properties = FontPropertiesToWire(info);
    const ListFontsWithInfoReply reply{.nameLength = static_cast<uint8_t>(listed.name.size()),
                                       .info = FontInfoToWire(info),
                                       .repliesHint = static_cast<uint32_t>(listed.remaining)};
    BeginReply(client_, reply, BytesOfList(properties).size() + PadToUnit(listed.name.size()));
    WriteReplyData(client_, properties);
    WriteReplyData(client_, listed.name);
    // Fonts that are skipped return above and do not use up the client's maximum.
    --wanted_;
  }

  ClientRec& client_;
  size_t wanted_;
  FontSearch search_;
  std::optional<AliasSearch> alias_;
};

}  // namespace

void ListFonts(ClientRec& client, std::string_view pattern, size_t maxNames) {
  RunOrSleep(client,
             NameListing(client, AcceptPattern(Message::FontListRequested, client, pattern, maxNames), maxNames));
}

void StartListFontsWithInfo(ClientRec& client, std::string_view pattern, size_t maxNames) {
  RunOrSleep(client,
             InfoListing(client, AcceptPattern(Message::FontInfoListRequested, client, pattern, maxNames), maxNames));
}

}  // namespace xserver
