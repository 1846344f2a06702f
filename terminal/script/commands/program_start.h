// Starting another program for a script: what kind of program a file holds, and the start itself, which waits for a
// console or DOS program unless asked not to.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "base/bytes.h"

namespace terminal::ycl {

enum class ProgramKind { Dos, Windows16, Windows32, Console32 };

// The kind of program that the first bytes of a file show, or nothing for a file that is no program. A file with the
// executable signature whose header does not hold together counts as a DOS program.
std::optional<ProgramKind> ClassifyProgramFile(base::ByteSpan file);

struct ProgramStart {
  std::string program;    // the full path
  std::string arguments;  // empty, or beginning with a blank
  int showState = SW_SHOW;
  DWORD startFlags = 0;  // STARTF_ flags beside the show state
  bool report = true;
  bool noWait = false;
};

// True when the process started; otherwise the system's error is stored, and told to the user when asked.
bool ShellStartProgram(const ProgramStart& start, DWORD& systemError);

}  // namespace terminal::ycl
