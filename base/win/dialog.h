// A dialog whose messages go to a C++ object.
#pragma once

#include <windows.h>

#include <optional>

#include "base/win/controls.h"

namespace win {

class Dialog {
 public:
  Dialog(HMODULE resources, int templateId) : resources_(resources), templateId_(templateId) {}
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  virtual ~Dialog();

  // Shows the dialog centred on its owner. Returns what End was given, or -1 when it could not be created.
  INT_PTR RunModal(HWND owner);
  // Whether the resources hold the dialog's template.
  bool HasTemplate() const { return FindResourceA(resources_, MAKEINTRESOURCEA(templateId_), RT_DIALOG) != nullptr; }
  bool CreateModeless(HWND owner);
  void End(INT_PTR result);

  HWND Hwnd() const { return window_; }
  Control Item(int id) const { return Control{GetDlgItem(window_, id)}; }
  ListControl List(int id) const { return ListControl{GetDlgItem(window_, id)}; }

 protected:
  // Fills the controls. A control that is given the focus here keeps it.
  virtual void OnInit() {}
  // Called from OnInit when the controls could not be filled: WM_INITDIALOG then answers FALSE.
  void InitFailed() { initFailed_ = true; }
  // Checks and stores the controls' values; false keeps the dialog open.
  virtual bool OnOk() { return true; }
  virtual void OnCancel() { End(IDCANCEL); }
  // Every command but IDOK and IDCANCEL, with its notification code.
  virtual void OnCommand(int /*id*/, int /*code*/) {}
  // Sees each message first, and handles it by returning its result.
  virtual std::optional<LRESULT> OnMessage(UINT, WPARAM, LPARAM) { return std::nullopt; }

  HMODULE Resources() const { return resources_; }
  int TemplateId() const { return templateId_; }

  // The dialog procedure. A derived class that is created in another way, as a property page is, attaches its window.
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void Attach(HWND window);

 private:
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool Initialise();
  void RouteCommand(int id, int code);

  HMODULE resources_;
  int templateId_;
  HWND window_ = nullptr;
  bool modal_ = false;
  bool initFailed_ = false;
};

}  // namespace win
