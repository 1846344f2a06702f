// The splitters of the main frame: each keeps its first pane's share in percent, applies it on every
// resize and keeps it in the profile under its name, and can replace the view of a pane.
#pragma once

#include "ftp/framework/app/splitter.h"

namespace ftp {

class CSplitterWndEx : public Splitter {
 public:
  bool rows = true;  // the panes are stacked; else side by side
  int share = 50;    // 0 leaves the sizes alone
  int savedShare = 50;
  std::string name = "Splitter";

  // The new view shows the document of the pane's view, which the pane must hold. Keeps the active
  // view where it is unless it was that pane.
  bool ReplaceView(int row, int column, const ViewFactory& factory);

 protected:
  void StopTracking(bool accept) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The command row: every pane is a command view, and a column dragged below its minimum closes.
class CCommandSplitter : public CSplitterWndEx {
 public:
  // A command view, whatever view the caller asks for.
  bool CreateView(int row, int column, const ViewFactory& factory, Document& document, SIZE size) override;

 protected:
  void TrackColumnSize(int x, int column) override;
};

}  // namespace ftp
