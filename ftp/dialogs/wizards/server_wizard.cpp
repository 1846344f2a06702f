#include "ftp/dialogs/wizards/server_wizard.h"

#include <list>

#include "base/win/guards.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "ftp/common/suite_modules.h"
#include "ftp/dialogs/controls/line_lists.h"
#include "ftp/dialogs/wizards/wizard_page.h"
#include "ftp/framework/lists.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

constexpr int kDropDownRows = 10;
constexpr int kLinePadding = 2;
constexpr size_t kLongestInstruction = 1024;

// The engine's exports, each with the parser as its first argument. A missing one refuses.
class ParserCalls {
 public:
  explicit ParserCalls(ListingParser* parser) : parser_(parser) {}

  bool CustomRuleExists() const { return engine_ && Call("vFtpPars_CustomRuleExists") != 0; }
  void DeleteCustomRule() const { Call("vFtpPars_DeleteCustomRule"); }
  bool SetServerType(int type) const { return Call("vFtpPars_SetServerData", int{static_cast<int8_t>(type)}) == 0; }
  void RestartFields() const { Call("vFtpPars_GetFirstField"); }
  bool NextField(FieldDefinition& field) const { return Call("vFtpPars_GetNextField", &field) == 0; }
  void Locate(FieldInfo& info) const { Call("vFtpPars_GetFieldInfo", &info); }
  void Mark(const FieldInfo& info) const { Call("vFtpPars_SetFieldInfo", &info); }
  void Finished(BOOL finished) const { Call("vFtpPars_WizardFinished", finished); }

 private:
  template <class... Arguments>
  int Call(const char* name, Arguments... arguments) const {
    auto* function = win::FindExport<int WINAPI(ListingParser*, Arguments...)>(engine_, name);
    return function ? function(parser_, arguments...) : -1;
  }

  // The parser belongs to the copy of the engine that is loaded already.
  static win::Library FindEngine() {
    win::Library loaded;
    if (GetModuleHandleExA(0, "vFtpCom.dll", loaded.Put())) return loaded;
    return LoadSuiteModule(win::ThisModule(), SuiteModule::Engine);
  }

  ListingParser* parser_;
  win::Library engine_ = FindEngine();
};

// What the pages work on.
struct Definition {
  const ServerSample& sample;
  ParserCalls parser{sample.parser};
  int type = sample.serverType;
  WizardPictures pictures{IDB_SERVER_WIZARD, IDB_SERVER_WIZARD_16};
  std::vector<std::string> fieldNames;
};

class CServerWizardPage : public CWizardPage {
 public:
  CServerWizardPage(Definition& definition, int templateId, DWORD buttons = PSWIZB_BACK | PSWIZB_NEXT)
      : CWizardPage(definition.pictures, templateId, buttons), definition_(definition) {}

 protected:
  // The list font is there before the page's own initialisation lists the lines in it.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_INITDIALOG) return CWizardPage::OnMessage(message, wParam, lParam);
    const HFONT font = ListFont();
    const auto result = CWizardPage::OnMessage(message, wParam, lParam);
    for (const int id : {IDC_FIELD_PREVIEW, IDC_FIELD_LINES})
      if (const auto list = Item(id); list && font) list.Send(WM_SETFONT, reinterpret_cast<WPARAM>(font));
    return result;
  }

  bool OnQueryCancel() override {
    return ShowMessage(Hwnd(), UiText(IDS_EXIT_WIZARD), MB_YESNO | MB_ICONWARNING) == IDYES;
  }

  Definition& definition_;
};

class CServerWizInfo final : public CServerWizardPage {
 public:
  CServerWizInfo(Definition& definition, std::function<void()> typeChanged)
      : CServerWizardPage(definition, IDD_SERVER_INFO), typeChanged_(std::move(typeChanged)) {}

 private:
  void OnInit() override {
    const ServerSample& sample = definition_.sample;
    const win::ListControl types = List(IDC_SERVER_TYPE);
    for (int i = 0; i < sample.serverTypes.Count(); ++i) types.Add(sample.serverTypes.TextAt(i));
    types.Select(definition_.type);
    SizeComboDropDownByFont(types, kDropDownRows);
    std::string banner;
    for (int i = 0; i < sample.banner.Count(); ++i) banner.append(i ? "\r\n" : "").append(sample.banner.TextAt(i));
    Item(IDC_SERVER_BANNER).SetText(banner);
  }

  void Exchange(DataExchange& data) override {
    if (data.Saving() && !definition_.parser.SetServerType(List(IDC_SERVER_TYPE).Selection()))
      data.Fail(IDC_SERVER_TYPE, UiText(IDS_INVALID_SERVER_INFO));
  }

  LRESULT OnWizardNext() override {
    if (!SaveControls()) return kStayOnPage;
    const int type = List(IDC_SERVER_TYPE).Selection();
    if (std::exchange(definition_.type, type) != type) typeChanged_();
    return kNeighbourPage;
  }

