// What a drop or a paste does: upload, download, local copy, or from site to site.
#pragma once

#include "base/com/object.h"
#include "ftp/common/engine.h"

namespace ftp {

class DropHandler final : public com::Object<IFtpDropHandler> {
 public:
  STDMETHODIMP CanDropData(IDataObject* data, IShellFolder* folder, LPCITEMIDLIST folderList,
                           LPCITEMIDLIST item) override;
  STDMETHODIMP DropData(IDataObject* data, IShellFolder* folder, LPCITEMIDLIST folderList, LPCITEMIDLIST item,
                        IFtpEngine* engine) override;
};

// For the shell's own windows, such as the Explorer's tree.
com::Ptr<IDropTarget> MakeDropTarget(IShellFolder* folder, LPCITEMIDLIST absolute);

}  // namespace ftp
