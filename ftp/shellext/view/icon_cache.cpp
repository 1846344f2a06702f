/*
 * Turns a shell item into one index that holds for both image lists. ImageOf asks the folder where
 * the icon is, and extracts it only if that location is new or marked GIL_DONTCACHE. When a step
 * fails, the result is kDefaultImage, the icon that the constructor adds first.
 */
#include "ftp/shellext/view/icon_cache.h"

#include "base/com/ptr.h"
#include "base/win/module.h"
#include "ftp/resources/shellext/ids.h"

namespace ftp {
namespace {

constexpr int kGrowth = 8;

HIMAGELIST MakeImageList(int widthMetric, int heightMetric) {
  return ImageList_Create(GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), ILC_COLORDDB | ILC_MASK,
                          kGrowth, kGrowth);
}

}  // namespace

IconCache::IconCache() : large_(MakeImageList(SM_CXICON, SM_CYICON)), small_(MakeImageList(SM_CXSMICON, SM_CYSMICON)) {
  const HICON fallback = LoadIconA(win::ThisModule(), MAKEINTRESOURCEA(IDI_ADD_SITE));
  // Has to be the first icon added, since kDefaultImage is 0.
  Add(fallback, fallback);
}

int IconCache::Add(HICON large, HICON little) {
  const int largeImage = ImageList_AddIcon(large_, large);
  const int smallImage = ImageList_AddIcon(small_, little);
  if (largeImage == smallImage) return largeImage;
  // If one list took the icon and the other didn't, say 5 and -1, the 5 is removed again.
  // Otherwise the lists would differ in length and no later icon would match.
  if (largeImage >= 0) ImageList_Remove(large_, largeImage);
  if (smallImage >= 0) ImageList_Remove(small_, smallImage);
  return -1;
}

int IconCache::ImageOf(IShellFolder& folder, LPCITEMIDLIST item) {
  com::Ptr<IExtractIconA> extractor;
  char file[MAX_PATH] = "";
  int index = 0;
  UINT flags = 0;
  if (FAILED(folder.GetUIObjectOf(nullptr, 1, &item, IID_IExtractIconA, nullptr, extractor.PutVoid())) ||
      FAILED(extractor->GetIconLocation(GIL_FORSHELL, file, sizeof file, &index, &flags)))
    return kDefaultImage;
  const std::tuple key{std::string{file}, index, flags};
  if (const auto known = images_.find(key); known != images_.end() && !(flags & GIL_DONTCACHE)) return known->second;

  win::Icon large;
  win::Icon little;
  // The large size is in the low word and the small one in the high word: 32 and 16 give
  // 0x00100020.
  const UINT sizes = MAKELONG(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON));
  if (extractor->Extract(file, index, large.Put(), little.Put(), sizes) != S_OK || !large || !little)
    return kDefaultImage;
  const int image = Add(large, little);
  return image < 0 ? kDefaultImage : images_[key] = image;
}

}  // namespace ftp
