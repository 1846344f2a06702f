// The base of the panes that show folders or sites: a caption strip with an icon and a title across
// the top, drawn in the caption colours while the pane is active, and one content window below it.
// The frame sends item commands to the active browse view as view actions.
#pragma once

#include <optional>

#include "base/win/handles.h"
#include "ftp/framework/app/view.h"

namespace ftp {

class CVFtpCDoc;

enum class ViewAction : int {
  Copy = 0,
  Cut = 1,
  Paste = 2,
  SelectAll = 3,
  InvertSelection = 4,
  Delete = 5,
  Rename = 6,
  Preview = 7,
  NewFolder = 8,
  // No command of the frame sends it; the site views answer it, as they answer Copy, by whether
  // anything is selected.
  SelectionOnly = 9,
  Properties = 10,
  DeletePermanently = 11,
  UpOneLevel = 12,
};

inline constexpr int kCaptionHeight = 22;

// A view with a caption strip: a browse view, or the command view.
class CCaptionView : public View {
 public:
  using View::View;

  bool Active() const { return active_; }
  // Repaints the strip.
  void SetActive(bool on);

 protected:
  virtual int StripHeight() const { return kCaptionHeight; }
  // Static children in the strip's colours.
  std::optional<LRESULT> CaptionColours(UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  bool active_ = false;
};

class CBrowseView : public CCaptionView {
 public:
  explicit CBrowseView(Document& document);
  ~CBrowseView() override;

  CVFtpCDoc& Doc() const;
  virtual void DoAction(ViewAction) {}
  virtual bool CanDoAction(ViewAction) { return false; }
  virtual std::string GetCaptionText() { return {}; }
  virtual int GetCaptionIconId() const { return 0; }
  virtual bool CreateContentWindow(DWORD /*style*/, const RECT& /*place*/) { return true; }
  virtual void OnCaptionActivated() {}
  virtual void FocusContent() {}
  virtual std::string GetFolderTitle() { return {}; }
  const RuntimeClass* GetRuntimeClass() const override;

  void RefreshCaption();
  // A view that the frame makes its active one takes the keyboard while the frame is active and the
  // keyboard is on no other window of it.
  void OnActivateView(bool active) override;
  // 0 when the view is the left pane of its splitter, else 1.
  int PaneIndex() const;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(HDC dc) override;
  int BackgroundColour() const override { return COLOR_WINDOW; }

 private:
  // Declares the strip as a tool whose tip is the whole caption, which the strip may cut.
  void CreateStripTip();

  HWND caption_ = nullptr;
  HWND tip_ = nullptr;  // destroyed with the view, which owns it
  std::string tipText_;
  win::Icon icon_;
};

void DrawCaptionStrip(HWND window, HDC dc, bool active, HICON icon, int height);
// Marks the view active and makes it the frame's active view.
void ActivateBrowseView(CCaptionView* view);
void DeactivateBrowseView(CCaptionView* view);
// The shared fonts of the strips, made by the first view and deleted with the last.
HFONT CaptionFont(bool bold);
void HoldCaptionFonts(bool hold);

}  // namespace ftp