  std::function<void()> typeChanged_;
};

class CServerWizData final : public CServerWizardPage {
 public:
  CServerWizData(Definition& definition, int number, const FieldDefinition& field)
      : CServerWizardPage(definition, IDD_SERVER_FIELD),
        heading_(field.heading),
        instruction_(field.instruction),
        info_{.page = number, .field = number, .start = field.start, .length = field.length} {}

 private:
  void OnInit() override {
    Item(IDC_WIZARD_HEADING).SetText(heading_);
    Item(IDC_FIELD_INSTRUCTION).SetText(instruction_);
    Fill(lines_, IDC_FIELD_LINES);
    Fill(preview_, IDC_FIELD_PREVIEW);
    lines_.List().Select(0);
    lines_.onMark = [this](int line, int start, int length) {
      definition_.parser.Mark(
          {.page = info_.page, .line = line, .field = info_.field, .start = start, .length = length});
      InvalidateRect(preview_.Hwnd(), nullptr, TRUE);
    };
  }

  void Fill(CExtentListBox& list, int id) const {
    list.Attach(Item(id));
    if (const HFONT font = ListFont()) list.Send(WM_SETFONT, reinterpret_cast<WPARAM>(font));
    const win::WindowDc dc{list.Hwnd()};
    const win::Selected font{dc, FontOf(list.Hwnd())};
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    list.Send(LB_SETITEMHEIGHT, 0, metrics.tmHeight + kLinePadding);
    const CStringList& listing = definition_.sample.listing;
    for (int i = 0; i < listing.Count(); ++i) list.List().Add(listing.TextAt(i));
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_DRAWITEM) return CServerWizardPage::OnMessage(message, wParam, lParam);
    const DRAWITEMSTRUCT& item = *win::FromParam<DRAWITEMSTRUCT>(lParam);
    info_.line = static_cast<int>(item.itemID);
    if (item.CtlID == IDC_FIELD_LINES) {
      lines_.DrawItem(item);
    } else if (info_.line >= 0) {
      definition_.parser.Locate(info_);
      preview_.DrawItem(item, info_.start, info_.length);
    }
    return TRUE;
  }

  std::string heading_;
  std::string instruction_;
  FieldInfo info_;
  CLineSelectListBox lines_;
  CFieldPreviewListBox preview_;
};

class CServerWizFinish final : public CServerWizardPage {
 public:
  explicit CServerWizFinish(Definition& definition)
      : CServerWizardPage(definition, IDD_SERVER_SUMMARY, PSWIZB_BACK | PSWIZB_FINISH) {}

 private:
  void OnInit() override {
    std::string summary = UiText(IDS_SERVER_SUMMARY, {definition_.sample.serverTypes.TextAt(definition_.type)});
    for (const std::string& name : definition_.fieldNames) summary += "\r\n\t" + name;
    Item(IDC_SERVER_SUMMARY).SetText(summary);
  }
};

class CServerWizard final : public CPropertySheet {
 public:
  explicit CServerWizard(Definition& definition)
      : CPropertySheet(Kind::Wizard),
        definition_(definition),
        intro_(definition, IDD_SERVER_INTRO, PSWIZB_NEXT),
        info_(definition, [this] { BuildFieldPages(); }),
        finish_(definition) {
    AddPage(intro_);
    AddPage(info_);
    BuildFieldPages();
  }

 private:
  void BuildFieldPages() {
    for (CServerWizData& page : fields_) RemovePage(page);
    RemovePage(finish_);
    fields_.clear();
    definition_.fieldNames.clear();

    char heading[MAX_PATH] = "";
    char instruction[kLongestInstruction] = "";
    FieldDefinition field{.heading = heading,
                          .headingSize = sizeof heading,
                          .instruction = instruction,
                          .instructionSize = sizeof instruction};
    for (definition_.parser.RestartFields(); definition_.parser.NextField(field);) {
      AddPage(fields_.emplace_back(definition_, static_cast<int>(fields_.size()), field));
      definition_.fieldNames.emplace_back(field.name, strnlen(field.name, sizeof field.name - 1));
    }
    AddPage(finish_);
  }

  Definition& definition_;
  CServerWizardPage intro_;
  CServerWizInfo info_;
  std::list<CServerWizData> fields_;
  CServerWizFinish finish_;
};

}  // namespace

bool RunServerWizard(HWND owner, const ServerSample& sample) {
  Definition definition{sample};
  if (definition.parser.CustomRuleExists()) {
    const int answer = ShowMessage(owner, UiText(IDS_REVERT_DEFINITION), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) definition.parser.DeleteCustomRule();
  }
  const bool finished = CServerWizard{definition}.Run(UiText(IDS_WIZARD_TITLE), owner);
  definition.parser.Finished(finished);
  return finished;
}

}  // namespace ftp
