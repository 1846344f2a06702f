// Layouts: the controls of a template from the language library, which take turns on a page. A layout is prepared
// once and shown on its page when the page is switched to it; its controls tell the page what happens to them.
#pragma once

#include <memory>

#include "terminal/companions/usek6x/property_sheet.h"

namespace terminal::usek {

class Layout : public Panel {
 public:
  Layout(int templateId, DialogLookHook look) : Panel(templateId), look_(look) {}

 protected:
  void OnInit() override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  DialogLookHook look_;
};

// The layout of a template, to be shown on a page; `look`, when given, runs over its controls once they exist.
std::unique_ptr<Layout> PrepareLayout(int templateId, DialogLookHook look);
// Puts `to` on the page, at its top left corner and behind the page's own controls, in the place of `from`; either
// may be null. True when `to` is shown (or is null).
bool SwitchLayout(HWND page, Layout* from, Layout* to);

}  // namespace terminal::usek
