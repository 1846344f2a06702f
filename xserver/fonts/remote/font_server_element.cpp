// The life of a font server element, its blocked requests, and listing. Fonts and glyphs are in server_fonts.cpp.
#include "xserver/fonts/remote/font_server_element.h"

#include <algorithm>
#include <iterator>

#include "base/text.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/element/font_server_handlers.h"
#include "xserver/fonts/remote/server_font.h"

namespace xserver {
namespace {

// Fonts of listings with information that the font layer has yet to take. Beyond this the replies are left unread:
// one font a reply, and the next is read once the font layer has taken it.
constexpr size_t kMostWaitingFonts = 1;

bool FsNameCheck(std::string& name) { return base::StartsWithIgnoringCase(name, kFontServerPrefix); }

std::shared_ptr<FontPathElement> MakeFontServerElement(const std::string& name, bool) {
  return std::make_shared<FontServerElement>(name);
}

// The kind's block handler.
void FsBlockHandler(WaitRequest& wait) {
  for (const FontPathElement* element : FontServerWakeupList()) element->BeforeWait(wait);
}

}  // namespace

class FontServerElement::InfoListing : public FontListing {
 public:
  InfoListing(FontServerElement& element, const ClientRec& client) : element_(element), client_(client) {}
  ~InfoListing() override {
    if (BlockedRequest* request = element_.FindRequest<InfoList>(client_)) element_.Take(*request);
  }

  FontStatus Next(ListedFont& font) override {
    BlockedRequest* request = element_.FindRequest<InfoList>(client_);
    if (!request) return FontStatus::BadFontName;
    std::deque<ListedFont>& fonts = std::get<InfoList>(request->work).fonts;
    if (fonts.empty()) return request->status;
    font = std::move(fonts.front());
    fonts.pop_front();
    element_.HoldReadingWhileFontsWait();
    return FontStatus::Successful;
  }

