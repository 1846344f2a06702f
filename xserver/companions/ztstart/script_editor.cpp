#include "xserver/companions/ztstart/script_editor.h"

#include <algorithm>
#include <string>

#include "base/win/dialog.h"
#include "xserver/companions/definitions/client_definition.h"
#include "xserver/companions/definitions/script_editing.h"
#include "xserver/companions/ztstart/ztstart_ids.h"

namespace ztstart {
namespace {

using namespace xserver::definitions;

constexpr size_t kLongestText = 260;
constexpr char kHiddenResponse[] = "********";
constexpr char kHiddenCharacter = '*';
constexpr int kResponseColumn = 120;  // dialog units from the left of the list

class ScriptEditor final : public win::Dialog {
 public:
  explicit ScriptEditor(std::vector<ScriptLine> script)
      : Dialog(GetModuleHandleA(nullptr), IDD_EDIT_SCRIPT), script_(std::move(script)) {}

  std::vector<ScriptLine> Script() const { return script_; }

 private:
  void OnInit() override {
    Item(IDC_SCRIPT_PROMPT).LimitText(kLongestText);
    Item(IDC_SCRIPT_RESPONSE).LimitText(kLongestText);
    const int column = kResponseColumn;
    List(IDC_SCRIPT_LINES).Send(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&column));
    Fill(script_.empty() ? -1 : 0);
  }

  bool OnOk() override {
    TakeTexts();
    return true;
  }

  void OnCommand(int id, int code) override {
    if (id == IDC_SCRIPT_LINES && code == LBN_SELCHANGE) return Choose(List(IDC_SCRIPT_LINES).Selection());
    if (code != BN_CLICKED) return;
    switch (id) {
      case IDC_SCRIPT_ADD:
        return Add();
      case IDC_SCRIPT_DELETE:
        return Delete();
      case IDC_SCRIPT_OPTIONAL:
      case IDC_SCRIPT_SECRET:
      case IDC_SCRIPT_COMMAND:
        return TakeFlag(id);
      default:
        return;
    }
  }

  ScriptLine* Chosen() {
    return chosen_ >= 0 && chosen_ < static_cast<int>(script_.size()) ? &script_[chosen_] : nullptr;
  }

  static std::string Listed(const ScriptLine& line) {
    const bool hidden = line.secret && !line.response.empty();
    return DisplayPrompt(line) + '\t' + (hidden ? std::string(kHiddenResponse) : line.response);
  }

  // A line that waits for no prompt shows the text that stands for it, so that it can be given a prompt instead.
  static std::string EditedPrompt(const ScriptLine& line) {
    return line.type == LineType::NoPrompt ? kTimeoutPromptText : line.prompt;
  }

  void Fill(int chosen) {
    const win::ListControl lines = List(IDC_SCRIPT_LINES);
    lines.Clear();
    for (const ScriptLine& line : script_) lines.Add(Listed(line));
    lines.Select(chosen);
    chosen_ = chosen;
    ShowChosen();
  }

  void ShowChosen() {
    const ScriptLine* line = Chosen();
    for (const int id : {IDC_SCRIPT_PROMPT, IDC_SCRIPT_RESPONSE, IDC_SCRIPT_OPTIONAL, IDC_SCRIPT_SECRET,
                         IDC_SCRIPT_COMMAND, IDC_SCRIPT_DELETE})
      Item(id).Enable(line != nullptr);
    shownPrompt_ = line ? EditedPrompt(*line) : "";
    shownResponse_ = line ? line->response : "";
    Item(IDC_SCRIPT_PROMPT).SetText(shownPrompt_);
    const win::Control response = Item(IDC_SCRIPT_RESPONSE);
    response.Send(EM_SETPASSWORDCHAR, line && line->secret ? kHiddenCharacter : 0);
    response.SetText(shownResponse_);
    InvalidateRect(response, nullptr, TRUE);
    ShowFlags();
  }

  void ShowFlags() {
    const ScriptLine* line = Chosen();
    Item(IDC_SCRIPT_OPTIONAL).SetChecked(line && line->optional);
    Item(IDC_SCRIPT_SECRET).SetChecked(line && line->secret);
    Item(IDC_SCRIPT_COMMAND).SetChecked(line && line->command);
  }

  // Only a text that the user changed is taken, so that a line keeps the flags that its type's defaults would reset.
  void TakeTexts() {
    ScriptLine* line = Chosen();
    if (!line) return;
    const std::string prompt = Item(IDC_SCRIPT_PROMPT).Text();
    const std::string response = Item(IDC_SCRIPT_RESPONSE).Text();
    if (prompt != shownPrompt_) SetLinePrompt(*line, prompt);
    if (response != shownResponse_) SetLineResponse(*line, response);
  }

  void TakeFlag(int id) {
    ScriptLine* line = Chosen();
    if (!line) return;
    TakeTexts();
    const bool on = Item(id).Checked();
    if (id == IDC_SCRIPT_OPTIONAL) SetLineOptional(*line, on);
    if (id == IDC_SCRIPT_SECRET) SetLineSecret(*line, on);
    if (id == IDC_SCRIPT_COMMAND) SetLineCommand(*line, on);
    Fill(chosen_);
  }

  void Choose(int index) {
    TakeTexts();
    Fill(index);
  }

  // After the chosen line, or at the end.
  void Add() {
    TakeTexts();
    const auto at = Chosen() ? script_.begin() + chosen_ + 1 : script_.end();
    const int index =
        static_cast<int>(script_.insert(at, DefaultScriptLine(LineType::PromptAndResponse)) - script_.begin());
    Fill(index);
    Item(IDC_SCRIPT_PROMPT).Focus();
  }

  void Delete() {
    if (!Chosen()) return;
    script_.erase(script_.begin() + chosen_);
    Fill(std::min(chosen_, static_cast<int>(script_.size()) - 1));
  }

  std::vector<ScriptLine> script_;
  int chosen_ = -1;
  std::string shownPrompt_;
  std::string shownResponse_;
};

}  // namespace

bool EditLoginScript(HWND owner, std::vector<ScriptLine>& script) {
  ScriptEditor editor{script};
  if (editor.RunModal(owner) != IDOK) return false;
  const std::vector<ScriptLine> edited = editor.Script();
  if (std::ranges::equal(edited, script, LinesEqual)) return false;
  script = edited;
  return true;
}

}  // namespace ztstart
