#include <windows.h>

#include <commdlg.h>

#include <algorithm>

#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/trace/report/trace_filter.h"
#include "xserver/trace/resources/trace_dialog_ids.h"
#include "xserver/trace/store_dialog.h"
#include "xserver/trace/trace_conversion.h"
#include "xserver/trace/trace_dialogs.h"
#include "xserver/trace/trace_link.h"

namespace xserver::trace {
namespace {

constexpr size_t kShownNameLength = 45;
constexpr int kKindButtons[] = {IDC_KIND_REQUESTS, IDC_KIND_EVENTS, IDC_KIND_REPLIES, IDC_KIND_ERRORS};
constexpr int kLevelButtons[] = {IDC_LEVEL_0, IDC_LEVEL_1, IDC_LEVEL_2, IDC_LEVEL_3, IDC_LEVEL_4};

struct RangeGroup {
  int check, from, to, fromLabel, toLabel;
  FilterRange on, lowest, highest;
};

constexpr RangeGroup kRangeGroups[] = {
    {IDC_CLIENT_RANGE, IDC_CLIENT_FROM, IDC_CLIENT_TO, IDC_CLIENT_FROM_LABEL, IDC_CLIENT_TO_LABEL,
     FilterRange::ClientsOn, FilterRange::LowestClient, FilterRange::HighestClient},
    {IDC_MESSAGE_RANGE, IDC_MESSAGE_FROM, IDC_MESSAGE_TO, IDC_MESSAGE_FROM_LABEL, IDC_MESSAGE_TO_LABEL,
     FilterRange::MessagesOn, FilterRange::LowestMessage, FilterRange::HighestMessage},
};

// The drive and the file name stay, and middle folders give way to "...".
std::string ShownFilterName(const std::string& path) {
  return traceLink.ShortenDisplayPath ? traceLink.ShortenDisplayPath(path, kShownNameLength) : path;
}

// Digits and points only; an empty field reads 0.
bool ValidNumber(const std::string& text) {
  return std::ranges::all_of(text, [](char c) { return base::IsDigit(c) || c == '.'; });
}

class FilterDialog final : public StoreDialog {
 public:
  FilterDialog(HINSTANCE instance, std::string& filterName)
      : StoreDialog(instance, IDD_TRACE_FILTER, StoreDialogKind::FilterOrFile), filterName_(filterName) {}

 private:
  TraceFilter& Filter() const { return CurrentTraceFilter(); }
  bool Named() const { return !filterName_.empty() && filterName_[0] != '('; }

  void OnInit() override {
    PassMessagesToStore();
    Item(IDC_FILTER_NAME).SetText(ShownFilterName(filterName_));
    const bool exists = Named() && win::FileExists(filterName_);
    if (!OpenTraceFilter(exists ? &filterName_ : nullptr, Hwnd())) return;
    ShowRanges();
    Item(IDC_KIND_REQUESTS).SetChecked(true);
    ChooseKind(TraceFilterKind::Requests);
  }

  void ShowRanges() {
    for (const RangeGroup& group : kRangeGroups) {
      Item(group.check).SetChecked(Filter().Range(group.on) != 0);
      Item(group.from).SetNumber(Filter().Range(group.lowest));
      Item(group.to).SetNumber(Filter().Range(group.highest));
      EnableRange(group);
    }
  }

  void EnableRange(const RangeGroup& group) {
    const bool on = Item(group.check).Checked();
    for (const int id : {group.from, group.to, group.fromLabel, group.toLabel}) Item(id).Enable(on);
  }

  void ChooseKind(TraceFilterKind kind) {
    kind_ = kind;
    const win::ListControl list = List(IDC_FILTER_LIST);
    list.Clear();
    for (int position = 0; position < TraceFilter::ItemCount(kind); ++position) {
      const int code = TraceFilter::ItemCode(kind, position);
      const int index = list.Add(TraceFilter::ItemName(kind, code), code);
      list.Send(LB_SETSEL, Filter().Flag(kind, code), index);
    }
    list.Send(LB_SETTOPINDEX, 0);
    const int level = Filter().Level(kind);
    for (int i = 0; i < static_cast<int>(std::size(kLevelButtons)); ++i) Item(kLevelButtons[i]).SetChecked(i == level);
  }

  void ListChanged() {
    const win::ListControl list = List(IDC_FILTER_LIST);
    for (int index = 0; index < list.Count(); ++index) {
      const int code = static_cast<int>(list.ItemData(index));
      const bool selected = list.Send(LB_GETSEL, index) > 0;
      if (selected != Filter().Flag(kind_, code)) Filter().SetFlag(kind_, code, selected);
    }
  }

  void SetAll(bool on) {
    Filter().SetAll(kind_, on);
    List(IDC_FILTER_LIST).Send(LB_SETSEL, on, -1);
  }

  // Stores the ranges; with reports, a bad group says why and fails.
  bool ReadRanges(bool report) {
    bool valid = true;
    for (const RangeGroup& group : kRangeGroups) {
      const bool on = Item(group.check).Checked();
      const std::string from = Item(group.from).Text();
      const std::string to = Item(group.to).Text();
      const bool numbers = ValidNumber(from) && ValidNumber(to);
      const int lowest = ValidNumber(from) ? std::atoi(from.c_str()) : 0;
      const int highest = ValidNumber(to) ? std::atoi(to.c_str()) : 0;
      Filter().SetRange(group.on, on ? kRangeOn : 0);
      Filter().SetRange(group.lowest, lowest);
      Filter().SetRange(group.highest, highest);
      if (on && !numbers) {
        if (report) ReportErrorMessage(Hwnd(), Message::TraceRangeNotNumber);
        valid = false;
      } else if (on && highest < lowest) {
        if (report) ReportErrorMessage(Hwnd(), Message::TraceRangeReversed);
        valid = false;
      }
    }
    return valid;
  }

