/*
 * Turns a font name into a font resource. OpenFont settles the quick cases itself, an empty name
 * or one in fontNameCache, and leaves the rest to a FontOpening, which walks its own copy of the
 * font path. When a font server has yet to answer, the walk stops with its place kept, the object
 * moves into SleepUntilDone, and Resume goes on from there. Errors found before that point are
 * returned to the caller; later ones Resume must send itself.
 */
#include "xserver/fonts/layer/open_font.h"

#include "base/enums.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/resources/resources.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/element/font_lifetime.h"
#include "xserver/fonts/layer/default_font_servers.h"
#include "xserver/fonts/layer/font_path.h"
#include "xserver/fonts/layer/suspension.h"

namespace xserver {
namespace {

constexpr int kMaxAliasSteps = 20;
constexpr size_t kLongestLoggedName = 260;

// Detach hands the reference over to the resource, so this function no longer releases it.
Status AddFontResource(XID id, FontRef font) {
  return AddResource(id, kFontResource, font.Detach()) ? Success : BadAlloc;
}

bool MaySubstituteDefaultFont() { return SettingOn(Setting::SubstituteDefaultFont) && defaultFont; }

class FontOpening {
 public:
  // requestedName_ copies the name before name_ takes it over. Members are initialised in the
  // order of their declaration, so requestedName_ must stay declared ahead of name_.
  FontOpening(ClientRec& client, XID id, std::string name)
      : client_(client), id_(id), requestedName_(name), name_(std::move(name)), elements_(CurrentFontPath()) {}

  // None while a font server has yet to answer.
  std::optional<Status> Run() {
    const FontWorkFor workFor(client_);
    FontOpenResult result = Walk();
    // The second walk starts at the new server, because index_ has not moved since the first one
    // ended.
    if (result.status == FontStatus::BadFontName && TryClientsFontServer()) result = Walk();
    if (result.status == FontStatus::Suspended) return std::nullopt;

    if (result.status == FontStatus::BadFontName && AtWindowsFonts() && SettingOn(Setting::NativeWindowsFonts)) {
      result = elements_[index_]->OpenFont(client_, name_, false);
      if (!result.font) LogFontMessage(Message::FontNotInElement);
    }
    // The substitute does not go through Succeed, so the name is not cached and a later request
    // for it walks the path again.
    if (result.status == FontStatus::BadFontName && MaySubstituteDefaultFont()) {
      LogFontMessage(Message::FontSubstituted);
      return AddFontResource(id_, FontRef(defaultFont));
    }
    return result.font ? Succeed(result.font) : Fail(result.status);
  }

  // index_ still points at the element that suspended, which is therefore the one to tell that the
  // client has died.
  Progress Resume() {
    if (client_.clientGone) {
      elements_[index_]->ClientDied(client_);
      return Progress::Done;
    }
    const auto status = Run();
    if (!status) return Progress::Suspended;
    if (*status != Success) SendErrorToClient(client_, base::ToNumber(Opcode::OpenFont), 0, id_, *status);
    return Progress::Done;
  }

 private:
  // They come last of all, even behind a font server that is found on the way.
  bool AtWindowsFonts() const {
    return index_ < elements_.size() && elements_[index_]->GetKind() == FontPathElement::Kind::WindowsFonts;
  }

  // Only BadFontName leads on to the next element. A font, a suspension or another error ends the
  // walk with index_ unchanged.
  FontOpenResult Walk() {
    while (index_ < elements_.size()) {
      FontPathElement& element = *elements_[index_];
      if (element.Name().size() <= kLongestLoggedName && name_.size() <= kLongestLoggedName) {
        LogFontMessage(Message::FontSearchingElement, client_.index, element.Name());
        LogFontMessage(Message::FontSearchingName, name_);
      }
      if (AtWindowsFonts()) break;

      FontOpenResult result = element.OpenFont(client_, name_, aliasSteps_ > 0);
      if (result.status == FontStatus::BadFontName) {
        LogFontMessage(Message::FontNotInElement);
        ++index_;
      } else if (result.status != FontStatus::FontNameAlias || !FollowAlias(result.alias)) {
        return result;
      }
    }
    return {};
  }

