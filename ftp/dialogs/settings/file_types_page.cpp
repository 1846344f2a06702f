#include "ftp/dialogs/settings/file_types_page.h"

#include <algorithm>

#include "base/text.h"
#include "base/win/registry.h"
#include "base/win/window.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

enum Column { kTypeColumn, kMethodColumn, kColumnCount };

constexpr int kLeastTypeWidth = 100;
constexpr int kTextIndent = 7;
constexpr int kTextMargin = 4;
constexpr size_t kLongestCell = 200;
constexpr int kListHelpTopic = 1015;

constexpr Choice<SmartMethod> kMethods[] = {{IDS_METHOD_ASCII, SmartMethod::Ascii},
                                            {IDS_METHOD_BINARY, SmartMethod::Binary},
                                            {IDS_METHOD_TENEX, SmartMethod::Tenex}};
constexpr Choice<SmartMethod> kDefaultMethods[] = {{IDC_DEFAULT_ASCII, SmartMethod::Ascii},
                                                   {IDC_DEFAULT_BINARY, SmartMethod::Binary},
                                                   {IDC_DEFAULT_ASK, SmartMethod::AskUser},
                                                   {IDC_DEFAULT_TENEX, SmartMethod::Tenex}};

std::string NameOf(SmartMethod method) {
  return UiText(std::ranges::find(kMethods, method, &Choice<SmartMethod>::code)->id);
}

// The list view's own sorting calls back with row numbers that move while it sorts, and sorts
// owner-drawn rows not at all, so the rows are put in order here and written back in place.
void SortByType(ListView rows) {
  struct Row {
    std::string type;
    std::string method;
    LPARAM code;
  };
  std::vector<Row> sorted;
  for (int row = 0; row < rows.Count(); ++row)
    sorted.push_back({rows.Cell(row, kTypeColumn), rows.Cell(row, kMethodColumn), rows.Data(row)});
  std::ranges::stable_sort(sorted,
                           [](const Row& a, const Row& b) { return lstrcmpiA(a.type.c_str(), b.type.c_str()) < 0; });
  for (int row = 0; row < rows.Count(); ++row) {
    rows.SetCell(row, kTypeColumn, sorted[row].type);
    rows.SetCell(row, kMethodColumn, sorted[row].method);
    rows.SetData(row, sorted[row].code);
  }
}

std::string Shortened(HWND window, const std::string& text, int width) {
  const std::string dots = "...";
  if (text.size() < dots.size() || TextWidth(window, text) <= width) return text;
  std::string shortened = TextWidth(window, dots) <= width ? dots : "";
  for (const char* end = CharNextA(text.c_str()); end + dots.size() <= text.c_str() + text.size();
       end = CharNextA(end)) {
    const std::string longer = std::string{text.c_str(), end} + dots;
    if (TextWidth(window, longer) > width) break;
    shortened = longer;
  }
  return shortened;
}

// Adds a type when it is given none, and else changes that type's method.
class CFileTypeDlg final : public CHelpDialog {
 public:
  explicit CFileTypeDlg(ListView rows, std::string changed = {}, SmartMethod present = SmartMethod::Binary)
      : CHelpDialog(IDD_FILE_TYPE), type(std::move(changed)), method(present), rows_(rows), adding_(type.empty()) {}

  std::string type;
  SmartMethod method;

 private:
  void Exchange(DataExchange& data) override {
    data.Text(IDC_FILE_TYPE, type);
    data.Combo(IDC_TRANSFER_METHOD, method);
    if (!data.Saving() || !adding_) return;
    if (type.empty() || type == "." || type.find(',') != type.npos)
      return data.Fail(IDC_FILE_TYPE, UiText(IDS_INVALID_TYPE, {type}));
    if (type.starts_with('.')) type.erase(0, 1);
    if (rows_.Find(type) >= 0) data.Fail(IDC_FILE_TYPE, UiText(IDS_TYPE_EXISTS, {type}));
  }

  void OnInit() override {
    FillChoices(List(IDC_TRANSFER_METHOD), kMethods, method);
    LoadControls();
    if (adding_) {
      Item(IDOK).Enable(false);
      OfferRegisteredTypes();
    } else {
      Item(IDC_FILE_TYPE).Enable(false);
      Item(IDC_TRANSFER_METHOD).Focus();
      SetWindowTextA(Hwnd(), UiText(IDS_CHANGE_TYPE).c_str());
    }
  }

  void OfferRegisteredTypes() const {
    const win::ListControl types = List(IDC_FILE_TYPE);
    types.Add(UiText(IDS_NO_TYPE));
    for (const std::string& key :
         win::RegistryKey::Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\", KEY_ENUMERATE_SUB_KEYS).SubkeyNames()) {
      if (key.starts_with('.')) types.Add(key.substr(1));
    }
  }

  // When a selection is reported, the edit does not show it yet.
  void OnCommand(int id, int code) override {
    if (id != IDC_FILE_TYPE || !adding_) return;
    const win::ListControl types = List(id);
    if (code == CBN_SELCHANGE) Item(IDOK).Enable(!types.ItemText(types.Selection()).empty());
    if (code == CBN_EDITCHANGE) Item(IDOK).Enable(!types.Text().empty());
  }

  ListView rows_;
  bool adding_;
};

}  // namespace

CFileTypesPage::CFileTypesPage(CSmartTypes& types) : CHelpPropertyPage(IDD_FILE_TYPES), types_(types) {}

int CFileTypesPage::HelpTopic(int id) const { return id == IDC_TYPE_LIST ? kListHelpTopic : id; }

