// Filling the library's sorted list and sorted tree: the cost of one item in a list of 10,000 against one in a list
// of 1,000, both measured in this run.
#include <windows.h>

#include <string>

#include "bench/ratio.h"
#include "hostsession/dialog/q7dialog.h"

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 10000;
constexpr DWORD kSortedTree = 0x4000;

HWND Make(const char* name, DWORD style) {
  return CreateWindowExA(0, name, "", WS_POPUP | style, 0, 0, 200, 400, nullptr, nullptr, nullptr, nullptr);
}

// Items a second while filling a new control with count items in shuffled order.
template <class Add>
double FillRate(const char* name, DWORD style, DWORD privateStyle, int count, Add add) {
  return bench::Rate(count, [&] {
    const HWND control = Make(name, style);
    if (privateStyle) vcSetStyle(control, vcGetStyle(control) | privateStyle);
    for (int i = 0; i < count; ++i) {
      const int key = int((unsigned(i) * 2654435761u) % unsigned(count));
      add(control, "Item " + std::to_string(key));
    }
    DestroyWindow(control);
  });
}

}  // namespace

int main() {
  const auto addToList = [](HWND list, const std::string& text) {
    SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text.c_str()));
  };
  bench::PrintRatio("session.list", FillRate("Q7listbox32", LBS_SORT, 0, kLarge, addToList),
                    FillRate("Q7listbox32", LBS_SORT, 0, kSmall, addToList));
  const auto addToTree = [](HWND tree, const std::string& text) {
    treeAddItem(tree, -3, 0, 0, FALSE, 0, -1, -1, ("^" + text).c_str(), 0);
  };
  bench::PrintRatio("session.tree", FillRate("Q7treeview32", 0, kSortedTree, kLarge, addToTree),
                    FillRate("Q7treeview32", 0, kSortedTree, kSmall, addToTree));
  return 0;
}
