// The numbered string variables of the command language.
#pragma once

#include <string>
#include <string_view>

namespace terminal::ycl {

int VariableCount();
size_t VariableLength();
// Empty for a variable that was never set.
const std::string& GetStringVariable(int number);
// Cuts the value to the allowed length, and ignores a number out of range.
void SetStringVariable(int number, std::string_view value);
// Follows the two limits after one has been lowered.
void TrimStringVariables();

}  // namespace terminal::ycl
