// The command window: what the engine reports, in colours by kind, above a history box in which the
// user types one command line at a time for the engine of its pane.
#pragma once

#include "ftp/client/views/browse_view.h"
#include "ftp/common/engine.h"
#include "ftp/framework/subclass.h"

namespace ftp {

class CCommandOutput final : public SubclassedControl {
 public:
  CCommandOutput();
  void AppendText(int kind, const std::string& text) const;
  void MoveToEnd() const;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowMenu(POINT at);
  COLORREF commands_, errors_, progress_;
};

class CHistoryCombo final : public SubclassedControl {
 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CCommandView final : public CCaptionView {
 public:
  explicit CCommandView(Document& document);
  ~CCommandView() override;

  bool SendCommandLine(const std::string& text, CommandSource source);
  void DoAction(int code) const;
  CCommandOutput& Output() { return output_; }
  // The engine of its pane: engine 2 in the right column of the site-to-site mode.
  IFtpEngine* PaneEngine() const;
  void OnUpdate(View*, LPARAM, void*) override {}
  void OnInitialUpdate() override {}
  const RuntimeClass* GetRuntimeClass() const override;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDraw(HDC dc) override;
  int StripHeight() const override { return kStripHeight; }
  int BackgroundColour() const override { return COLOR_BTNFACE; }

 private:
  static constexpr int kStripHeight = 20;

  void OnEnter();
  int PaneColumn() const;
  void Withdraw();

  HWND caption_ = nullptr;
  win::Icon icon_;
  CHistoryCombo history_;
  CCommandOutput output_;
  IFtpEngine* registeredWith_ = nullptr;
};

}  // namespace ftp
