#include "xserver/frontend/program/command_line_copy.h"

namespace xserver {
namespace {

std::optional<std::string>& Copy() {
  static std::optional<std::string> copy;
  return copy;
}

}  // namespace

void KeepCommandLineCopy(const std::string& commandLine) { Copy() = commandLine; }

const std::optional<std::string>& CommandLineCopy() { return Copy(); }

bool ReplaceInCommandLine(const std::string& oldText, const std::string& newText) {
  std::optional<std::string>& copy = Copy();
  if (!copy || oldText.empty()) return false;
  const size_t at = copy->find(oldText);
  if (at == std::string::npos) return false;
  copy->replace(at, oldText.size(), newText);
  return true;
}

}  // namespace xserver
