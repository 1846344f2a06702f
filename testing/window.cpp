/*
 * Works a window from another process by sending packets to the agent through Execute: a verb,
 * numbers that begin with the window's handle, and texts. A Window keeps nothing but that handle,
 * so each question is asked anew and two answers may come from different moments. An answer
 * without numbers to Describe is taken to mean that the window is gone. Actions that depend on the
 * program's progress repeat their request inside WaitFor until it succeeds.
 */
#include "testing/window.h"

#include <cstring>
#include <stdexcept>

#include "base/text.h"
#include "testing/agent/protocol.h"
#include "testing/desktop.h"

namespace testing {
namespace {

using agent::Execute;
using agent::Verb;

constexpr uint32_t kStyleDisabled = 0x08000000;
constexpr uint32_t kStyleMinimized = 0x20000000;
constexpr unsigned kButtonGetCheck = 0x00F0;
constexpr unsigned kButtonClick = 0x00F5;
// Drops the top byte of each 32-bit pixel, so that only the colour counts when pixels are
// compared.
constexpr Rgb kColourBits = 0xFFFFFF;

// The answer's numbers are width and height; its first text holds the pixels as raw 32-bit values,
// read to the end.
Image ReadPixels(int64_t window, bool withFrame) {
  const agent::Packet answer = Execute({{window, withFrame}, {}, Verb::Pixels});
  if (answer.texts.empty()) throw std::runtime_error{"cannot read the window's pixels"};
  Image image{static_cast<int>(answer.numbers[0]), static_cast<int>(answer.numbers[1])};
  base::ByteReader in{base::AsBytes(answer.texts[0])};
  while (!in.AtEnd()) image.pixels.push_back(in.U32() & kColourBits);
  return image;
}

}  // namespace

int64_t Window::Described(int field) const {
  const agent::Packet answer = Execute({{handle_}, {}, Verb::Describe});
  return answer.numbers.empty() ? 0 : answer.numbers[field];
}

// Takes all four values from a single answer, so a window that moves meanwhile cannot give a mixed
// rectangle.
Rect Window::DescribedRect(int firstField) const {
  const agent::Packet answer = Execute({{handle_}, {}, Verb::Describe});
  if (answer.numbers.empty()) return {};
  const auto field = [&](int i) { return static_cast<int>(answer.numbers[firstField + i]); };
  return {field(0), field(1), field(2), field(3)};
}

// Described gives 0 for a window that is gone, and no window belongs to process 0.
bool Window::Exists() const { return ProcessId() != 0; }
bool Window::Visible() const { return Described(agent::kVisible); }
bool Window::Enabled() const { return !(Style() & kStyleDisabled); }
bool Window::Minimized() const { return Style() & kStyleMinimized; }
// Only the answer 1 counts as checked; the third state of a three-state box, 2, does not.
bool Window::Checked() const { return Send(kButtonGetCheck) == 1; }
int Window::Id() const { return Described(agent::kId); }
uint32_t Window::Style() const { return Described(agent::kStyle); }
uint32_t Window::ProcessId() const { return Described(agent::kProcess); }
Window Window::Parent() const { return Window{Described(agent::kParent)}; }
Rect Window::Frame() const { return DescribedRect(agent::kFrame); }
Rect Window::ClientArea() const { return DescribedRect(agent::kClient); }
std::string Window::Text() const { return Execute({{handle_}, {}, Verb::Text}).texts[0]; }

std::string Window::ClassName() const {
  const agent::Packet answer = Execute({{handle_}, {}, Verb::Describe});
  return answer.texts.empty() ? "" : answer.texts[0];
}

// With the client area at (100, 50), the point (14, 8) becomes (114, 58).
Point Window::ToScreen(Point inClientArea) const {
  const Rect area = ClientArea();
  return {area.x + inClientArea.x, area.y + inClientArea.y};
}

// The text is compared last because it takes a second request. Class names match whole and in
// either case, texts match in part and by exact case: a button "&Save as" is found by "Save".
bool Window::Matches(const WindowQuery& query) const {
  const agent::Packet described = Execute({{handle_}, {}, Verb::Describe});
  return !described.numbers.empty() && (query.hiddenToo || described.numbers[agent::kVisible]) &&
         (!query.id || described.numbers[agent::kId] == *query.id) &&
         (query.className.empty() || base::EqualsIgnoringCase(described.texts[0], query.className)) &&
         (query.text.empty() || base::ReplaceAll(Text(), "&", "").find(query.text) != std::string::npos);
}

std::vector<Window> Window::FindAll(const WindowQuery& query) const {
  std::vector<Window> found;
  // A window that closes after it was listed fails Matches and simply drops out.
  for (const int64_t handle : Execute({{handle_}, {}, Verb::ListWindows}).numbers)
    if (Window{handle}.Matches(query)) found.emplace_back(handle);
  return found;
}

// The condition fills found as it tests it, so the windows returned are those of the last,
// successful search. If several match, the first listed wins.
Window Window::Child(const WindowQuery& query) const {
  std::vector<Window> found;
  WaitFor([&] { return !(found = FindAll(query)).empty(); },
          base::Format("a window of class '%s', text '%s', id %d", query.className.c_str(), query.text.c_str(),
                       query.id.value_or(0)));
  return found.front();
}

std::vector<std::string> Window::Items() const { return Execute({{handle_}, {}, Verb::Items}).texts; }

Point Window::ItemPlace(const std::string& item) const {
  agent::Packet answer;
  WaitFor(
      [&] {
        // Two numbers mean that the place is known; any other count leads to another try.
        return (answer = Execute({{handle_}, {item}, Verb::ItemPlace})).numbers.size() == 2;
      },
      "the place of the item '" + item + "'");
  return {static_cast<int>(answer.numbers[0]), static_cast<int>(answer.numbers[1])};
}

void Window::Select(const std::string& item) const {
  WaitFor(
      [&] {
        return Execute({{handle_}, {item}, Verb::Select}).numbers == std::vector<int64_t>{true};
      },
      "the item '" + item + "'");
}

// Goes to Execute directly because the text must travel in the packet, which Send has no parameter
// for.
void Window::SetText(const std::string& text) const { Execute({{handle_, kWmSetText, 0, 0}, {text}, Verb::Send}); }

void Window::Click() const {
  WaitFor([&] { return Enabled(); }, "the button '" + Text() + "' to be enabled");
  // Posted rather than sent: a click that opens a modal dialog would otherwise hold up the caller
  // until that dialog closed.
  Post(kButtonClick);
}

void Window::SetChecked(bool on) const {
  // A click toggles the box, so it is made only when the state differs. As it is posted, the new
  // state has to be waited for.
  if (Checked() != on) Click();
  WaitFor([&] { return Checked() == on; }, "the box '" + Text() + "' to change");
}

std::vector<MenuItem> Window::Menu() const {
  const agent::Packet answer = Execute({{handle_}, {}, Verb::MenuItems});
  std::vector<MenuItem> items;
  auto number = answer.numbers.begin();
  // Texts and numbers run side by side, three numbers to each path: command, enabled, checked. The
  // braces guarantee evaluation from left to right, which the repeated increments rely on; the
  // second path thus starts at number 3.
  for (const std::string& path : answer.texts)
    items.push_back({path, static_cast<int>(*number++), *number++ != 0, *number++ != 0});
  return items;
}

void Window::Choose(const std::string& path) const {
  // The menu is read again at each try, since an item may be added or enabled later. Where a path
  // occurs twice, the first enabled item is taken.
  const auto chooseIfEnabled = [&] {
    for (const MenuItem& item : Menu()) {
      if (item.path != path || !item.enabled) continue;
      Command(item.command);
      return true;
    }
    return false;
  };
  WaitFor(chooseIfEnabled, "an enabled menu item '" + path + "'");
}

int64_t Window::Send(unsigned message, int64_t wParam, int64_t lParam) const {
  const agent::Packet answer = Execute({{handle_, message, wParam, lParam}, {}, Verb::Send});
  // An answer of 0 is a valid result; only a missing one throws.
  if (answer.numbers.empty()) throw std::runtime_error{"no answer to window message " + std::to_string(message)};
  return answer.numbers[0];
}

void Window::Post(unsigned message, int64_t wParam, int64_t lParam) const {
  Execute({{handle_, message, wParam, lParam}, {}, Verb::Post});
}

void Window::Activate() const {
  // The focus is usually in a control inside the window, so the search climbs from there through
  // the parents. It ends at this window or at handle 0, and in the latter case activation is
  // requested again.
  const auto holdsFocus = [&] {
    Execute({{handle_}, {}, Verb::Activate});
    Window focused = Desktop::Focused();
    while (focused.handle_ != 0 && focused != *this) focused = focused.Parent();
    return focused == *this;
  };
  WaitFor(holdsFocus, "the window '" + Text() + "' to get the focus");
}

void Window::Move(const Rect& frame) const {
  Execute({{handle_, frame.x, frame.y, frame.width, frame.height}, {}, Verb::Move});
}

void Window::WaitUntilGone() const {
  WaitFor([&] { return !Exists(); }, "the window '" + Text() + "' to go");
}

Image Window::Pixels() const { return ReadPixels(handle_, false); }
Image Window::PixelsWithFrame() const { return ReadPixels(handle_, true); }

}  // namespace testing