void CFileTypesPage::Exchange(DataExchange& data) {
  SmartMethod usual = types_.ListOf(types_.defaultMethod) ? types_.defaultMethod : SmartMethod::AskUser;
  data.Radios(kDefaultMethods, usual);
  if (!data.Saving()) return;
  types_.defaultMethod = usual;
  for (const auto& method : kMethods) types_.ListOf(method.code)->Empty();
  for (int row = 0; row < Rows().Count(); ++row)
    types_.ListOf(static_cast<SmartMethod>(Rows().Data(row)))->Append((Rows().Cell(row, kTypeColumn) + ',').c_str());
}

void CFileTypesPage::OnInit() {
  list_.Attach(Item(IDC_TYPE_LIST));
  FillRows();
  LoadControls();
  // Help for the header is that for the list.
  for (HWND child = GetWindow(Rows(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(child) == 0) SetWindowLongPtrA(child, GWLP_ID, IDC_TYPE_LIST);
  }
  SelectRow(0);
  UpdateButtons();
}

void CFileTypesPage::FillRows() const {
  const ListView rows = Rows();
  const std::string methodHeading = UiText(IDS_METHOD_HEADING);
  rows.AddColumn(UiText(IDS_TYPE_HEADING));
  rows.AddColumn(methodHeading);
  for (const auto& method : kMethods) {
    for (const std::string_view type : base::SplitWords(types_.ListOf(method.code)->View(), ","))
      rows.AddRow({std::string{type}, UiText(method.id)}, static_cast<LPARAM>(method.code));
  }
  SortByType(rows);
  rows.FitColumn(kTypeColumn, kLeastTypeWidth);
  rows.FitColumn(kMethodColumn, TextWidth(rows, methodHeading));
}

// Puts the focus on the list, also when it is empty.
void CFileTypesPage::SelectRow(int row) const { Rows().SelectRow(std::min(row, Rows().Count() - 1)); }

// Without rows, the focus leaves the buttons that are disabled.
void CFileTypesPage::UpdateButtons() const {
  const bool any = Rows().Count() > 0;
  Enable({IDC_DELETE_TYPE, IDC_CHANGE_TYPE}, any);
  if (!any) FocusNextControl();
}

void CFileTypesPage::OnCommand(int id, int) {
  if (id == IDC_NEW_TYPE) AddType();
  if (id == IDC_CHANGE_TYPE) ChangeType();
  if (id == IDC_DELETE_TYPE) DeleteType();
}

std::optional<LRESULT> CFileTypesPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
  if (message == WM_DRAWITEM && wParam == IDC_TYPE_LIST) {
    DrawRow(*win::FromParam<DRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  const auto* notice = message == WM_NOTIFY ? win::FromParam<NMHDR>(lParam) : nullptr;
  const UINT code = notice && notice->idFrom == IDC_TYPE_LIST ? notice->code : 0;
  // The rows change only through the buttons.
  if (code == kMayEditCell) return TRUE;
  if (code == HDN_ENDTRACKA || code == HDN_ENDTRACKW) InvalidateRect(Rows(), nullptr, TRUE);
  if (code == static_cast<UINT>(NM_DBLCLK) || (message == WM_CHAR && wParam == VK_RETURN)) ChangeType();
  return CHelpPropertyPage::OnMessage(message, wParam, lParam);
}

void CFileTypesPage::DrawRow(const DRAWITEMSTRUCT& item) const {
  const bool selected = item.itemState & ODS_SELECTED;
  SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  SetBkColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  RECT cell = item.rcItem;
  for (int column = 0; column < kColumnCount; ++column, cell.left = cell.right) {
    const int width = Rows().ColumnWidth(column);
    const std::string whole = Rows().Cell(static_cast<int>(item.itemID), column).substr(0, kLongestCell);
    const std::string text = Shortened(Rows(), whole, width - (column == kTypeColumn ? kTextIndent : kTextMargin));
    cell.right = cell.left + width;
    ExtTextOutA(item.hDC, cell.left + kTextIndent, cell.top, ETO_CLIPPED | ETO_OPAQUE, &cell, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
  }
  const RECT drawn{item.rcItem.left, cell.top, cell.right, cell.bottom};
  cell.right = win::ClientRect(Rows()).right;
  if (cell.left < cell.right) FillRect(item.hDC, &cell, GetSysColorBrush(COLOR_WINDOW));
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &drawn);
}

void CFileTypesPage::AddType() {
  int row = Rows().Next(LVNI_SELECTED);
  if (CFileTypeDlg dialog{Rows()}; dialog.RunModal(Hwnd()) == IDOK) {
    Rows().AddRow({dialog.type, NameOf(dialog.method)}, static_cast<LPARAM>(dialog.method));
    SortByType(Rows());
    row = Rows().Find(dialog.type);
    SetModified();
    UpdateButtons();
  }
  SelectRow(row);
}

void CFileTypesPage::ChangeType() {
  const int row = Rows().Next(LVNI_SELECTED);
  if (row < 0) return;
  CFileTypeDlg dialog{Rows(), Rows().Cell(row, kTypeColumn), static_cast<SmartMethod>(Rows().Data(row))};
  if (dialog.RunModal(Hwnd()) == IDOK) {
    Rows().SetCell(row, kMethodColumn, NameOf(dialog.method));
    Rows().SetData(row, static_cast<LPARAM>(dialog.method));
  }
  SetModified();
  SelectRow(row);
}

void CFileTypesPage::DeleteType() {
  const int row = Rows().Next(LVNI_SELECTED);
  if (row >= 0 && ShowMessage(Hwnd(), UiText(IDS_DELETE_TYPE, {Rows().Cell(row, kTypeColumn)}),
                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
    Rows().Send(LVM_DELETEITEM, row);
    SetModified();
    UpdateButtons();
  }
  SelectRow(row);
}

}  // namespace ftp
