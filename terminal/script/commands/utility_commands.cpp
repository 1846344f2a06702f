// Listing files, checking display memory, printing, loading and saving settings, and transmitting a file.
#include <array>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/common/app_state.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/files/file_errors.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/screen/display_memory_check.h"
#include "terminal/input/executor.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/basic/script_files.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/keyword_tables.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/file_prompts.h"

namespace terminal::ycl {
namespace {

// DIR [specification]: the files with their sizes, and a total, on the terminal screen.
// The help file, at the keyword that the rest of the statement gives as written, or at the language's own topic.
void Help(Statement& s) {
  if (Ycl().waitNesting > 0) return s.Fail(Error::AlreadyWaiting);
  const std::string keyword{base::Trim(s.Rest(), kBlanks)};
  s.TakeRest();
  ShowHelpKeyword(keyword.empty() ? LoadLangString(IDS_YCL_HELP_KEYWORD) : keyword);
}

// The columns of a DIR line.
constexpr size_t kSizeColumn = 25;
constexpr size_t kDateColumn = 35;
constexpr size_t kTimeColumn = 46;
constexpr CommandStatus kNothingListed{13};

// "1,234,567".
std::string WithThousands(uint64_t number) {
  std::string digits = std::to_string(number);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Blanks up to the column, or one when the line has already reached it.
void PadTo(std::string& line, size_t column) { line.append(line.size() < column ? column - line.size() : 1, ' '); }

void AddDateAndTime(const FILETIME& written, std::string& line) {
  FILETIME local;
  SYSTEMTIME time{};
  if (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &time)) return;
  std::array<char, 64> text{};
  PadTo(line, kDateColumn);
  if (GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text.data(), text.size()) > 0)
    line += text.data();
  PadTo(line, kTimeColumn);
  if (GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, text.data(), text.size()) > 0)
    line += text.data();
}

std::string Counted(uint64_t count, std::string_view one, std::string_view several) {
  return std::to_string(count) + std::string{count == 1 ? one : several};
}

// DIR [specification]: the folder, each entry with its size, date and time, and the totals, on the terminal screen.
void Dir(Statement& s) {
  if (Ycl().waitNesting > 0) return s.Fail(Error::AlreadyWaiting);
  std::string pattern = s.More() ? s.FileName({.expression = true, .slash = true}) : std::string{"*.*"};
  if (!s.End()) return;
  // "{}" leaves the files to list to the user.
  if (!AskForEmptyName(pattern, IDS_YCL_LIST_TITLE, IDS_YCL_LIST_BUTTON, PromptKind::Listing)) return s.FailAtRuntime();
  if (win::FolderExists(pattern)) pattern = base::JoinPath(pattern, "*.*");
  DisplayThroughEmulator("\r\n");
  uint64_t total = 0;
  uint64_t files = 0;
  uint64_t folders = 0;
  for (const WIN32_FIND_DATAA& found : win::FindFiles(pattern)) {
    if (IsSettingOn(SettingId::QuietDisplay)) return;
    if (files + folders == 0) {
      const std::string folder = win::FullPath(std::string{base::FolderOf(win::FullPath(pattern))});
      DisplayThroughEmulator(GetListingText(ListingText::DirectoryOf) +
                             Engine().translation.TranslateLocalToHost(folder) + "\r\n\r\n");
    }
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const uint64_t size = (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    std::string line = found.cFileName;
    PadTo(line, kSizeColumn);
    if (!isFolder) line += WithThousands(size);
    AddDateAndTime(found.ftLastWriteTime, line);
    line += "  ";
    if (isFolder) line += GetListingText(ListingText::Directory);
    DisplayThroughEmulator(line + "\r\n");
    if (isFolder) {
      ++folders;
    } else {
      ++files;
      total += size;
    }
    if (PumpWhileBusy(false)) return;
  }
  if (files + folders == 0) {
    const CommandStatus left = App().commandErrorStatus;
    if (left == CommandStatus::Success || left == CommandStatus::FileNotFound)
      ReportFileError(s.showMessages, IDS_FILE_ERRORS + base::ToNumber(filk::FileError::NotFound), kNothingListed,
                      pattern);
    return;
  }
  const std::string comma = GetListingText(ListingText::Comma);
  std::string totals = "\r\n" + GetListingText(ListingText::TotalOf);
  if (folders > 0) {
    totals +=
        Counted(folders, GetListingText(ListingText::OneDirectory), GetListingText(ListingText::Directories)) + comma;
  }
  totals += Counted(files, GetListingText(ListingText::OneFile), GetListingText(ListingText::Files)) + comma +
            WithThousands(total) + GetListingText(ListingText::Bytes) + "\r\n";
  DisplayThroughEmulator(totals);
}

void MemCheck(Statement& s) {
  const bool full = s.Accept("FULL");
  if (!s.End()) return;
  MemoryFinding earlier{};
  const auto finding = CheckDisplayMemory(Engine().screen, full, &earlier);
  // The walk of the chains names what it met before the check names the chunk used twice; a cursor's row on the
  // status line is mended before the status line is found hidden.
  if (earlier != MemoryFinding{}) ReportError(static_cast<int>(earlier));
  if (finding) ReportError(static_cast<int>(*finding));
}

void Print(Statement& s) {
  if (const auto text = s.TryString()) {
    if (!s.End()) return;
    // The job prints without its status box; the end of the job allows the box again.
    SetSettingOff(SettingId::PrintStatusAllowed);
    if (!Periphery().PrintText(*text)) s.FailAtRuntime();
    return;
  }
  std::string name = s.FileName({.expression = false, .slash = true});
  if (!s.End()) return;
  if (!name.empty() && name.find_first_of("*?[") == std::string::npos) {
    if (!Periphery().PrintTextFile(name)) s.FailAtRuntime();
    return;
  }
  // An empty name that is not chosen in the dialog prints nothing.
  if (!AskForEmptyName(name, IDS_YCL_PRINT_TITLE, IDS_YCL_PRINT_BUTTON, PromptKind::PrintFiles)) return;
  const std::string folder{base::FolderOf(name)};
  bool matched = false;
  for (const WIN32_FIND_DATAA& found : win::FindFiles(name)) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    matched = true;
    if (!Periphery().PrintTextFile(base::JoinPath(folder, found.cFileName))) return s.FailAtRuntime();
  }
  // Printing the name that matched nothing tells why nothing was printed.
  if (!matched && !name.empty() && !Periphery().PrintTextFile(name)) s.FailAtRuntime();
}

