// Remote items on the clipboard or in a drag. A drop handler on the same thread finds this very
// object behind the data; every other receiver, such as the Explorer, gets the items as virtual files.
#pragma once

#include "ftp/companions/vFtpCom/engine_object.h"
#include "ftp/companions/vFtpCom/session/local_folders.h"
#include "ftp/companions/vFtpCom/shell/remote_ids.h"

namespace ftp {

FORMATETC FormatOf(UINT format, DWORD medium = TYMED_HGLOBAL, LONG index = -1);
UINT FileDescriptorFormat();
UINT FileContentsFormat();
// Empty when the object does not have the format.
base::ByteVector GlobalDataOf(IDataObject& data, UINT format);

class RemoteData final : public com::Object<IDataObject> {
 public:
  RemoteData(Engine& engine, const std::vector<CItemIdList>& absoluteItems);
  ~RemoteData() override;
  // Null when the data is something else, or belongs to another thread.
  static com::Ptr<RemoteData> Behind(IDataObject& data);

  // Whether these items lie in that very directory.
  bool LiesIn(const Engine& engine, const std::string& directory) const;
  HRESULT DownloadTo(const std::string& localFolder);
  // For passing the items on: asks no question, and is not recorded.
  HRESULT Stage(const StagingFolder& folder);

  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
  STDMETHODIMP QueryGetData(FORMATETC* format) override;
  STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  struct VirtualFile {
    RemoteItem item;
    std::string relativePath;
  };

  Status AddVirtualFile(const RemoteItem& item, const std::string& relativeFolder, std::vector<VirtualFile>& files);
  HRESULT ListVirtualFiles();
  base::ByteVector Descriptors() const;
  HRESULT OpenContents(LONG index, IStream** stream);

  com::Ptr<Engine> engine_;
  std::vector<RemoteItem> items_;
  uint32_t serial_;
  std::vector<VirtualFile> files_;  // every item with all below it, once somebody has asked
  std::optional<StagingFolder> contents_;
};

}  // namespace ftp
