#include "ftp/framework/app/bars.h"

#include "base/win/module.h"
#include "base/win/window.h"

namespace ftp {
namespace {

constexpr int kPictureWidth = 16;
constexpr COLORREF kPictureBackground = RGB(192, 192, 192);

}  // namespace

ToolBar::~ToolBar() {
  if (images_) ImageList_Destroy(images_);
}

bool ToolBar::Create(HWND parent, int id) {
  window_ = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                            WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT | CCS_TOP | CCS_NODIVIDER, 0, 0, 0,
                            0, parent, win::FromParam<HMENU__>(id), win::ThisModule(), nullptr);
  if (window_) SendMessageA(window_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return window_ != nullptr;
}

bool ToolBar::Load(HMODULE module, int bitmapId, const std::vector<UINT>& buttons) {
  int pictures = 0;
  for (UINT command : buttons) pictures += command != kSeparator;
  // Through an image list with a mask, so that disabled buttons are drawn embossed.
  images_ = ImageList_LoadImageA(module, MAKEINTRESOURCEA(bitmapId), kPictureWidth, 0, kPictureBackground, IMAGE_BITMAP,
                                 LR_CREATEDIBSECTION);
  if (!images_ || ImageList_GetImageCount(images_) < pictures) return false;
  SendMessageA(window_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  std::vector<TBBUTTON> described;
  int picture = 0;
  for (UINT command : buttons) {
    TBBUTTON button{};
    button.idCommand = static_cast<int>(command);
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = command == kSeparator ? BTNS_SEP : BTNS_BUTTON;
    button.iBitmap = command == kSeparator ? 0 : picture++;
    described.push_back(button);
  }
  SendMessageA(window_, TB_ADDBUTTONSA, described.size(), reinterpret_cast<LPARAM>(described.data()));
  SendMessageA(window_, TB_AUTOSIZE, 0, 0);
  return true;
}

int ToolBar::CommandToIndex(UINT command) const {
  return static_cast<int>(SendMessageA(window_, TB_COMMANDTOINDEX, command, 0));
}

UINT ToolBar::CommandAt(int index) const {
  TBBUTTON button{};
  return SendMessageA(window_, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)) ? button.idCommand : 0;
}

int ToolBar::ButtonCount() const { return static_cast<int>(SendMessageA(window_, TB_BUTTONCOUNT, 0, 0)); }

void ToolBar::SetSeparator(int index, int width) const {
  TBBUTTONINFOA info{.cbSize = sizeof info, .dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_SIZE | TBIF_IMAGE};
  info.fsStyle = BTNS_SEP;
  info.cx = static_cast<WORD>(width);
  info.iImage = width;
  SendMessageA(window_, TB_SETBUTTONINFOA, index, reinterpret_cast<LPARAM>(&info));
}

RECT ToolBar::ItemRect(int index) const {
  RECT rect{};
  SendMessageA(window_, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

void ToolBar::SetButtonState(UINT command, bool enabled, bool checked) const {
  const auto state = static_cast<LRESULT>(SendMessageA(window_, TB_GETSTATE, command, 0));
  if (state < 0) return;
  LRESULT wanted = (state & ~(TBSTATE_ENABLED | TBSTATE_CHECKED)) | (enabled ? TBSTATE_ENABLED : 0) |
                   (checked ? TBSTATE_CHECKED : 0);
  if (wanted != state) SendMessageA(window_, TB_SETSTATE, command, MAKELPARAM(wanted, 0));
}

bool StatusBar::Create(HWND parent, int id) {
  window_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                            win::FromParam<HMENU__>(id), win::ThisModule(), nullptr);
  return window_ != nullptr;
}

void StatusBar::SetIndicators(const std::vector<UINT>& ids) {
  ids_ = ids;
  widths_.assign(ids.size(), 60);
  Layout();
}

int StatusBar::CommandToIndex(UINT id) const {
  for (size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] == id) return static_cast<int>(i);
  return -1;
}

void StatusBar::SetPaneWidth(int index, int width) {
  if (index < 0 || index >= static_cast<int>(widths_.size())) return;
  widths_[index] = width;
  Layout();
}

void StatusBar::Layout() const {
  if (!window_ || ids_.empty()) return;
  const int total = win::Width(win::ClientRect(window_)) - GetSystemMetrics(SM_CXVSCROLL);
  std::vector<int> edges(ids_.size());
  int right = total;
  for (size_t i = ids_.size(); i-- > 1;) {
    edges[i] = right;
    right -= widths_[i] + 4;
  }
  edges[0] = std::max(right, 0);
  if (!edges.empty()) edges.back() = -1;
  SendMessageA(window_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::SetPaneText(int index, const std::string& text) const {
  SendMessageA(window_, SB_SETTEXTA, index, reinterpret_cast<LPARAM>(text.c_str()));
}

void StatusBar::SetOwnerDrawn(int index) const { SendMessageA(window_, SB_SETTEXTA, index | SBT_OWNERDRAW, 0); }

RECT StatusBar::PaneRect(int index) const {
  RECT rect{};
  SendMessageA(window_, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

}  // namespace ftp