// A bare name is taken in the current directory, not where settings documents are looked for.
std::string InCurrentDirectory(const std::string& name) {
  const bool bare = name.find('\\') == std::string::npos && !(name.size() > 1 && name[1] == ':');
  return bare ? GetCurrentDirectoryLower() + "\\" + name : name;
}

// LOAD name: a session settings document; "{}" asks for it.
void Load(Statement& s) {
  std::string name = s.FileName({.expression = true, .slash = true});
  if (!s.End()) return;
  if (name.empty()) {
    FileRequest request{.subtype = FileSubtype::Binary, .mask = "*.ksw"};
    if (!RunOpenFileDialog(request)) return;
    name = request.name;
  }
  LoadOptions options = LoadOption::NoReport | LoadOption::SkipConnection;
  if (!s.showMessages) options.Set(LoadOption::Quiet);
  if (!LoadDocumentFile(DocumentKind::Session, InCurrentDirectory(name), options).done) s.FailAtRuntime();
}

// The file that SAVE writes when it names none: the current one, else the kind's default in the user's folder, which
// an empty folder stands for.
struct SaveName {
  std::optional<std::string> folder;
  std::string name;
};

SaveName DefaultSaveName(DocumentKind kind) {
  const auto inUserFolder = [](UINT id) { return SaveName{std::string(), LoadLangString(id)}; };
  switch (kind) {
    case DocumentKind::KeyMap:
      return inUserFolder(IDS_YCL_KEY_MAP_FILE);
    case DocumentKind::Toolbars:
      return App().toolbarFile.empty() ? inUserFolder(IDS_YCL_TOOLBAR_FILE) : SaveName{{}, App().toolbarFile};
    default:
      return App().settingsFile.empty() ? inUserFolder(IDS_DEFAULT_SETTINGS_FILE) : SaveName{{}, App().settingsFile};
  }
}

// SAVE [BUTTONS | KEYMAP] [name [DELETE] [TROUBLESHOOTING]]: a named file that exists is replaced only when the user
// agrees, or with DELETE; a default one is replaced. The document reports its own failures.
void Save(Statement& s) {
  DocumentKind kind = DocumentKind::Session;
  if (s.AcceptAlone("BUTTONS")) {
    kind = DocumentKind::Toolbars;
  } else if (s.AcceptAlone("KEYMAP")) {
    kind = DocumentKind::KeyMap;
  }
  SaveOptions options = SaveOption::FinalName;
  std::optional<std::string> name;
  if (s.More()) {
    name = s.FileName({.expression = true, .slash = true});
    if (!s.Accept("DELETE")) options.Set(SaveOption::AskToReplace);
    if (kind == DocumentKind::Toolbars && s.Accept("TROUBLESHOOTING")) options.Set(SaveOption::Troubleshooting);
  }
  if (!s.End()) return;
  if (!s.showMessages) options.Set(SaveOption::Quiet);
  SaveName path = name ? SaveName{{}, *name} : DefaultSaveName(kind);
  if (path.name.empty()) {
    FileRequest request{.subtype = FileSubtype::Binary};
    if (!RunSaveFileDialog(request)) return;
    path = {{}, request.name};
    options.Clear(SaveOption::AskToReplace);
  }
  path.folder ? SaveDocumentFile(kind, *path.folder, path.name, options) : SaveDocumentFile(kind, path.name, options);
}

void Mr(Statement& s) {
  if (s.Accept("TARZAN")) {
    if (s.End()) ToggleSetting(SettingId::Tarzan);
    return;
  }
  s.Require(s.Accept("ROBOT"));
  s.End();
}

// The utility commands show their texts with 8-bit display on, whatever the host has chosen.
template <void (*kRun)(Statement&)>
void AsUtility(Statement& s) {
  const ScopedSetting eightBit{SettingId::DisplayEightBit, true};
  kRun(s);
}

}  // namespace

void InstallUtilityCommands() {
  SetHandlers({
      {Command::Dir, AsUtility<Dir>},
      {Command::MemCheck, AsUtility<MemCheck>},
      {Command::Print, Print},
      {Command::Help, AsUtility<Help>},
      {Command::Load, Load},
      {Command::Save, Save},
      {Command::Verify, AsUtility<Verify>},
      {Command::Mr, AsUtility<Mr>},
  });
  // The command stops BASIC scripts too; each kind keeps running while scripts may not be interrupted.
  SetCommandHandler(CommandId::StopScript, [](CommandId) { StopAllScripts(); });
}

}  // namespace terminal::ycl
