#include "hostsession/dialog/base/animation_player.h"

#include <commctrl.h>

#include "hostsession/companions/framework/q7rom.h"

namespace q7dlg {

namespace {

constexpr char kAnimationClass[] = "VIBMAVI32";

WNDPROC& SystemAnimation() {
  static WNDPROC procedure = nullptr;
  return procedure;
}

// The animation window fills its background with the window colour, and leaves the rest to the system's.
LRESULT CALLBACK AnimationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(window, &client);
    FillRect(HDC(wParam), &client, GetSysColorBrush(COLOR_WINDOW));
    return 1;
  }
  return SystemAnimation() ? CallWindowProcA(SystemAnimation(), window, message, wParam, lParam)
                           : DefWindowProcA(window, message, wParam, lParam);
}

// Registered when the first animation starts.
bool RegisterAnimationClass() {
  if (SystemAnimation()) return true;
  WNDCLASSA animation{};
  if (!GetClassInfoA(nullptr, ANIMATE_CLASSA, &animation)) return false;
  SystemAnimation() = animation.lpfnWndProc;
  animation.style |= CS_GLOBALCLASS;
  animation.lpfnWndProc = AnimationProcedure;
  animation.hInstance = GetModuleHandleA("q7dialog.dll");
  animation.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  animation.lpszClassName = kAnimationClass;
  return RegisterClassA(&animation) != 0;
}

}  // namespace

AnimationPlayer::AnimationPlayer(HWND control, SessionId session, UINT resource)
    : control_(control), session_(session) {
  const HMODULE module = q7::GetResourceModule(session);
  if (!module || !IsWindow(control)) return;
  if (!RegisterAnimationClass()) return;
  animation_ = CreateWindowExA(0, kAnimationClass, "", WS_CHILD | ACS_TRANSPARENT, 0, 0, 0, 0, control,
                               HMENU(INT_PTR(-1)), module, nullptr);
  if (!animation_) return;
  if (!SendMessageA(animation_, ACM_OPENA, WPARAM(module), LPARAM(MAKEINTRESOURCEA(resource)))) {
    DestroyWindow(animation_);
    animation_ = nullptr;
    return;
  }
  RECT client, clip;
  GetClientRect(control, &client);
  GetWindowRect(animation_, &clip);
  const int width = clip.right - clip.left;
  const int height = clip.bottom - clip.top;
  SetWindowPos(animation_, nullptr, (client.right - width) / 2, (client.bottom - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(animation_, SW_SHOW);
  valid_ = true;
}

void AnimationPlayer::Play() {
  if (animation_) SendMessageA(animation_, ACM_PLAY, WPARAM(-1), MAKELPARAM(0, 0xFFFF));
}

void AnimationPlayer::Stop() {
  if (animation_) SendMessageA(animation_, ACM_STOP, 0, 0);
}

void AnimationPlayer::Close() {
  if (!animation_) return;
  SendMessageA(animation_, ACM_OPENA, 0, 0);
  if (IsWindow(animation_)) DestroyWindow(animation_);
  animation_ = nullptr;
  valid_ = false;
}

void AnimationPlayer::Update() {
  if (animation_) RedrawWindow(animation_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace q7dlg
