/*
 * Owns the font file and GDI fonts behind one X font. A file is added first, then its rows are
 * prepared, and RowFont makes each row's font on first use by looking up its face name. Rows of
 * all objects that hold a font share one list sorted by weight, which CountRowUse keeps in order
 * and TrimRowFonts shortens from the light end.
 */
#include "xserver/fonts/windows/win_font_resources.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/guards.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/support/latin1.h"

namespace xserver {
namespace {

// An allowance for all open fonts together: two of them may keep six rows, however these are
// divided.
constexpr size_t kRowsKeptPerFont = 3;
// Below the starting weight of 0, so a row that failed and is made later is among the first to be
// trimmed.
constexpr int64_t kWeightAfterFailure = -1;

struct FaceSearch {
  std::string lowered;  // the name asked for
  std::optional<LOGFONTA> found;
};

// Returning FALSE ends the enumeration at the first match.
int CALLBACK TakeMatchingFace(const LOGFONTA* face, const TEXTMETRICA*, DWORD, LPARAM data) {
  auto& search = *reinterpret_cast<FaceSearch*>(data);
  if (CopyISOLatin1Lowered(face->lfFaceName) == search.lowered) search.found = *face;
  return !search.found;
}

}  // namespace

std::optional<LOGFONTA> EnumWinFonts(const std::string& faceName) {
  // LF_FACESIZE counts the closing null, so a face name has at most 31 characters.
  if (faceName.empty() || faceName.size() >= LF_FACESIZE) return std::nullopt;
  // Every face is looked at, since Windows compares the names of faces by rules of its own.
  FaceSearch search{CopyISOLatin1Lowered(faceName), {}};
  EnumFontsA(win::WindowDc(), nullptr, TakeMatchingFace, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The GDI fonts go before the file is removed, because Windows holds on to a font resource while
// fonts made from it exist. Freeing the rows also takes their pointers out of the shared list.
WinFontResources::~WinFontResources() {
  singleFont_.Reset();
  for (RowFontEntry& row : rows_) row.Free();
  if (!rows_.empty()) --multiRowFonts_;
  if (file_.empty()) return;
  RemoveFontResourceA(file_.c_str());
  // Windows NT may keep the file open for a while yet, and deletes it at the next start. Windows 95 neither does that
  // nor knows the second call.
  if (temporary_ && !DeleteFileA(file_.c_str()) && frontendHooks.GetWindowsPlatform() == WindowsPlatform::NT)
    MoveFileExA(file_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

bool WinFontResources::AddFile(const std::string& path) {
  // On failure file_ stays empty, so the destructor has no resource to remove.
  if (AddFontResourceA(path.c_str()) == 0) return false;
  file_ = path;
  return true;
}

// The row is the X font's own number, not an index into rows_: row 0x21 of tmp3.fon is "tmp3_33".
std::string WinFontResources::FaceName(unsigned row) const {
  return std::string(base::StemOf(file_)) + '_' + std::to_string(row);
}

HFONT WinFontResources::CreateSingleFont(const LOGFONTA& description) {
  singleFont_.Reset(CreateFontIndirectA(&description));
  return singleFont_;
}

// The shared list points at these entries, so rows_ must not be resized once a row font has been
// made.
void WinFontResources::PrepareRows(unsigned firstRow, unsigned count) {
  firstRow_ = firstRow;
  rows_.resize(count);
  ++multiRowFonts_;
}

HFONT WinFontResources::RowFont(unsigned row) {
  // The subtraction in FindRow is unsigned, so a row below the first wraps to a huge number and is
  // refused like one past the end.
  RowFontEntry* entry = FindRow(row);
  if (!entry) return nullptr;
  if (entry->font) return entry->font;

  if (const auto face = EnumWinFonts(FaceName(row))) entry->font.Reset(CreateFontIndirectA(&*face));
  if (!entry->font) {
    entry->weight = kWeightAfterFailure;
    return nullptr;
  }
  // Goes in before the first entry that is at least as heavy. A trimmed row keeps its weight and
  // so returns to its old rank.
  const auto notLighter = [entry](const RowFontEntry* other) { return other->weight >= entry->weight; };
  entry->place = heldRows_.insert(std::ranges::find_if(heldRows_, notLighter), entry);
  return entry->font;
}

void WinFontResources::CountRowUse(unsigned row, size_t characters) {
  RowFontEntry* entry = FindRow(row);
  // A row without a font is not in the list, and its place must not be used.
  if (!entry || !entry->font) return;
  entry->weight += static_cast<int64_t>(characters);
  const auto notLighter = [entry](const RowFontEntry* other) { return other->weight >= entry->weight; };
  // The weight has only grown, so the search starts behind the entry. With weights 1, 3 and 5,
  // adding 3 to the first moves it between the others. Splicing keeps its place valid.
  heldRows_.splice(std::find_if(std::next(entry->place), heldRows_.end(), notLighter), heldRows_, entry->place);
}

bool WinFontResources::TrimRowFonts() {
  const size_t before = heldRows_.size();
  while (heldRows_.size() > kRowsKeptPerFont * multiRowFonts_) heldRows_.front()->Free();
  return heldRows_.size() < before;
}

// An entry is in the list exactly while it has a font, so a second call does nothing.
void WinFontResources::RowFontEntry::Free() {
  if (!font) return;
  font.Reset();
  heldRows_.erase(place);
}

}  // namespace xserver
