// The blank panes: the one that stands where no site is shown and offers to connect, and the
// placeholder of the site-only mode's right pane.
#pragma once

#include "ftp/framework/app/view.h"

namespace ftp {

class CVFtpCCntrItem;
class CVFtpCDoc;

// One page of what a new placeholder pane shows, the document's first embedded object, in a job
// named after the document. False when the printer refused it.
bool PrintDocumentPage(const CVFtpCDoc& document, HDC printer);

class CServerView final : public View {
 public:
  using View::View;
  void OnUpdate(View*, LPARAM, void*) override {}
  const RuntimeClass* GetRuntimeClass() const override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int BackgroundColour() const override;
};

// Draws the document's first embedded object, embeds new ones, and prints the pane.
class CVFtpCView final : public View {
 public:
  using View::View;
  bool OnCommand(UINT id) override;
  bool IsSelected(const CVFtpCCntrItem* item) const { return item == selection_; }

 protected:
  int BackgroundColour() const override { return COLOR_WINDOW; }
  void OnDraw(HDC dc) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CVFtpCDoc& Doc() const;
  // The selected object; the first of the document when none is.
  CVFtpCCntrItem* Shown();
  void InsertObject();
  void Print();
  void Preview();

  CVFtpCCntrItem* selection_ = nullptr;
};

}  // namespace ftp
