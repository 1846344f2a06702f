#include "xserver/fonts/local/windows_fonts_element.h"

#include "base/text.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/element/font_lifetime.h"
#include "xserver/fonts/local/directory_files.h"
#include "xserver/fonts/local/renderers.h"
#include "xserver/fonts/windows/face_names.h"

namespace xserver {

std::string WindowsFontsElement::WinFontsPathName() {
  char folder[MAX_PATH] = "";
  GetSystemDirectoryA(folder, MAX_PATH);
  return WithSlashes(base::ToLower(base::TrimRight(folder, "\\"))) + '/';
}

WindowsFontsElement::WindowsFontsElement()
    : DirectoryElement(Kind::WindowsFonts, WinFontsPathName(), FolderOrigin::Configured) {}

std::unique_ptr<FontDirectory> WindowsFontsElement::ReadDirectory() {
  const FontNameList names = EnumWinFontFamilies();
  if (names.empty()) return nullptr;
  auto directory = std::make_unique<FontDirectory>(Name());
  const XlfdContext context = CurrentXlfdContext();
  int number = 0;
  for (const std::string& name : names) {
    const std::string fileName = base::Format("font%d.win", number++);
    if (!directory->AddFontFile(name, fileName, context)) {
      WarnFontFileNotAdded(base::Format("Unable to add font file '%s'", fileName.c_str()));
      return nullptr;
    }
  }
  directory->Sort();
  return directory;
}

FontOpenResult WindowsFontsElement::OpenFont(ClientRec&, const std::string& name, bool) {
  const FontEntry* entry = Directory().nonScalable.FindName(name);
  if (!entry) entry = Directory().scalable.FindName(name);
  // An outline font serves any resolution, though it is listed at the desktop's.
  if (const auto zeroForm = entry ? std::nullopt : XlfdZeroForm(name)) {
    entry = Directory().scalable.FindName(*zeroForm);
    if (entry && !entry->scaled.empty()) entry = nullptr;
  }
  if (!entry) return {};

  const auto values = ParseXlfdName(name);
  auto font = std::make_unique<FontRec>();
  const FontStatus status = OpenWinEntry(*font, *entry, values ? &*values : nullptr);
  return status == FontStatus::Successful ? PublishFont(std::move(font), this) : FontOpenResult{status};
}

}  // namespace xserver
