// Dialogs with data exchange, and with context help.
#pragma once

#include <functional>
#include <vector>

#include "ftp/framework/data_exchange.h"

namespace ftp {

// Its template comes from the module's language resources.
class CForm : public win::Dialog {
 public:
  explicit CForm(int templateId);

 protected:
  virtual void Exchange(DataExchange&) {}
  void LoadControls();
  // False when a check has failed.
  bool SaveControls();

  // Loads the controls. An override prepares them, calls this, and then adjusts them.
  void OnInit() override { LoadControls(); }
  bool OnOk() override { return SaveControls(); }
  // Commands do not arrive while the controls are being loaded.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void Enable(std::initializer_list<int> ids, bool on) const;
  void FocusNextControl() const;
  void SetSpin(int id, int least, int most, int position) const;

 private:
  bool loading_ = false;
};

// Pairs of control id and help id, ended by two zeros. A help id is the control's topic * 65536
// plus the template's id; texts, pictures and group boxes have none.
std::vector<DWORD> MakeHelpTable(HWND dialog, int templateId, const std::function<int(int id)>& topicOf);
void AddHelpButton(HWND window);
void ShowControlHelp(HWND control, UINT command, const std::vector<DWORD>& table);

// Gives a form the caption's help button, and answers it and the right mouse button from the
// module's help file.
template <class Form>
class WithContextHelp : public Form {
 public:
  using Form::Form;

 protected:
  virtual int HelpTopic(int id) const { return id; }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_INITDIALOG) AddHelpButton(this->Hwnd());
    if (message != WM_HELP && message != WM_CONTEXTMENU) return Form::OnMessage(message, wParam, lParam);
    const auto table = MakeHelpTable(this->Hwnd(), this->TemplateId(), [this](int id) { return HelpTopic(id); });
    if (message == WM_HELP)
      ShowControlHelp(static_cast<HWND>(reinterpret_cast<HELPINFO*>(lParam)->hItemHandle), HELP_WM_HELP, table);
    if (message == WM_CONTEXTMENU) ShowControlHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, table);
    return 0;
  }
};

using CHelpDialog = WithContextHelp<CForm>;

}  // namespace ftp
