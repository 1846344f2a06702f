/*
 * Drives programs by sending each action or question as a packet of numbers, texts and a verb
 * through Execute, and reading the packet that comes back. Program holds nothing but an id, and
 * Desktop little more than its folder, so the state they report is asked for afresh on each call.
 * An answer without numbers or texts often stands for "not there" and becomes an empty optional.
 * Waiting is built on WaitFor, which also watches for message boxes that would block a test. A
 * Desktop resets the environment when it is made and again when it goes.
 */
#include "testing/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ranges>
#include <stdexcept>

#include "testing/agent/protocol.h"

namespace testing {
namespace {

using agent::Execute;
using agent::Verb;

struct MessageBoxWindow {
  Window box;
  std::string text;
};

std::optional<MessageBoxWindow> FindMessageBox() {
  // A message box is a dialog with just these two labels. The icon's id is Wine's own, or else that of Windows.
  constexpr int kWineIconId = 0x440;
  constexpr int kIconId = 20;
  constexpr int kTextId = 0xFFFF;
  for (const Window& box : Desktop::FindAll({kDialogClass})) {
    // Hidden labels are counted too, so a dialog with further labels out of sight is not taken for
    // a message box. The order matters as well: icon first, then text.
    const std::vector<Window> labels = box.FindAll({.className = "Static", .hiddenToo = true});
    if (labels.size() == 2 && (labels[0].Id() == kWineIconId || labels[0].Id() == kIconId) && labels[1].Id() == kTextId)
      return MessageBoxWindow{box, labels[1].Text()};
  }
  return std::nullopt;
}

// A box that nobody expected, with its caption, which often holds the code of the failure.
std::optional<std::string> UnexpectedBox() {
  const std::optional<MessageBoxWindow> found = FindMessageBox();
  if (!found) return std::nullopt;
  return found->text + " [" + found->box.Text() + "]";
}

std::string VisibleWindows() {
  std::string list;
  for (const Window& window : Desktop::FindAll()) list += "\n  " + window.ClassName() + " '" + window.Text() + "'";
  return list;
}

std::string Locate(const std::string& program) {
  // The suite's own build comes before a test program of the same name. A name found in neither
  // place is converted as given, which leaves room for host paths and programs of Windows.
  for (const std::string& path : {DistPath(program), TestBinaryPath(program)})
    if (FileIsThere(path)) return ToWindowsPath(path);
  return ToWindowsPath(program);
}

// Keeps a missing value apart from an empty one: no text gives nullopt, while a text of length
// zero comes back as an empty string.
std::optional<std::string> OptionalText(const agent::Packet& answer) {
  if (answer.texts.empty()) return std::nullopt;
  return answer.texts[0];
}

}  // namespace

void WaitFor(const std::function<bool()>& condition, const std::string& what, Duration patience) {
  // A box is in the way only once it has stood for a whole round: the test may be about to answer it.
  constexpr Duration kRound{3000};
  std::optional<std::string> earlierBox;
  // A patience of 10000 gives rounds of 3000, 3000, 3000 and 1000. With zero or less the condition
  // is never tried and the wait fails at once.
  for (Duration left = patience; left.count() > 0; left -= kRound) {
    if (Eventually(condition, std::min(left, kRound))) return;
    const auto box = UnexpectedBox();
    // A box fails the wait when two rounds in a row end with the same text and caption, or at
    // first sight in the last round, after which no other could confirm it. A different box starts
    // the count anew.
    if (box && (box == earlierBox || left <= kRound))
      throw std::runtime_error{"unexpected message box: " + *box + "\nwhile waiting for " + what};
    earlierBox = box;
  }
  throw std::runtime_error{"gave up waiting for " + what + "; the windows are:" + VisibleWindows()};
}

std::optional<int> Program::ExitCode() const {
  const agent::Packet answer = Execute({{id_}, {}, Verb::ExitCode});
  if (answer.numbers.empty()) return std::nullopt;
  // Codes above the range of int turn negative: 0xC0000005 reads as -1073741819.
  return static_cast<int>(answer.numbers[0]);
}

int Program::WaitForExit(Duration patience) const {
  WaitFor([&] { return ExitCode().has_value(); }, "the program to end", patience);
  // Asked a second time because the wait only learns that a code exists. An ended program stays
  // ended, so the optional is filled here.
  return *ExitCode();
}

void Program::Kill() const { Execute({{id_}, {}, Verb::Kill}); }

Program::Usage Program::CurrentUsage() const {
  const auto numbers = Execute({{id_}, {}, Verb::Usage}).numbers;
  // Relies on an answer of three numbers in the order of the fields of Usage.
  return {numbers[0], Duration{numbers[1]}, static_cast<int>(numbers[2])};
}

Desktop::Desktop() {
  if (!std::getenv("SUITE_TEMP")) throw std::runtime_error{"run this program through scripts/in-prefix"};
  // Also clears up after an earlier test that died before its destructor could run.
  Execute({.verb = Verb::Reset});
}

Desktop::~Desktop() {
  try {
    // Looked for before the reset, which ends the programs and would take the box with them.
    if (const auto text = UnexpectedBox()) ADD_FAILURE() << "unexpected message box: " << *text;
    Execute({.verb = Verb::Reset});
  } catch (const std::exception& error) {
    // An exception that left a destructor would end the whole test program, so it is reported as a
    // failure of this test instead.
    ADD_FAILURE() << error.what();
  }
}

Program Desktop::Start(const std::string& program, const std::string& arguments) const {
  // Quotes keep a path with blanks in one piece. The arguments are appended untouched, so a caller
  // must quote those that need it.
  const std::string commandLine = '"' + Locate(program) + '"' + (arguments.empty() ? "" : " " + arguments);
  const agent::Packet answer = Execute({{}, {commandLine, folder_.WindowsPath()}, Verb::Start});
  if (answer.numbers.empty())
    throw std::runtime_error{"cannot start " + commandLine + (answer.texts.empty() ? "" : ": " + answer.texts[0])};
  return Program{static_cast<uint32_t>(answer.numbers[0])};
}

Window Desktop::Focused() { return Window{Execute({.verb = Verb::Focused}).numbers[0]}; }

std::string Desktop::AnswerMessageBox(int button) {
  std::optional<MessageBoxWindow> found;
  // The condition stores what it finds, so the box that ended the wait is the one answered below.
  WaitFor([&] { return (found = FindMessageBox()).has_value(); }, "a message box");
  found->box.Command(button);
  // Without this wait, a following call could find the same box again while it is closing.
  WaitFor([&] { return !found->box.Exists(); }, "the message box to go");
  return found->text;
}

std::optional<std::string> Desktop::MessageBoxText() {
  if (const auto found = FindMessageBox()) return found->text;
  return std::nullopt;
}

void Desktop::Type(const std::string& text) { Execute({{}, {text}, Verb::Type}); }

void Desktop::Press(const std::vector<Key>& chord) {
  for (const Key key : chord) KeyDown(key);
  for (const Key key : chord | std::views::reverse) KeyUp(key);
}

// One verb serves both directions, and the second number tells down from up. Mouse buttons work
// the same way.
void Desktop::KeyDown(Key key) { Execute({{static_cast<int>(key), true}, {}, Verb::KeyEvent}); }
void Desktop::KeyUp(Key key) { Execute({{static_cast<int>(key), false}, {}, Verb::KeyEvent}); }

void Desktop::MoveMouse(Point to) { Execute({{to.x, to.y}, {}, Verb::MoveMouse}); }
void Desktop::ButtonDown(Button button) { Execute({{static_cast<int>(button), true}, {}, Verb::ButtonEvent}); }
void Desktop::ButtonUp(Button button) { Execute({{static_cast<int>(button), false}, {}, Verb::ButtonEvent}); }
void Desktop::TurnWheel(int notchesAway) { Execute({{notchesAway}, {}, Verb::Wheel}); }

void Desktop::Click(Point at, Button button) {
  // Button events carry no position, so the mouse has to be in place first.
  MoveMouse(at);
  ButtonDown(button);
  ButtonUp(button);
}

void Desktop::DoubleClick(Point at) {
  Click(at);
  // The second press follows without a move, so that it lands on the same spot and Windows can
  // pair it with the first click.
  ButtonDown();
  ButtonUp();
}

void Desktop::Drag(Point from, Point to, Button button) {
  MoveMouse(from);
  ButtonDown(button);
  // A stop halfway gives the program more than one movement with the button held. From (10, 10) to
  // (50, 31) it is at (30, 20), as halves are cut off.
  MoveMouse({(from.x + to.x) / 2, (from.y + to.y) / 2});
  MoveMouse(to);
  ButtonUp(button);
}

std::optional<std::string> Desktop::Clipboard() { return OptionalText(Execute({.verb = Verb::GetClipboard})); }
void Desktop::SetClipboard(const std::string& text) { Execute({{}, {text}, Verb::SetClipboard}); }

std::optional<std::string> Desktop::ReadRegistry(const std::string& key, const std::string& name) {
  return OptionalText(Execute({{}, {key, name}, Verb::ReadRegistry}));
}

void Desktop::WriteRegistry(const std::string& key, const std::string& name, const std::string& text) {
  // Both overloads use the same verb and differ in the packet: three texts here, two texts and two
  // numbers for a numeric value.
  Execute({{}, {key, name, text}, Verb::WriteRegistry});
}

void Desktop::WriteRegistry(const std::string& key, const std::string& name, uint32_t number, bool asBytes) {
  Execute({{number, asBytes}, {key, name}, Verb::WriteRegistry});
}

Image Desktop::Screenshot() {
  constexpr int kWidth = 1024;
  constexpr int kHeight = 768;
  constexpr Rgb kBackground = 0x3A6EA5;
  Image screen{kWidth, kHeight, std::vector<Rgb>(kWidth * kHeight, kBackground)};
  const std::vector<Window> windows = FindAll();
  // Pasted from the end of the list, so a window listed earlier covers those listed after it.
  // Where no window stands, the background colour remains.
  for (const Window& window : windows | std::views::reverse) {
    const Rect frame = window.Frame();
    screen.Paste(window.PixelsWithFrame(), {frame.x, frame.y});
  }
  return screen;
}

}  // namespace testing
