// The blank panes: the one that stands where no site is shown and offers to connect, and the
// placeholder of the site-only mode's right pane.
#pragma once

#include "ftp/framework/app/view.h"

namespace ftp {

class CServerView final : public View {
 public:
  using View::View;
  void OnUpdate(View*, LPARAM, void*) override {}

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int BackgroundColour() const override;
};

class CVFtpCView final : public View {
 public:
  using View::View;

 protected:
  int BackgroundColour() const override { return COLOR_WINDOW; }
};

}  // namespace ftp
