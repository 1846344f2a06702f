// Writes the interface description of the session's automation object, from which the build compiles its type
// library. It runs on the build machine.
#include <cstdio>

#include "hostsession/shell/automation/members.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  const std::string text = hostsession::automation::InterfaceDescription();
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
