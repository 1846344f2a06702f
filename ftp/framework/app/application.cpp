#include "ftp/framework/app/application.h"

#include <utility>

#include "base/text.h"
#include "base/win/registry.h"
#include "ftp/framework/app/frame.h"

namespace ftp {
namespace {

Application* current = nullptr;

}  // namespace

Application::Application() { current = this; }

Application::~Application() { current = nullptr; }

Application* Application::Current() { return current; }

void Application::SetRegistryKey(const std::string& key, const std::string& applicationName) {
  profileKey_ = "Software\\" + key + applicationName;
}

int Application::GetProfileInt(const std::string& section, const std::string& name, int fallback) const {
  const auto key = win::RegistryKey::Open(HKEY_CURRENT_USER, profileKey_ + "\\" + section);
  const auto number = key.ReadNumber(name);
  return number ? static_cast<int>(*number) : fallback;
}

std::string Application::GetProfileString(const std::string& section, const std::string& name,
                                          const std::string& fallback) const {
  const auto key = win::RegistryKey::Open(HKEY_CURRENT_USER, profileKey_ + "\\" + section);
  return key.ReadText(name).value_or(fallback);
}

bool Application::WriteProfileInt(const std::string& section, const std::string& name, int value) const {
  return win::RegistryKey::Create(HKEY_CURRENT_USER, profileKey_ + "\\" + section)
      .WriteNumber(name, static_cast<DWORD>(value));
}

namespace {
constexpr char kRecentFiles[] = "Recent File List";
std::string RecentName(size_t index) { return "File" + std::to_string(index + 1); }
}  // namespace

void Application::LoadStandardProfileSettings(size_t recentFiles) {
  recentLimit_ = recentFiles;
  recentFiles_.clear();
  for (size_t i = 0; i < recentLimit_; ++i)
    if (std::string path = GetProfileString(kRecentFiles, RecentName(i)); !path.empty())
      recentFiles_.push_back(std::move(path));
}

void Application::AddRecentFile(const std::string& path) {
  if (recentLimit_ == 0 || path.empty()) return;
  std::erase_if(recentFiles_, [&](const std::string& earlier) { return base::EqualsIgnoringCase(earlier, path); });
  recentFiles_.insert(recentFiles_.begin(), path);
  if (recentFiles_.size() > recentLimit_) recentFiles_.resize(recentLimit_);
  for (size_t i = 0; i < recentFiles_.size(); ++i) WriteProfileString(kRecentFiles, RecentName(i), recentFiles_[i]);
}

bool Application::WriteProfileString(const std::string& section, const std::string& name,
                                     const std::string& value) const {
  return win::RegistryKey::Create(HKEY_CURRENT_USER, profileKey_ + "\\" + section).WriteText(name, value);
}

bool Application::PreTranslateMessage(MSG& message) {
  if (!accelerators_ || !mainWindow_) return false;
  if (message.hwnd != mainWindow_ && !IsChild(mainWindow_, message.hwnd)) return false;
  return TranslateAcceleratorA(mainWindow_, accelerators_, &message) != 0;
}

bool Application::OnIdle(int count) {
  if (count == 0 && mainWindow_)
    if (auto* frame = FrameWindow::FromHandle(mainWindow_)) frame->UpdateBars();
  return false;
}

bool Application::PumpWaitingMessages() {
  for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

int Application::Run() {
  int idleCount = 0;
  for (;;) {
    MSG message;
    while (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE))
      if (!OnIdle(idleCount++)) break;
    if (GetMessageA(&message, nullptr, 0, 0) <= 0) return static_cast<int>(message.wParam);
    idleCount = 0;
    if (PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace ftp
