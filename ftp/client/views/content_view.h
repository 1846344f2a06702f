// The local computer's pane, and the connected site's contents pane: a browse view over a contents
// list, with the animation that shows while a site folder is listed.
#pragma once

#include "ftp/client/content/content_ctrl.h"
#include "ftp/client/views/browse_view.h"

namespace ftp {

// Its background is pure red, which its transparent pictures leave out.
class CListingAnimation {
 public:
  bool Create(HWND parent, int id, const RECT& place);
  void Show(HWND parent);
  void Hide() const;
  HWND Hwnd() const { return window_; }

 private:
  HWND window_ = nullptr;
};

class CContentsPane : public CBrowseView {
 public:
  CContentsPane(Document& document, int ftpMode);

  CContentCtrl& List() { return list_; }
  void DoAction(ViewAction action) override;
  bool CanDoAction(ViewAction action) override;
  void FocusContent() override { SetFocus(list_.Hwnd()); }
  std::string GetFolderTitle() override { return list_.GetFolderTitle(); }
  void OnCaptionActivated() override { list_.UpdateFrame(); }
  void OnUpdate(View* sender, LPARAM hint, void* object) override;
  void OnInitialUpdate() override {}

  void ShowBusy();
  void HideBusy() const { animation_.Hide(); }

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  CContentCtrl list_;
  CListingAnimation animation_;
  int animationId_ = 0;
};

class CContentView final : public CContentsPane {
 public:
  explicit CContentView(Document& document) : CContentsPane(document, 0) {}

  int GetCaptionIconId() const override;
  std::string GetCaptionText() override { return list_.GetFolderTitle(); }
  bool CreateContentWindow(DWORD style, const RECT& place) override;
  const RuntimeClass* GetRuntimeClass() const override;
};

}  // namespace ftp
