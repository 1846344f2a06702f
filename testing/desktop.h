// The test driver: works Windows programs from outside, as a person would. It serves native and Windows tests alike.
//
//   TEST(Editor, TakesTyping) {
//     Desktop desktop;
//     desktop.Start("editor.exe");
//     const Window editor = desktop.WaitForWindow({.className = "Editor"});
//     editor.Activate();
//     desktop.Type("hello\n");
//     WaitFor([&] { return editor.Item(kText).Text() == "hello\r\n"; });
//   }
#pragma once

#include <functional>

#include "testing/keys.h"
#include "testing/temp_folder.h"
#include "testing/wait.h"
#include "testing/window.h"

namespace testing {

// Waits for a condition. Throws, naming `what`, when patience ends, and with its text when a message box is in the way.
void WaitFor(const std::function<bool()>& condition, const std::string& what = "a condition",
             Duration patience = kPatience);

class Program {
 public:
  struct Usage {
    int64_t memoryBytes;
    Duration processorTime;
    int threads;
  };

  explicit Program(uint32_t id = 0) : id_(id) {}

  uint32_t Id() const { return id_; }
  // Empty while it runs.
  std::optional<int> ExitCode() const;
  int WaitForExit(Duration patience = kPatience) const;
  void Kill() const;
  Usage CurrentUsage() const;

 private:
  uint32_t id_;
};

// One test's use of the desktop. It begins with no program running and none of the suite's registry keys. At its end a
// message box still shown fails the test, and the programs are ended.
class Desktop {
 public:
  Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  ~Desktop();

  // `program` is a file of the suite or of the test programs, a host path, or one of Windows. It starts in Folder().
  Program Start(const std::string& program, const std::string& arguments = {}) const;
  const TempFolder& Folder() const { return folder_; }

  static std::vector<Window> FindAll(const WindowQuery& query = {}) { return Window{}.FindAll(query); }
  static Window WaitForWindow(const WindowQuery& query) { return Window{}.Child(query); }
  static Window WaitForDialog(const std::string& title) { return WaitForWindow({kDialogClass, title}); }
  static Window Focused();

  // Waits for a message box, presses its button and returns its text.
  static std::string AnswerMessageBox(int button = kIdOk);
  static std::optional<std::string> MessageBoxText();

  // Keys go to the focused window, with their scan codes. "\n" is Enter.
  static void Type(const std::string& text);
  // Presses the keys in order and lets go in reverse: Press({Key::Control, Key{'C'}}).
  static void Press(const std::vector<Key>& chord);
  static void Press(Key key) { Press(std::vector{key}); }
  static void KeyDown(Key key);
  static void KeyUp(Key key);

  // In screen coordinates.
  static void MoveMouse(Point to);
  static void ButtonDown(Button button = Button::Left);
  static void ButtonUp(Button button = Button::Left);
  static void Click(Point at, Button button = Button::Left);
  static void DoubleClick(Point at);
  static void Drag(Point from, Point to, Button button = Button::Left);
  static void TurnWheel(int notchesAway);

  static std::optional<std::string> Clipboard();
  static void SetClipboard(const std::string& text);

  // `key` starts with "HKCU\" or "HKLM\". A number reads as decimal text, and binary data as its bytes.
  static std::optional<std::string> ReadRegistry(const std::string& key, const std::string& name);
  static void WriteRegistry(const std::string& key, const std::string& name, const std::string& text);
  // `asBytes` stores the number as four bytes of no particular type.
  static void WriteRegistry(const std::string& key, const std::string& name, uint32_t number, bool asBytes = false);

  // All visible windows, where they stand.
  static Image Screenshot();

 private:
  TempFolder folder_;
};

}  // namespace testing
