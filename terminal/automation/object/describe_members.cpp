// Writes what the member table describes for those outside the program, at build time:
//   describe_members resource FILE     the method table resource
//   describe_members reference FILE    the reference page
#include <cstdio>
#include <cstring>
#include <fstream>

#include "terminal/automation/object/member_description.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: describe_members resource|reference FILE\n", stderr);
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  if (std::strcmp(argv[1], "resource") == 0) {
    const auto bytes = terminal::automation::MethodTableResource();
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  } else {
    out << terminal::automation::ReferencePage();
  }
  return out ? 0 : 1;
}
