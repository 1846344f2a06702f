// A terminal program of the suite, with which a session can be started.
#pragma once

#include <string>

namespace terminal {

struct SuiteProgram {
  static constexpr int kKestaId = 3;

  int id = 0;
  std::string name;
  std::string path;
  std::string extension;  // of its settings documents, with the dot
};

}  // namespace terminal
