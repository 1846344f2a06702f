#include "ftp/client/views/runtime_classes.h"

#include "ftp/client/views/command_view.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/client/views/site_view.h"

namespace ftp {
namespace {

template <class Kind>
std::unique_ptr<View> Create(Document& document) {
  return std::make_unique<Kind>(document);
}

}  // namespace

const RuntimeClass kCommandViewClass{"CCommandView", Create<CCommandView>, &kCommandViewDispatchId};
const RuntimeClass kSiteViewClass{"CSiteView", Create<CSiteView>, &kSiteViewDispatchId};
const RuntimeClass kSiteContentViewClass{"CSiteContentView", Create<CSiteContentView>, &kSiteViewDispatchId};

const RuntimeClass* CCommandView::GetRuntimeClass() const { return &kCommandViewClass; }
const RuntimeClass* CSiteView::GetRuntimeClass() const { return &kSiteViewClass; }
const RuntimeClass* CSiteContentView::GetRuntimeClass() const { return &kSiteContentViewClass; }

}  // namespace ftp
