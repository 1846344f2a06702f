// The client's dynamically made views, by run-time class name, and the dispatch interfaces of the
// views and of the document.
#pragma once

#include <memory>

#include "ftp/framework/app/automation.h"

namespace ftp {

class CShellCtrl;
class CSplitterWndEx;

// The run-time class of a window that is made by its class as the views are, though it is none.
template <class Kind>
struct WindowRuntimeClass {
  const char* name;
  std::unique_ptr<Kind> (*create)();
};

inline constexpr IID kDocumentDispatchId = {
    0x7899B5A2, 0x601A, 0x11D0, {0xB8, 0x39, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};
// The site tree, the site contents, the local pane and the blank pane share one.
inline constexpr IID kSiteViewDispatchId = {
    0x31F16133, 0x22FC, 0x11D0, {0xB8, 0x25, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};
// The command view answers under the one of the browse views' base.
inline constexpr IID kBrowseViewDispatchId = {
    0x60FD7523, 0x246F, 0x11D0, {0xB8, 0x25, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};
inline constexpr IID kCommandViewDispatchId = kBrowseViewDispatchId;
// The site's folder tree control itself, apart from the view that holds it.
inline constexpr IID kShellCtrlDispatchId = {
    0x31F16131, 0x22FC, 0x11D0, {0xB8, 0x25, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};

extern const RuntimeClass kBrowseViewClass;
extern const RuntimeClass kCommandViewClass;
extern const RuntimeClass kContentViewClass;
extern const RuntimeClass kServerViewClass;
extern const RuntimeClass kSiteViewClass;
extern const RuntimeClass kSiteContentViewClass;
// A control, made by the site view that holds it; it names no view factory.
extern const RuntimeClass kShellCtrlClass;
extern const WindowRuntimeClass<CShellCtrl> kShellCtrlWindowClass;
extern const WindowRuntimeClass<CSplitterWndEx> kSplitterWndExClass;
// The main frame's status bar, made by the frame; no view factory, no automation.
extern const RuntimeClass kFtpStatusBarClass;

}  // namespace ftp