  enum class SaveResult { Saved, NotSaved, Failed };

  // The overwrite question and the writability check, then the save. NotSaved: the user kept the file, or it cannot
  // be written; Failed: the save itself failed.
  SaveResult SaveTo(const std::string& path, bool ask) {
    if (ask && win::FileExists(path) && !AskYesNoMessage(Hwnd(), Message::AskOverwriteFilter, path))
      return SaveResult::NotSaved;
    if (ask && !FileCanBeWritten(path)) {
      ReportErrorMessage(Hwnd(), Message::TraceFilterNotWritable, path);
      return SaveResult::NotSaved;
    }
    if (!SaveTraceFilter(path)) {
      ReportErrorMessage(Hwnd(), Message::TraceFilterNotSaved, path);
      return SaveResult::Failed;
    }
    return SaveResult::Saved;
  }

  void Save() {
    if (!ReadRanges(true)) return;
    if (SaveTo(filterName_, true) == SaveResult::Saved) End(static_cast<INT_PTR>(FilterDialogEnd::Saved));
  }

  void SaveAs() {
    if (!ReadRanges(true)) return;
    std::string path = Named() ? filterName_ : "";
    while (ChooseTraceFile(Hwnd(), true, Message::TraceFilterTitle, Message::TraceFilterFiles, "flt", path)) {
      if (SaveTo(path, false) == SaveResult::Saved) {
        filterName_ = path;
        return End(static_cast<INT_PTR>(FilterDialogEnd::Saved));
      }
    }
  }

  void OnCancel() override {
    ReadRanges(false);
    if (!Filter().Changed()) return End(static_cast<INT_PTR>(FilterDialogEnd::Cancelled));
    const Answer answer = AskMessage(ReportKind::AskYesNoCancel, Hwnd(), Message::AskSaveTraceFilter);
    if (answer == Answer::Cancel) return;
    // A bad range or a failed save keeps the dialog open; keeping the file or one that cannot be written closes it.
    if (answer == Answer::Yes && (!ReadRanges(true) || SaveTo(filterName_, true) == SaveResult::Failed)) return;
    End(static_cast<INT_PTR>(FilterDialogEnd::Cancelled));
  }

  void OnCommand(int id, int code) override {
    for (int i = 0; i < static_cast<int>(std::size(kKindButtons)); ++i) {
      if (id == kKindButtons[i] && code == BN_CLICKED) return ChooseKind(TraceFilterKind{i});
    }
    for (int i = 0; i < static_cast<int>(std::size(kLevelButtons)); ++i) {
      if (id == kLevelButtons[i] && code == BN_CLICKED) return Filter().SetLevel(kind_, i);
    }
    for (const RangeGroup& group : kRangeGroups) {
      if (id == group.check) return EnableRange(group);
    }
    switch (id) {
      case IDC_FILTER_LIST:
        if (code == LBN_SELCHANGE) ListChanged();
        return;
      case IDC_ALL_ON:
        return SetAll(true);
      case IDC_ALL_OFF:
        return SetAll(false);
      case IDC_SAVE_FILTER:
        return Save();
      case IDC_SAVE_FILTER_AS:
        return SaveAs();
      case IDC_CLOSE_FILTER:
        return End(static_cast<INT_PTR>(FilterDialogEnd::Closed));
      case IDC_HELP_BUTTON:
        return ShowTraceHelp(Hwnd());
      default:
        return;
    }
  }

  std::string& filterName_;
  TraceFilterKind kind_ = TraceFilterKind::Requests;
};

}  // namespace

FilterDialogEnd RunFilterDialog(HINSTANCE instance, HWND owner, std::string& filterName) {
  FilterDialog dialog{instance, filterName};
  const INT_PTR result = dialog.RunModal(owner);
  if (result == static_cast<INT_PTR>(FilterDialogEnd::Saved)) return FilterDialogEnd::Saved;
  return result == static_cast<INT_PTR>(FilterDialogEnd::Cancelled) ? FilterDialogEnd::Cancelled
                                                                    : FilterDialogEnd::Closed;
}

void ShowTraceHelp(HWND owner) {
  constexpr DWORD kHelpContext = 1111;
  WinHelpA(owner, StoredSetting(StringSetting::HelpFile).c_str(), HELP_CONTEXT, kHelpContext);
}

bool FileCanBeWritten(const std::string& path) {
  const bool existed = win::FileExists(path);
  win::Handle file{CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr)};
  const bool writable = static_cast<bool>(file);
  file.Reset();
  if (writable && !existed) DeleteFileA(path.c_str());
  return writable;
}

bool ChooseTraceFile(HWND owner, bool saving, Message title, Message filter, const char* extension, std::string& path) {
  const std::string titleText = FormatMessageString(title);
  std::string filterText = FormatMessageString(filter);
  std::ranges::replace(filterText, '|', '\0');
  filterText.push_back('\0');
  std::string folder = StoredSetting(StringSetting::UserDirectory);
  folder = folder.substr(0, folder.rfind('\\') == std::string::npos ? 0 : folder.rfind('\\'));
  char file[MAX_PATH + 1] = "";
  if (saving) lstrcpynA(file, path.c_str(), sizeof file);
  OPENFILENAMEA dialog{sizeof dialog};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filterText.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = titleText.c_str();
  dialog.lpstrDefExt = extension;
  dialog.Flags =
      OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK | (saving ? OFN_OVERWRITEPROMPT : 0);
  dialog.lpfnHook = &FileDialogStoreHook;
  if (!(saving ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog))) return false;
  path = file;
  return true;
}

}  // namespace xserver::trace
