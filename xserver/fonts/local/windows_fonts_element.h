// The last element of the font path while native fonts are on: the installed Windows faces as a font directory.
#pragma once

#include "xserver/fonts/local/directory_element.h"

namespace xserver {

class WindowsFontsElement : public DirectoryElement {
 public:
  // The element is named after the system folder, though it reads nothing there.
  static std::string WinFontsPathName();

  WindowsFontsElement();

  void PathInstalled(const FontPathElements&) override {}
  FontOpenResult OpenFont(ClientRec& client, const std::string& name, bool viaAlias) override;

 private:
  std::unique_ptr<FontDirectory> ReadDirectory() override;
};

}  // namespace xserver
