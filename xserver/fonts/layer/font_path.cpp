/*
 * Keeps the installed font path in one static state that the functions here share. A path comes
 * from a client's names or from the text of the setting, and both end in a PathBuilder, which
 * collects elements aside and replaces the installed list only when the whole build has succeeded.
 * Elements of the old path that are named again are reset and reused. The remaining functions
 * report the path, hold two flags for the settings code, and pass on the end of a client or of the
 * path itself.
 */
#include "xserver/fonts/layer/font_path.h"

#include <algorithm>
#include <utility>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "xserver/fonts/conversion/font_cache.h"
#include "xserver/fonts/directory/index_files.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/element/font_lifetime.h"
#include "xserver/fonts/element/font_path_kinds.h"
#include "xserver/fonts/local/windows_fonts_element.h"
#include "xserver/fonts/remote/font_server_element.h"

namespace xserver {
namespace {

using Kind = FontPathElement::Kind;

constexpr size_t kLongestElementName = UINT8_MAX;  // GetFontPath counts it in one byte
constexpr int kCacheFolderIndex = -1;

struct FontPathState {
  FontPathElements elements;
  bool accepted = true;
  bool settingsRequested = false;
};

FontPathState fontPath;

// A font server is named without whatever follows its port. The kinds' name checks spell names in lower case.
std::string ElementName(std::string_view given) {
  std::string name = WithSlashes(std::string(base::TrimLeft(given, " ")));
  const int kind = DetermineFpeKind(name);
  // The cut is at the first '/' after the last ':', so "tcp/host:7100/all" becomes
  // "tcp/host:7100". Without such a slash, find gives npos and the name stays whole.
  if (kind != kNoFontPathKind && kind == fontServerKind) name = name.substr(0, name.find('/', name.rfind(':')));
  return name;
}

// Windows folder names ignore case.
bool SameFolder(std::string_view a, std::string_view b) {
  return base::EqualsIgnoringCase(base::TrimRight(a, "/"), base::TrimRight(b, "/"));
}

// A drive may be followed by either separator: names are shown with '/', and are copied back into the setting so.
// Put below the base folder, such a name could never be found.
bool IsAbsolute(std::string_view name) {
  // Skips the drive letter; the min keeps substr from throwing on an empty name.
  const std::string_view afterDrive = name.substr(std::min<size_t>(1, name.size()));
  return base::StartsWithIgnoringCase(name, kFontServerPrefix) || name.starts_with('\\') ||
         afterDrive.starts_with(":\\") || afterDrive.starts_with(":/");
}

// With the base folder "D:\X\", the text "misc,C:/more" gives "D:\X\misc" and "C:/more". The base
// loses its trailing backslash first, so that only one stands at the joint.
std::vector<std::string> SplitPathSetting(std::string_view text) {
  const std::string base(base::TrimRight(ActiveSetting(StringSetting::FontBaseDirectory), "\\"));
  std::vector<std::string> names;
  for (const std::string_view word : base::SplitWords(text, " ,;")) {
    names.push_back((IsAbsolute(word) ? "" : base + '\\') + std::string(word));
  }
  return names;
}

bool IsConfigured(const std::string& name) {
  const auto isThisOne = [&name](const std::string& other) { return SameFolder(ElementName(other), name); };
  return std::ranges::any_of(SplitPathSetting(ActiveSetting(StringSetting::FontPath)), isThisOne);
}

void ReportUnreachableServer(const std::string& name) {
  LogInformationMessage(Message::FontServerUnreachable, name);
  if (ActiveSetting(Setting::FontServerQuestion) == kNeverAskAboutFontServers) return;
  fontPath.settingsRequested = AskYesNoMessage(nullptr, Message::FontServerUnreachable, name);
}

class PathBuilder {
 public:
  explicit PathBuilder(bool skipBadElements) : skipBadElements_(skipBadElements) {
    if (win::FileExists(base::JoinPath(FontCacheFolder(), kFontsDirFile)))
      cacheFolder_ = ElementName(FontCacheFolder());
    if (SettingOn(Setting::NativeWindowsFonts)) windowsFonts_ = WindowsFontsElement::WinFontsPathName();
  }

  // Good for one call per builder, since it moves the collected list out and never resets index_.
  // That index counts the given names even when one adds nothing, so a reported index matches the
  // caller's list. After the last name it equals their count, which then stands for the Windows
  // fonts.
  FontPathResult Build(std::span<const std::string> names) {
    if (cacheFolder_ &&
        !Add(std::make_shared<DirectoryElement>(Kind::CacheDirectory, *cacheFolder_, FolderOrigin::Configured))) {
      return {BadValue, kCacheFolderIndex};
    }
    for (const std::string& name : names) {
      if (!AddGiven(ElementName(name))) return {BadValue, index_};
      ++index_;
    }
    if (windowsFonts_ && !Add(std::make_shared<WindowsFontsElement>())) return {BadValue, index_};
    // A path from which everything was dropped is not installed; the last drop tells the caller
    // why.
    if (elements_.empty()) return lastDropped_;

    fontPath.elements = std::move(elements_);
    // Runs over a copy, so the loop stays valid if an element changes the installed list that it
    // is handed.
    for (const auto& element : FontPathElements(fontPath.elements)) element->PathInstalled(fontPath.elements);
    fontNameCache.Clear();
    return {};
  }

