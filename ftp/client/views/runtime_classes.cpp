/*
 * Holds the run-time class records of the client's views and of some of its other windows, and
 * ties each class to its record through GetRuntimeClass. A record joins a name to a factory, so
 * code that has only the record can make the object, and a view's record also carries the dispatch
 * id it answers under. A null factory marks a class that cannot be made through its RuntimeClass.
 */
#include "ftp/client/views/runtime_classes.h"

#include "ftp/client/frame/splitter_ex.h"
#include "ftp/client/frame/status_bar.h"
#include "ftp/client/views/command_view.h"
#include "ftp/client/views/server_view.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/client/views/site_view.h"

namespace ftp {
namespace {

// The signature is the same for each view, which lets one pointer type hold them all; Kind needs a
// constructor that takes the document.
template <class Kind>
std::unique_ptr<View> Create(Document& document) {
  return std::make_unique<Kind>(document);
}

// For windows that take no document. The result keeps its own type, as these are not made as a
// View.
template <class Kind>
std::unique_ptr<Kind> CreateWindowObject() {
  return std::make_unique<Kind>();
}

}  // namespace

const RuntimeClass kBrowseViewClass{"CBrowseView", Create<CBrowseView>, &kBrowseViewDispatchId};
const RuntimeClass kCommandViewClass{"CCommandView", Create<CCommandView>, &kCommandViewDispatchId};
const RuntimeClass kContentViewClass{"CContentView", Create<CContentView>, &kSiteViewDispatchId};
const RuntimeClass kServerViewClass{"CServerView", Create<CServerView>, &kSiteViewDispatchId};
const RuntimeClass kSiteViewClass{"CSiteView", Create<CSiteView>, &kSiteViewDispatchId};
const RuntimeClass kSiteContentViewClass{"CSiteContentView", Create<CSiteContentView>, &kSiteViewDispatchId};
const RuntimeClass kShellCtrlClass{"CShellCtrl", nullptr, &kShellCtrlDispatchId};
// Takes its name from the record above, so the two records of this control cannot drift apart.
const WindowRuntimeClass<CShellCtrl> kShellCtrlWindowClass{kShellCtrlClass.name, CreateWindowObject<CShellCtrl>};
const WindowRuntimeClass<CSplitterWndEx> kSplitterWndExClass{"CSplitterWndEx", CreateWindowObject<CSplitterWndEx>};
const RuntimeClass kFtpStatusBarClass{"CFtpStatusBar", nullptr, nullptr};

const RuntimeClass* CBrowseView::GetRuntimeClass() const { return &kBrowseViewClass; }
const RuntimeClass* CCommandView::GetRuntimeClass() const { return &kCommandViewClass; }
const RuntimeClass* CFtpStatusBar::GetRuntimeClass() const { return &kFtpStatusBarClass; }
const RuntimeClass* CContentView::GetRuntimeClass() const { return &kContentViewClass; }
const RuntimeClass* CServerView::GetRuntimeClass() const { return &kServerViewClass; }
const RuntimeClass* CShellCtrl::GetRuntimeClass() const { return &kShellCtrlClass; }
const RuntimeClass* CSiteView::GetRuntimeClass() const { return &kSiteViewClass; }
const RuntimeClass* CSiteContentView::GetRuntimeClass() const { return &kSiteContentViewClass; }

}  // namespace ftp
