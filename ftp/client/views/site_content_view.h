// The connected site's contents pane.
#pragma once

#include "ftp/client/views/content_view.h"

namespace ftp {

class CSiteContentView final : public CContentsPane {
 public:
  explicit CSiteContentView(Document& document) : CContentsPane(document, 1) {}

  int GetCaptionIconId() const override;
  std::string GetCaptionText() override;
  bool CreateContentWindow(DWORD style, const RECT& place) override;
  // Lists the engine's current remote folder.
  void RefreshContents();
  const RuntimeClass* GetRuntimeClass() const override;
};

}  // namespace ftp
