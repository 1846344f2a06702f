// The terminal font page of the display setup sheet: face, size or sizing to the window, weight, and a preview.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "base/enums.h"
#include "base/win/handles.h"
#include "terminal/services/font_list.h"
#include "terminal/settings/dialogs/setup_page.h"

namespace terminal {

// The face, character set, size, weight, automatic sizing and space compensation go back to their defaults.
void ResetFontSettings(SettingsRecord& record);

struct FontFace {
  std::string name;
  FaceKind kind = FaceKind::Other;
};

// Which faces a list takes.
enum class FaceFilter : unsigned {
  FixedPitch = 0x04,    // fixed-pitch faces only (proportional Hangul faces too)
  TrueTypeOnly = 0x08,  // TrueType faces only
  AdmitSymbol = 0x10,   // symbol fonts as well
};
using FaceFilters = base::Flags<FaceFilter>;

// The faces installed that the filters admit, each once, without the vertical forms of far-east faces; by default
// the fixed-pitch ones that the terminal can use.
std::vector<FontFace> ListTerminalFaces(FaceFilters filters = FaceFilter::FixedPitch);

struct FaceSizes {
  std::vector<int> points;  // ascending, within the sizes a terminal font may have
  int charSet = DEFAULT_CHARSET;
  bool hasNormalWeight = false;
  bool scalable = false;  // a TrueType or vector form gave the fixed list, which raster forms no longer extend
};
// A face offered in several character sets has `charset` where it has it, else the first that it is offered in.
FaceSizes ListFaceSizes(const std::string& face, int charset);

// What the preview shows: a face of the settings at a size. An OEM face other than the program's Hebrew one and
// "Terminal" shows the sample of the window's character set.
struct FontPreview {
  std::string face;
  int charSet = ANSI_CHARSET;
  int weight = FW_NORMAL;
  int points = 12;
  int windowCharSet = ANSI_CHARSET;
};
// Paints the preview box with a sample text that suits the character set, centred in it.
void PaintFontPreview(HDC dc, const RECT& box, const FontPreview& preview);

class TerminalFontPage : public RecordPage {
 public:
  TerminalFontPage(int number, SettingsRecord& record);

 private:
  void OnStart() override;
  void OnEnd() override;
  bool OnStore() override;
  void OnCommand(int id, int code) override;
  void OnDefaults(usek::DefaultsScope) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void ShowRecord();
  void ChooseFace(const std::string& face);
  void TypedFace(const std::string& face);
  void ShowFace(const std::string& spelled);
  void ShowAutoSize();
  int PreviewPoints() const;
  // The session's window shows Thai text.
  static bool ThaiWindow();
  void PaintPreview(const DRAWITEMSTRUCT& item) const;
  void FitFaceList();
  void ChooseSize(int code);

  std::vector<FontFace> faces_;
  std::optional<FontListPainter> painter_;
  int listItemHeight_ = 0;
  int fieldItemHeight_ = 0;
  win::Font lightFont_;
};

}  // namespace terminal
