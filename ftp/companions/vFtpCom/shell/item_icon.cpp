#include "ftp/companions/vFtpCom/shell/item_icon.h"

#include <shellapi.h>

#include "base/com/object.h"
#include "base/path.h"
#include "base/text.h"
#include "ftp/common/folder_view.h"

namespace ftp {
namespace {

class ItemIcon final : public com::Object<IExtractIconA> {
 public:
  explicit ItemIcon(const CFtpItemData& item)
      : folder_(item.IsFolder()),
        sample_(folder_ ? "folder"
                        : "file" + base::ToLower(base::ExtensionOf(base::SafeFileName(item.GetNameNoVersion())))) {}

  // The "file" is only a key under which the caller may cache the icon.
  STDMETHODIMP GetIconLocation(UINT, char* file, UINT size, int* index, UINT* flags) override {
    if (!file || !index || !flags) return E_POINTER;
    lstrcpynA(file, ("Vantorel FTP " + sample_).c_str(), size);
    *index = 0;
    *flags = GIL_NOTFILENAME | GIL_PERCLASS;
    return S_OK;
  }

  STDMETHODIMP Extract(const char*, UINT, HICON* large, HICON* little, UINT) override {
    if (large) *large = Load(SHGFI_LARGEICON);
    if (little) *little = Load(SHGFI_SMALLICON);
    return S_OK;
  }

 private:
  HICON Load(UINT size) const {
    SHFILEINFOA info{};
    SHGetFileInfoA(sample_.c_str(), folder_ ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                   SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | size);
    return info.hIcon;
  }

  bool folder_;
  std::string sample_;
};

}  // namespace

com::Ptr<IExtractIconA> MakeItemIcon(LPCITEMIDLIST item) {
  CFtpItemData record;
  record.FromItemIdList(item);
  return com::Make<ItemIcon>(record);
}

}  // namespace ftp
