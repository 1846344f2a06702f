// A window or control of a program under test, worked from outside. What cannot be done throws, which fails the test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testing/image.h"

namespace testing {

// The Windows numbers that native tests, which have no Windows header, need most.
enum WindowsNumber {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
  kIdWizardBack = 0x3023,
  kIdWizardNext = 0x3024,
  kIdWizardFinish = 0x3025,
  kIdApply = 0x3021,
  kWmNull = 0x0000,
  kWmSetText = 0x000C,
  kWmClose = 0x0010,
  kWmChar = 0x0102,
  kWmCommand = 0x0111,
  kWmSysCommand = 0x0112,
  kWmUser = 0x0400,
  kScMinimize = 0xF020,
  kScMaximize = 0xF030,
  kScClose = 0xF060,
  kScRestore = 0xF120,
};
inline constexpr char kDialogClass[] = "#32770";

// Which windows are meant. An empty field matches any.
struct WindowQuery {
  std::string className;
  std::string text;  // A part of the title or text; "&" in the window's own is ignored.
  std::optional<int> id;
  bool hiddenToo = false;
};

struct MenuItem {
  std::string path;  // "File/Save As...", without "&" and accelerators.
  int command;
  bool enabled;
  bool checked;
};

class Window {
 public:
  explicit Window(int64_t handle = 0) : handle_(handle) {}

  int64_t Handle() const { return handle_; }
  bool operator==(const Window&) const = default;

  bool Exists() const;
  bool Visible() const;
  bool Enabled() const;
  bool Minimized() const;
  bool Checked() const;
  int Id() const;
  uint32_t Style() const;
  uint32_t ProcessId() const;
  Window Parent() const;
  std::string ClassName() const;
  std::string Text() const;
  // In screen coordinates.
  Rect Frame() const;
  Rect ClientArea() const;
  Point ToScreen(Point inClientArea) const;

  // Descendants at any depth; for the window 0, the top-level windows from front to back.
  std::vector<Window> FindAll(const WindowQuery& query = {}) const;
  // These wait for the descendant to be shown.
  Window Child(const WindowQuery& query) const;
  Window Item(int id) const { return Child({.id = id}); }

  // The items of a list box, combo box, tab control, status bar, list view ("cell\tcell") or tree ("parent/child").
  std::vector<std::string> Items() const;
  // Selects such an item, in a list view by its first cell, and tells the control's parent.
  void Select(const std::string& item) const;
  // Where a list view shows such an item, on the screen.
  Point ItemPlace(const std::string& item) const;
  void SetText(const std::string& text) const;
  // Presses a button, without waiting for what follows.
  void Click() const;
  void SetChecked(bool on) const;

  // The menu bar's items, then its pop-up entries (a path ending in "/", command -1); for a window
  // without a bar, those of its system menu.
  std::vector<MenuItem> Menu() const;
  // Chooses an enabled item by its path, without waiting for what follows.
  void Choose(const std::string& path) const;
  void Command(int id) const { Post(kWmCommand, id); }

  int64_t Send(unsigned message, int64_t wParam = 0, int64_t lParam = 0) const;
  void Post(unsigned message, int64_t wParam = 0, int64_t lParam = 0) const;
  // Returns once keys go to this top-level window.
  void Activate() const;
  void Move(const Rect& frame) const;
  void Close() const { Post(kWmClose); }
  void WaitUntilGone() const;

  Image Pixels() const;
  Image PixelsWithFrame() const;

 private:
  int64_t Described(int field) const;
  Rect DescribedRect(int firstField) const;
  bool Matches(const WindowQuery& query) const;

  int64_t handle_;
};

}  // namespace testing