  // The search restarts at the first element, since the target may lie ahead of the alias. The
  // nineteenth alias is still followed; the twentieth brings aliasSteps_ to 20 and is refused, and
  // the client gets BadName.
  bool FollowAlias(const std::string& alias) {
    LogFontMessage(Message::FontIsAlias, alias);
    name_ = LowerFontName(alias);
    index_ = 0;
    if (++aliasSteps_ < kMaxAliasSteps) return true;
    LogFontMessage(Message::FontAliasLoop);
    return false;
  }

  // Inserting at index_ puts the server ahead of the Windows fonts, or at the end without them,
  // and behind the elements that have already refused the name.
  bool TryClientsFontServer() {
    auto server = SettingOn(Setting::TryDefaultFontServers) ? AddDefaultFontServer(client_) : nullptr;
    if (!server) return false;
    elements_.insert(elements_.begin() + static_cast<ptrdiff_t>(index_), std::move(server));
    return true;
  }

  // Cached under the name that was asked for, not the one the aliases led to, so the next request
  // for it needs no walk.
  Status Succeed(const FontRef& font) {
    if (AddFontResource(id_, font) != Success) return Fail(FontStatus::AllocError);
    fontNameCache.Add(requestedName_, font.get());
    LogFontMessage(Message::FontOpened, client_.index, WithSlashes(font->fileName));
    return Success;
  }

  Status Fail(FontStatus status) {
    if (status == FontStatus::MissingWinFace) {
      fontMissingFromWindowsTable = false;
      ReportServerWarning(Message::FontMissingFromWindows, requestedName_);
      fontMissingFromWindowsTable = true;
    }
    if (requestedName_.size() <= kLongestLoggedName) {
      LogInformationMessage(Message::FontOpenFailed, client_.index, requestedName_);
    }
    return FontToXError(status);
  }

  ClientRec& client_;
  XID id_;
  std::string requestedName_;
  std::string name_;           // where the aliases have led so far
  FontPathElements elements_;  // a copy, since the path may change while the client sleeps
  size_t index_ = 0;
  int aliasSteps_ = 0;
};

}  // namespace

bool fontMissingFromWindowsTable = false;

// Statuses without a case, such as MissingWinFace or an alias that was not followed, become
// BadName.
Status FontToXError(FontStatus status) {
  switch (status) {
    case FontStatus::Successful:
      return Success;
    case FontStatus::AllocError:
    case FontStatus::FileTooLarge:
    case FontStatus::WriteFailed:
      return BadAlloc;
    case FontStatus::BadCharRange:
    case FontStatus::BadFontFormat:
      return BadValue;
    default:
      return BadName;
  }
}

Status OpenFont(ClientRec& client, XID id, std::string_view requestedName) {
  std::string name = LowerFontName(requestedName);
  if (name.size() <= kLongestLoggedName) LogFontMessage(Message::FontRequested, client.index, name);
  if (name.empty()) {
    const bool substitute = MaySubstituteDefaultFont();
    LogFontMessage(substitute ? Message::EmptyFontNameSubstituted : Message::EmptyFontNameRefused);
    return substitute ? AddFontResource(id, FontRef(defaultFont)) : BadName;
  }
  // Looked up before the path is checked, so a cached font opens even while the path is empty.
  if (FontRec* font = fontNameCache.Find(name)) {
    LogFontMessage(Message::FontAlreadyOpen, client.index);
    return AddFontResource(id, FontRef(font));
  }
  if (CurrentFontPath().empty()) return BadAlloc;

  FontOpening opening(client, id, std::move(name));
  if (const auto status = opening.Run()) return *status;
  LogFontMessage(Message::FontAwaitingServer);
  SleepUntilDone(client, std::move(opening));
  return Success;
}

// A name that fails to open leaves the previous default font in place.
Status SetDefaultFont(std::string_view name) {
  const XID id = FakeClientID(ServerClient().index);
  const Status status = OpenFont(ServerClient(), id, name);
  if (status != Success) return status;
  defaultFont = LookupIDByType(id, kFontResource);
  return defaultFont ? Success : static_cast<Status>(FontStatus::BadFontFormat);
}

}  // namespace xserver
