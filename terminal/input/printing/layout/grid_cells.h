// Which cells of a printed line keep to the column grid when the line is otherwise drawn at its font's own advances,
// as a Thai line is: long runs of blanks and runs of a repeated frame character, so that columns and frames still
// line up on paper.
#pragma once

#include <string_view>
#include <vector>

namespace terminal {

// One flag a character; none is set when `longestGap` is 0 or less (spaces are not compensated). A run of blanks
// counts when it is longer than `longestGap`, a run of one of "#*+-=_" when it has two or more characters.
std::vector<bool> GridCells(std::string_view line, int longestGap);

}  // namespace terminal
