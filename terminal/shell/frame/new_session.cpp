/*
 * Starts further sessions as separate processes, of this program or of its siblings.
 * ListSuitePrograms is the common source: the lookups by id and by extension search it, and
 * StartSessionOfSameProgram shows the chooser if it has more than one entry. All starts here go
 * through StartNewSession. The remaining functions make the arguments and the temporary file names
 * by which a new process can be given settings.
 */
#include "terminal/shell/frame/new_session.h"

#include <windows.h>

#include <shellapi.h>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "terminal/common/app_state.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr DWORD kChooserHelp = 51;
// The dialog has this many radio buttons and icons, with consecutive ids, so a place is the
// difference from the first id.
constexpr int kChooserPlaces = 7;
constexpr std::string_view kHandOverPrefix = "~kesta-";

class SessionChooser : public HelpedDialog {
 public:
  explicit SessionChooser(std::vector<SuiteProgram> programs)
      : HelpedDialog(IDD_NEW_SESSION, kChooserHelp), programs_(std::move(programs)) {
    // Programs beyond the last place are dropped, which keeps every place within the dialog's
    // controls.
    programs_.resize(std::min<size_t>(programs_.size(), kChooserPlaces));
  }

 private:
  int Count() const { return static_cast<int>(programs_.size()); }
  const SuiteProgram& ProgramAt(int place) const { return programs_[static_cast<size_t>(place)]; }

  void OnInit() override {
    for (int place = 0; place < Count(); ++place) {
      Item(IDC_NEW_SESSION_FIRST + place).SetText(ProgramAt(place).name);
      // An icon is added for each program even if none could be extracted, so that an icon's index
      // stays the same as its place.
      icons_.emplace_back(ExtractIconA(win::ThisModule(), ProgramAt(place).path.c_str(), 0));
      Item(IDC_NEW_SESSION_FIRST_ICON + place).Send(STM_SETICON, reinterpret_cast<WPARAM>(icons_.back().Get()));
    }
    for (int place = Count(); place < kChooserPlaces; ++place) Item(IDC_NEW_SESSION_FIRST + place).Show(false);
    // The buttons at the right need the room of three places.
    const auto bottomOf = [&](int place) { return usek::RectInParent(Item(IDC_NEW_SESSION_FIRST + place)).bottom; };
    // The growth is negative or zero. With two programs the dialog loses the height between the
    // third place and the seventh; with seven it keeps its size.
    usek::GrowBy(Hwnd(), 0, bottomOf(std::max(Count() - 1, 2)) - bottomOf(kChooserPlaces - 1));
    Choose(0);
  }

  // Windows NT gets each icon drawn into its place as well, as the chooser paints.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // This replaces the usual painting, so BeginPaint and EndPaint must both run here: they mark
    // the area as painted, and without them WM_PAINT would keep coming.
    if (message != WM_PAINT || !App().state.Has(AppState::WindowsNt))
      return HelpedDialog::OnMessage(message, wParam, lParam);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(Hwnd(), &paint);
    for (int place = 0; place < Count() && place < static_cast<int>(icons_.size()); ++place) {
      const RECT area = usek::RectInParent(Item(IDC_NEW_SESSION_FIRST_ICON + place));
      DrawIcon(dc, area.left, area.top, icons_[static_cast<size_t>(place)].Get());
    }
    EndPaint(Hwnd(), &paint);
    return 0;
  }

  void Choose(int place) {
    CheckRadioButton(Hwnd(), IDC_NEW_SESSION_FIRST, IDC_NEW_SESSION_FIRST + kChooserPlaces - 1,
                     IDC_NEW_SESSION_FIRST + place);
  }

  void OnCommand(int id, int code) override {
    // Clicks on the icons arrive here. They choose the radio button of the same place, and a
    // double click also does what OK does.
    const int place = id - IDC_NEW_SESSION_FIRST_ICON;
    if (place < 0 || place >= Count()) return;
    Choose(place);
    if (code == STN_DBLCLK && OnOk()) End(IDOK);
  }

  bool OnOk() override {
    for (int place = 0; place < Count(); ++place) {
      // If the program does not start, the result is false and a double click leaves the dialog
      // open for another choice.
      if (Item(IDC_NEW_SESSION_FIRST + place).Checked()) return StartNewSession(ProgramAt(place).path, {});
    }
    return false;
  }

  std::vector<SuiteProgram> programs_;
  std::vector<win::Icon> icons_;
};

}  // namespace

std::vector<SuiteProgram> ListSuitePrograms() {
  // This program comes first and is added without asking the others, so the list is not empty and
  // front() is this program. A sibling entry with the same id is skipped, or it would be listed
  // twice.
  std::vector<SuiteProgram> programs = {{SuiteProgram::kKestaId, LoadLangString(IDS_PROGRAM_NAME), win::ModulePath(),
                                         std::string(DocumentExtension(DocumentKind::Session))}};
  for (SuiteProgram& sibling : Automation().LocateSuitePrograms()) {
    if (sibling.id != SuiteProgram::kKestaId) programs.push_back(std::move(sibling));
  }
  return programs;
}

std::optional<std::string> GetProgramNameById(int id) {
  for (const SuiteProgram& program : ListSuitePrograms()) {
    // What is returned is the path of the program file and not the name shown to the user.
    if (program.id == id) return program.path;
  }
  return std::nullopt;
}

std::optional<std::string> FindProgramForExtension(const std::string& fileName) {
  const std::string_view extension = base::ExtensionOf(fileName);
  for (const SuiteProgram& program : ListSuitePrograms()) {
    if (extension.empty() || !base::EqualsIgnoringCase(program.extension, extension)) continue;
    // Nothing is returned both for this program's own documents and for unknown extensions, so a
    // caller learns just whether another program should open the file. This program is first in
    // the list and so wins if a sibling has the same extension.
    return program.id == SuiteProgram::kKestaId ? std::nullopt : std::optional(program.path);
  }
  return std::nullopt;
}

bool StartNewSession(const std::string& program, const std::string& arguments, bool reportFailure) {
  if (win::StartProgram(program, arguments, {.show = SW_SHOWNORMAL})) return true;
  if (reportFailure) ShowMessage(IDS_CANNOT_START_SESSION, kError, {program, win::SystemErrorText()});
  return false;
}

// The path is made full because the new process may have another current folder, and quoted
// because it may contain spaces.
std::string SettingsArguments(const std::string& document) { return "/S \"" + win::FullPath(document) + '"'; }

// The process id and the tick count, both in hexadecimal, keep names of different sessions and
// moments apart: process 4660 at tick 65536 gives ~kesta-1234-10000.kco.
std::string HandOverPath() {
  return base::JoinPath(win::TempFolder(), kHandOverPrefix) +
         base::Format("%lx-%lx.kco", GetCurrentProcessId(), GetTickCount());
}

bool IsHandOverPath(const std::string& path) {
  // Folder and prefix are compared, not the rest of the name, so files handed over by other
  // processes are recognized too. It must use the same prefix as HandOverPath.
  return base::StartsWithIgnoringCase(win::FullPath(path), base::JoinPath(win::TempFolder(), kHandOverPrefix));
}

void StartSessionOfSameProgram() {
  std::vector<SuiteProgram> programs = ListSuitePrograms();
  if (programs.size() > 1) {
    SessionChooser(std::move(programs)).Run();
  } else {
    StartNewSession(programs.front().path, {});
  }
}

}  // namespace terminal
