// The form of the tests that send bytes and look at the page.
#pragma once

#include <gtest/gtest.h>

#include "terminal/engine/screen/display_memory_check.h"
#include "terminal/engine/tests/test_terminal.h"

namespace terminal {

struct ScreenCase {
  const char* name;
  std::string input;
  std::string page;
};

// Each input is sent whole, and then to another terminal byte by byte.
inline void ExpectScreens(TerminalType type, std::initializer_list<ScreenCase> cases) {
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestTerminal whole{type};
    whole.Send(c.input);
    EXPECT_EQ(whole.Page(), c.page);
    EXPECT_EQ(CheckDisplayMemory(whole->screen, true), std::nullopt);
    const std::vector<Cell> cells = whole.PageCells();

    TestTerminal single{type};
    for (const char byte : c.input) single.Send({&byte, 1});
    EXPECT_TRUE(single.PageCells() == cells);
  }
}

inline std::string Blanks(size_t count) { return std::string(count, ' '); }
inline std::string EmptyRows(size_t count) { return std::string(count, '|'); }

}  // namespace terminal