 private:
  // Clients send back what GetFontPath told them, the implicit elements included.
  bool IsImplicit(const std::string& name) const {
    return (cacheFolder_ && SameFolder(name, *cacheFolder_)) || (windowsFonts_ && SameFolder(name, *windowsFonts_));
  }

  bool AddGiven(const std::string& name) {
    if (name.empty() || name.find('\0') != name.npos) return false;
    // Accepted without being added, since Build puts these in itself and they would otherwise be
    // listed twice.
    if (IsImplicit(name)) return true;
    // A reused element belongs to both the old and the new list until the old one is replaced. One
    // that cannot be reset is made anew below.
    if (auto kept = FindFontPathElement(name); kept && kept->Reset() == FontStatus::Successful) {
      elements_.push_back(std::move(kept));
      return true;
    }
    std::string spelled = name;
    // The kind check may respell its argument, so it works on a copy, and the element is made
    // under the new spelling.
    const int kind = DetermineFpeKind(spelled);
    auto element = MakeFontPathElement(kind, spelled, IsConfigured(spelled));
    return element && Add(std::move(element));
  }

  // False when the element spoils the whole path.
  bool Add(std::shared_ptr<FontPathElement> element) {
    if (element->Name().size() <= kLongestElementName && element->Init() == FontStatus::Successful) {
      elements_.push_back(std::move(element));
      return true;
    }
    lastDropped_ = {BadValue, index_};
    // Any other kind that fails ends the build unless bad elements are to be skipped, but a font
    // server is left out in either case.
    if (element->GetKind() != Kind::FontServer) return skipBadElements_;
    ReportUnreachableServer(element->Name());
    return true;
  }

  const bool skipBadElements_;
  std::optional<std::string> cacheFolder_;
  std::optional<std::string> windowsFonts_;
  FontPathElements elements_;
  int index_ = 0;
  FontPathResult lastDropped_;
};

FontPathResult SetFontPathElements(std::span<const std::string> names, bool skipBadElements) {
  // Cleared before the build, which may set it again when the user is asked about a server.
  fontPath.settingsRequested = false;
  RunSetPathHooks();
  return PathBuilder(skipBadElements).Build(names);
}

void LogFontPathElements(Message heading, std::span<const std::string> names) {
  LogFontMessage(heading);
  for (const std::string& name : names)
    LogFontMessage(Message::FontPathElementName, base::TrimLeft(WithSlashes(name), " "));
}

}  // namespace

const FontPathElements& CurrentFontPath() { return fontPath.elements; }

std::shared_ptr<FontPathElement> FindFontPathElement(std::string_view name) {
  const auto found = std::ranges::find(fontPath.elements, name, &FontPathElement::Name);
  return found == fontPath.elements.end() ? nullptr : *found;
}

FontPathResult SetFontPath(std::span<const std::string> names) {
  if (!names.empty()) {
    LogFontPathElements(Message::FontPathSet, names);
    return SetFontPathElements(names, SettingOn(Setting::SkipBadFontPathElements));
  }
  const std::string setting = ActiveSetting(StringSetting::FontPath);
  LogFontMessage(Message::FontPathSet);
  LogFontMessage(Message::FontPathElementName, setting);
  // Whatever went wrong with the setting, the client sees BadName, with index 0.
  return {ParseFontPathSetting(setting) == Success ? Success : BadName};
}

std::vector<std::string> GetFontPath() {
  std::vector<std::string> names;
  for (const auto& element : fontPath.elements) names.push_back(element->Name());
  LogFontPathElements(Message::FontPathRequested, names);
  return names;
}

Status ParseFontPathSetting(const std::string& text) {
  const Status status = SetFontPathElements(SplitPathSetting(text), false).status;
  // Only the configured path counts here; trying another text leaves the flag as it was.
  if (text == ActiveSetting(StringSetting::FontPath)) fontPath.accepted = status == Success;
  return status;
}

bool FontPathAccepted() { return fontPath.accepted; }

void SetFontPathAccepted(bool accepted) { fontPath.accepted = accepted; }

bool TakeFontSettingsRequest(bool newValue) { return std::exchange(fontPath.settingsRequested, newValue); }

void DeleteClientFontStuff(ClientRec& client) {
  for (const auto& element : fontPath.elements) element->ClientDied(client);
}

// An element that something else still holds is freed all the same.
void FreeFontPath() {
  for (auto slot = fontPath.elements.begin(); slot != fontPath.elements.end(); ++slot) {
    const auto expected = std::count(slot, fontPath.elements.end(), *slot);
    if (slot->use_count() == expected) continue;
    ReportServerWarning(Message::FontPathElementInUse, (*slot)->Name(), slot->use_count(), expected);
    (*slot)->Free();
  }
  fontPath.elements.clear();
}

}  // namespace xserver
