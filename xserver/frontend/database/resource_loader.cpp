#include "xserver/frontend/database/resource_loader.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/bytes.h"
#include "base/text.h"
#include "base/win/files.h"
#include "xserver/codecs/codeset/code_set.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/records/colormap.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/frontend/text/quoted_text.h"
#include "xserver/frontend/xrdb/client_options.h"
#include "xserver/frontend/xrdb/resource_database.h"

namespace xserver {
namespace {

constexpr char kTemporaryFile[] = "tmpxrdb.xxx";
constexpr size_t kLongestToggleKeys = 261;

struct CodeSetName {
  Message name;
  CodeSet codeSet;
};

constexpr CodeSetName kCodeSetNames[] = {
    {Message::CodeSetDecKanji, CodeSet::DecKanji}, {Message::CodeSetDecKanji1978, CodeSet::DecKanji1978},
    {Message::CodeSetEuc, CodeSet::EucJp},         {Message::CodeSetJis1978, CodeSet::Jis1978},
    {Message::CodeSetJis1983, CodeSet::Jis1983},   {Message::CodeSetJis1990, CodeSet::Jis1990},
    {Message::CodeSetNecJis, CodeSet::NecJis},     {Message::CodeSetIso2022, CodeSet::CompoundText},
    {Message::CodeSetShiftJis, CodeSet::ShiftJis}, {Message::CodeSetUnknown, CodeSet::Unset},
};

std::vector<ClientOption> clientOptions;
bool languageToggleActive = false;  // since a client was first given toggle keys; a later scan keeps it

DisplaySymbols SymbolsOf(const ScreenRec& screen) {
  const VisualRec* visual = screen.FindVisual(screen.rootVisual);
  return {.width = screen.width,
          .height = screen.height,
          .xResolution = DisplaySymbols::Resolution(screen.width, screen.mmWidth),
          .yResolution = DisplaySymbols::Resolution(screen.height, screen.mmHeight),
          .planes = screen.rootDepth,
          .visualClass = visual ? static_cast<int32_t>(visual->visualClass) : 0};
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file{path, std::ios::binary};
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return base::ReplaceAll(text.str(), "\r\n", "\n");
}

std::vector<NamedValue> CodeSetNames() {
  std::vector<NamedValue> names;
  for (const auto& [name, codeSet] : kCodeSetNames)
    names.push_back({FormatMessageString(name), static_cast<int32_t>(codeSet)});
  return names;
}

void ScanClientOptions(const std::string& text) {
  ClientOptionScan scan = ScanServerResourceOptions(text, CodeSetNames());
  // In the order of the lines: the first option is announced where it was found.
  for (size_t index = 0; index < scan.refused.size(); ++index) {
    if (!scan.options.empty() && index == scan.refusedBeforeFirstOption)
      LogInformationMessage(Message::ClientOptionsFound);
    LogInformationMessage(Message::ClientOptionRefused, scan.refused[index]);
  }
  if (!scan.options.empty() && scan.refusedBeforeFirstOption == scan.refused.size())
    LogInformationMessage(Message::ClientOptionsFound);
  clientOptions = std::move(scan.options);
  if (std::ranges::any_of(clientOptions,
                          [](const ClientOption& option) { return option.setting == kLanguageToggleSetting; }))
    languageToggleActive = true;
}

// A token too long for the lexer is told on standard output too; a windowed program's user would not see that
// alone, and would not learn that the database was cut short.
void ReportPreprocessing(const PreprocessResult& result) {
  switch (result.error) {
    case PreprocessError::None:
      return;
    case PreprocessError::TokenTooLong:
      std::fputs("yylex: Token buffer overflow\n", stdout);
      std::fflush(stdout);
      [[fallthrough]];
    default:
      return ReportWarningMessage(nullptr, Message::ResourceSyntaxError, result.errorLine);
  }
}

// As a text file of the system, with CR LF line ends. One that cannot be written whole is as good as one that cannot
// be made.
bool Save(const std::string& path) {
  const std::string text = FormatResourceEntries(ParseResourceEntries(ResourceText().value_or(""), false).entries);
  std::ofstream file{path};
  if (file) file << text << std::flush;
  if (file) return true;
  ReportWarningMessage(nullptr, Message::ResourceSaveFailed, path);
  return false;
}

// The selected lines are left in the user's folder, where they show what the preprocessor made of the file.
bool WriteTemporaryFile(const std::string& text) {
  const std::string path = StoredSetting(StringSetting::UserDirectory) + kTemporaryFile;
  if (win::ReplaceFileContents(path, base::AsBytes(text))) return true;
  ReportWarningMessage(nullptr, Message::ResourceTemporaryFileFailed, path);
  return false;
}

bool Load(const std::string& path, WindowRec& root, const ScreenRec& screen) {
  const std::optional<std::string> file = ReadFile(path);
  if (!file) {
    ReportWarningMessage(nullptr, Message::ResourceFileUnreadable);
    return false;
  }
  const PreprocessResult selected = PreprocessResourceFile(*file, SymbolsOf(screen));
  ReportPreprocessing(selected);
  if (!WriteTemporaryFile(selected.text)) return false;
  // As the selected lines are read back: a backslash at a line's end joins the next line to it.
  const ParsedEntries parsed = ParseResourceEntries(base::ReplaceAll(selected.text, "\\\n", ""), true);
  for (const EntryNotice& notice : parsed.notices) {
    if (notice.warning == EntryWarning::Duplicate)
      ReportWarningMessage(nullptr, Message::ResourceDefinedTwice, notice.line, notice.name);
    else
      ReportWarningMessage(nullptr, Message::ResourceSyntaxError, notice.line);
  }
  const std::string text = FormatResourceEntries(parsed.entries);
  ScanClientOptions(text);
  if (text.size() < 2) {
    DeleteProperty(root, XA_RESOURCE_MANAGER);
    return true;
  }
  ChangeWindowProperty(root, {.name = XA_RESOURCE_MANAGER,
                              .type = XA_STRING,
                              .format = 8,
                              .mode = PropertyMode::Replace,
                              .data = base::AsBytes(text),
                              .sendEvent = false});
  return true;
}

// A client names itself on its top-level window, the child of the root that holds the given one; the focus may be on
// a window inside it.
ClientIdentity IdentityOf(WindowRec& window) {
  WindowRec* top = &window;
  while (top->parent && top->parent->parent) top = top->parent;
  ClientIdentity identity;
  if (const PropertyRec* machine = FindToplevelProperty(XA_WM_CLIENT_MACHINE, *top))
    identity.host = std::string(TextOfProperty(machine));
  if (const PropertyRec* wmClass = FindToplevelProperty(XA_WM_CLASS, *top)) {
    const std::string_view names = base::AsText(wmClass->data);
    const size_t split = names.find('\0');
    identity.instance = std::string(names.substr(0, split));
    if (split != std::string_view::npos)
      identity.className = std::string(names.substr(split + 1, names.find('\0', split + 1) - split - 1));
  }
  return identity;
}

int32_t ClientResourceInt(WindowRec& window, Setting id) {
  const ClientOption* option =
      clientOptions.empty() ? nullptr : LookupClientOption(clientOptions, static_cast<int>(id), IdentityOf(window));
  return option ? option->number : StoredSetting(id);
}

std::string LanguageToggleKeys(WindowRec& window) {
  const ClientOption* option =
      clientOptions.empty() ? nullptr : LookupClientOption(clientOptions, kLanguageToggleSetting, IdentityOf(window));
  const std::string text = option ? option->text : StoredSetting(StringSetting::LanguageToggle);
  return ScanQuotedString(text, kLongestToggleKeys).value_or("");
}

}  // namespace

std::optional<std::string> ResourceText() {
  const WindowRec* root = RootWindow();
  const PropertyRec* property = root ? FindProperty(*root, XA_RESOURCE_MANAGER) : nullptr;
  if (!property) return std::nullopt;
  const std::string text{base::AsText(property->data)};
  return text.substr(0, text.find('\0'));
}

bool LoadResourceDatabase(const std::string& path, ResourceCommand command) {
  if (path.empty()) {
    ReportWarningMessage(nullptr, Message::ResourceFileNotNamed);
    return false;
  }
  WindowRec* root = RootWindow();
  if (!root) return false;
  switch (command) {
    case ResourceCommand::Remove:
      DeleteProperty(*root, XA_RESOURCE_MANAGER);
      return true;
    case ResourceCommand::Save:
      return Save(path);
    default:
      return Load(path, *root, TheScreen());
  }
}

void FreeClientResourceOptions() { clientOptions.clear(); }

bool LanguageToggleActive() { return languageToggleActive; }

void InstallClientResourceOptions() {
  frontendLink.GetClientResourceInt = &ClientResourceInt;
  frontendLink.LanguageToggleKeys = &LanguageToggleKeys;
}

}  // namespace xserver
