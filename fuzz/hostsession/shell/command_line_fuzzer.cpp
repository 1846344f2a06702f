// The shell's command line: both passes, the removal of switch values and command texts.
#include <string>

#include "hostsession/shell/app/switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  hostsession::shell::ParseSwitches(line);
  std::string rest = line;
  std::string value;
  // A switch that is found must shorten the line and yield a value; one that is not found must
  // leave the line exactly as it was.
  if (hostsession::shell::GetSwitchValue(rest, value, "/profile", " =", true)) {
    if (rest.size() >= line.size() || value.empty()) __builtin_trap();
  } else if (rest != line) {
    __builtin_trap();
  }
  for (const auto& word : hostsession::shell::SecondPassWords(line)) {
    // Splitting may drop characters but never add any.
    if (word.text.size() > line.size()) __builtin_trap();
  }
  size_t consumed = 0;
  hostsession::shell::CommandText(line, consumed);
  // The count must stay within the line, so that a caller can skip that many characters.
  if (consumed > line.size()) __builtin_trap();
  return 0;
}
