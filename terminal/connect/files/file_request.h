// A file that is wanted, as the file dialogs are asked for it.
#pragma once

#include <string>

namespace terminal {

enum class FileSubtype { Text, Binary, OlderSettings, EventTrace, Program, Log = 6 };
enum class FileDisposition { Ask, Replace, Append, MustNotExist };

// An empty text leaves the dialog's own.
struct FileDialogTexts {
  std::string title;
  std::string button;
  std::string folder;
};

struct FileRequest {
  std::string name;
  FileSubtype subtype = FileSubtype::Binary;
  FileDisposition disposition = FileDisposition::Ask;  // a save dialog that has asked leaves the answer here
  std::string mask = "*.*";
  FileDialogTexts texts;
};

}  // namespace terminal
