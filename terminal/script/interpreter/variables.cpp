/*
 * Keeps the numbered strings in one list that grows to the highest number set, with both limits
 * read from the settings at each call.
 */
#include "terminal/script/interpreter/variables.h"

#include <vector>

#include "terminal/common/settings/settings.h"
#include "terminal/script/script_up.h"

namespace terminal::ycl {
namespace {

std::vector<std::string>& Variables() {
  static std::vector<std::string> variables;
  return variables;
}

}  // namespace

int VariableCount() { return GetSetting(SettingId::VariableCount); }
size_t VariableLength() { return static_cast<size_t>(GetSetting(SettingId::VariableLength)); }

const std::string& GetStringVariable(int number) {
  // Static, because a reference to it is returned and must outlive the call.
  static const std::string empty;
  const auto& variables = Variables();
  return number >= 0 && static_cast<size_t>(number) < variables.size() ? variables[number] : empty;
}

void SetStringVariable(int number, std::string_view value) {
  if (number < 0 || number >= VariableCount()) return;
  auto& variables = Variables();
  // Setting V5 first makes six entries. Growing may move the strings and end references that
  // GetStringVariable gave out.
  if (variables.size() <= static_cast<size_t>(number)) variables.resize(number + 1);
  variables[number].assign(value.substr(0, VariableLength()));
  // Hot links of the DDE server follow the variable.
  ScriptUp().VariableChanged(number);
}

void TrimStringVariables() {
  auto& variables = Variables();
  if (variables.size() > static_cast<size_t>(VariableCount())) variables.resize(VariableCount());
  for (std::string& value : variables) {
    if (value.size() > VariableLength()) value.resize(VariableLength());
  }
}

}  // namespace terminal::ycl