 private:
  FontServerElement& element_;
  const ClientRec& client_;
};

int FsRegisterFpeFunctions() {
  fontServerKind = RegisterFPEFunctions({FsNameCheck, MakeFontServerElement, nullptr});
  return fontServerKind;
}

FontServerElement::FontServerElement(std::string name) : FontPathElement(Kind::FontServer, std::move(name)) {}

FontServerElement::~FontServerElement() { RemoveFontServerHandlers(*this, true); }

FontStatus FontServerElement::Init() {
  const std::string_view name = Name();
  if (!connection_.Open(std::string(name.substr(name.starts_with(':') ? 1 : 0)))) return FontStatus::BadFontPath;
  Reset();
  if (!connection_.IsUp()) return FontStatus::BadFontPath;
  return InstallFontServerHandlers(*this, FsBlockHandler);
}

void FontServerElement::BeforeWait(WaitRequest& wait) const { connection_.BeforeWait(wait); }

void FontServerElement::Wakeup(bool anyReady, const SocketSet& readable) { connection_.AfterWait(anyReady, readable); }

void FontServerElement::Free() {
  RemoveFontServerHandlers(*this, true);
  connection_.Shut();
}

// Nothing is sent when the client asks for no resolution at all.
bool FontServerElement::SendResolutions() {
  const std::vector<FontResolution> resolutions = ClientResolutions();
  if (resolutions.empty()) return true;
  // While the connection is down nothing is written, and the reconnection sends them again.
  const bool wasUp = connection_.IsUp();
  connection_.Send(fs::SetResolution(resolutions));
  return !wasUp || connection_.IsUp();
}

FontStatus FontServerElement::Reset() {
  SendResolutions();
  return FontStatus::Successful;
}

// A client that reads its replies slowly takes its fonts slowly; the font server then waits for it. Replies come in
// the order of the requests, so when anyone else waits for one, all before it are read.
void FontServerElement::HoldReadingWhileFontsWait() {
  size_t waiting = 0;
  bool replyAwaited = false;
  for (const BlockedRequest& request : requests_) {
    const auto* list = std::get_if<InfoList>(&request.work);
    if (list) waiting += list->fonts.size();
    if (!request.Finished() && (!list || list->fonts.empty())) replyAwaited = true;
  }
  connection_.HoldReading(waiting >= kMostWaitingFonts && !replyAwaited);
}

// The font server sees each X client as an access context of its own.
bool FontServerElement::PrepareRequest(const ClientRec& client) {
  fs::Id& context = accessContexts_[client.index];
  if (context == 0) {
    context = ++lastId_;
    connection_.Send(fs::CreateAC(context));
  }
  if (std::exchange(currentContext_, context) != context) connection_.Send(fs::SetAuthorization(context));
  return SendResolutions();
}

FontStatus FontServerElement::SendNext(BlockedRequest& request, base::ByteSpan bytes) {
  request.sequence = connection_.Send(bytes);
  return FontStatus::Suspended;
}

// The server client cannot sleep, so for it the whole server waits.
FontStatus FontServerElement::Await(BlockedRequest& request) {
  if (request.client->IsServer() && !connection_.WaitUntil([&request] { return request.Finished(); })) {
    const bool glyphs = std::holds_alternative<GlyphLoad>(request.work);
    Finish(request, glyphs ? FontStatus::BadCharRange : FontStatus::BadFontName);
  }
  return request.status;
}

// Hands the record out, since releasing its fonts may come back here.
FontServerElement::BlockedRequest FontServerElement::Take(BlockedRequest& request) {
  SignalWaiting(request);
  BlockedRequest taken = std::move(request);
  requests_.remove_if([&request](const BlockedRequest& other) { return &other == &request; });
  HoldReadingWhileFontsWait();
  return taken;
}

// The clients that joined a glyph load try again once it is over, each for what it still lacks.
void FontServerElement::SignalWaiting(BlockedRequest& request) {
  auto* load = std::get_if<GlyphLoad>(&request.work);
  if (!load) return;
  for (ClientRec* client : std::exchange(load->waiting, {})) ClientSignal(*client);
}

void FontServerElement::Finish(BlockedRequest& request, FontStatus status) {
  request.status = status;
  SignalWaiting(request);
  if (auto* open = std::get_if<FontOpen>(&request.work)) SettleOpen(*open, status);
  if (request.client) {
    ClientSignal(*request.client);
  } else {
    Take(request);
  }
}

// A refused list is an empty one; a refused listing with information ends as if memory had run out.
FontStatus FontServerElement::StatusOfError(const BlockedRequest& request) {
  if (std::holds_alternative<GlyphLoad>(request.work)) return FontStatus::BadCharRange;
  if (std::holds_alternative<NameList>(request.work)) return FontStatus::Successful;
  if (std::holds_alternative<InfoList>(request.work)) return FontStatus::AllocError;
  return FontStatus::BadFontName;
}

void FontServerElement::OnMessage(const fs::ServerMessage& message) {
  const auto request = std::ranges::find_if(requests_, [&message](const BlockedRequest& candidate) {
    return candidate.sequence == message.sequence && !candidate.Finished();
  });
  if (request == requests_.end()) return;
  if (message.type == fs::MessageType::Error) return Finish(*request, StatusOfError(*request));

  const auto status = std::visit([&](auto& work) { return TakeReply(*request, work, message); }, request->work);
  if (!status) LogInformationMessage(Message::FontServerBadReply, Name());
  if (status != FontStatus::Suspended) Finish(*request, status.value_or(FontStatus::AllocError));
}

void FontServerElement::OnCorruptStream() {
  LogInformationMessage(Message::FontServerBadReply, Name());
  const auto unfinished = [this] { return std::ranges::find(requests_, false, &BlockedRequest::Finished); };
  for (auto request = unfinished(); request != requests_.end(); request = unfinished()) {
    Finish(*request, FontStatus::AllocError);
  }
}

// The clients that were waiting find no record, and so send their requests again.
void FontServerElement::OnRestart() {
  openFonts_.clear();
  accessContexts_.clear();
  currentContext_ = 0;
  Reset();
  for (BlockedRequest& request : std::exchange(requests_, {})) {
    SignalWaiting(request);
    if (request.client) ClientSignal(*request.client);
  }
  HoldReadingWhileFontsWait();
}

void FontServerElement::ClientDied(ClientRec& client) {
  if (const auto context = accessContexts_.extract(client.index)) connection_.Send(fs::FreeAC(context.mapped()));
  for (BlockedRequest& request : requests_) {
    if (auto* load = std::get_if<GlyphLoad>(&request.work)) std::erase(load->waiting, &client);
  }
  const auto ofClient = [&] { return std::ranges::find(requests_, &client, &BlockedRequest::client); };
  for (auto request = ofClient(); request != requests_.end(); request = ofClient()) {
    // An open runs to its end, because other clients may be waiting for the same font.
    request->client = nullptr;
    if (request->Finished() || !std::holds_alternative<FontOpen>(request->work)) Take(*request);
  }
}

FontStatus FontServerElement::ListFonts(const FontListRequest& list, FontNameList& names) {
  // A record of another pattern is not this listing's.
  const auto listing = std::ranges::find_if(requests_, [&list](const BlockedRequest& other) {
    const auto* pending = std::get_if<NameList>(&other.work);
    return other.client == &list.client && pending && pending->patternLength == list.pattern.size();
  });
  BlockedRequest* request = listing == requests_.end() ? nullptr : &*listing;
  if (!request) {
    if (!PrepareRequest(list.client)) return FontStatus::BadFontPath;
    requests_.push_back({&list.client, connection_.Send(fs::ListFonts(list.pattern, list.maxNames)),
                         NameList{.patternLength = list.pattern.size()}});
    HoldReadingWhileFontsWait();
  }
  if (!request || !request->Finished()) return FontStatus::Suspended;

  BlockedRequest finished = Take(*request);
  FontNameList& found = std::get<NameList>(finished.work).names;
  found.resize(std::min(found.size(), list.maxNames));
  std::ranges::move(found, std::back_inserter(names));
  return finished.status;
}

std::optional<FontStatus> FontServerElement::TakeReply(BlockedRequest&, NameList& list,
                                                       const fs::ServerMessage& reply) {
  auto names = fs::ParseListReply(reply);
  if (!names) return std::nullopt;
  list.names = std::move(*names);
  return FontStatus::Successful;
}

std::unique_ptr<FontListing> FontServerElement::StartListFontsWithInfo(const FontListRequest& list) {
  const bool prepared = PrepareRequest(list.client);
  requests_.push_back(
      {&list.client, connection_.Send(fs::ListFontsWithXInfo(list.pattern, list.maxNames)), InfoList{}});
  if (!prepared) Finish(requests_.back(), FontStatus::BadFontPath);
  HoldReadingWhileFontsWait();
  return std::make_unique<InfoListing>(*this, list.client);
}

std::optional<FontStatus> FontServerElement::TakeReply(BlockedRequest& request, InfoList& list,
                                                       const fs::ServerMessage& reply) {
  auto font = fs::ParseListInfoReply(reply, connection_.Version());
  if (!font) return std::nullopt;
  if (font->name.empty()) return FontStatus::BadFontName;
  if (list.fonts.empty()) ClientSignal(*request.client);
  list.fonts.push_back({.name = std::move(font->name), .info = std::move(font->info), .remaining = font->remaining});
  HoldReadingWhileFontsWait();
  return FontStatus::Suspended;
}

}  // namespace xserver
