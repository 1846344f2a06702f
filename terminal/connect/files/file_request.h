// A file that is wanted, as the file dialogs are asked for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

enum class FileSubtype { Text, Binary, OlderSettings, EventTrace, Program, Log = 6 };
enum class FileDisposition { Ask, Replace, Append, MustNotExist };
// What the last dialog of a request did: nothing (cancelled), or chose a file to open or to save.
enum class FileMode { None, Open, Save };

// The kinds of file prompt, by the numbers that callers name them with.
enum class PromptKind {
  SettingsOpen = 0,
  SettingsSave = 1,
  EventTraceSave = 3,
  EventTraceOpen = 4,
  TextSave = 5,
  ScriptSave = 6,
  CommandFile = 7,
  CommandFileOpen = 8,  // also the script's file opened for output
  CommandFileWrite = 9,
  CommandFileSave = 10,
  CommandFileChannel = 15,
  OlderSettingsOpen = 18,
  ScreenSave = 19,
  PrintFiles = 21,
  RenameFrom = 23,
  RenameTo = 24,
  OlderSettingsSave = 25,
  Transmit = 27,
  TypeFile = 28,
  AnyOpen = 31,
  AnySave = 32,
  SessionLog = 33,
  Program = 35,
  Erase = 36,
  Listing = 37,
  OpenInput = 38,
};

// What a caller names before a file is opened, for the dialog that asks for its name should one be needed. The kind
// tells the dialog which filter, extension and behaviour to take; an empty text leaves the dialog's own.
struct FileDialogTexts {
  std::string title;
  std::string button;
  std::string folder;
  std::string extension;  // without the dot
  std::optional<PromptKind> kind;
};

struct FileRequest {
  std::string name;
  FileSubtype subtype = FileSubtype::Binary;
  FileDisposition disposition = FileDisposition::Ask;  // a save dialog that has asked leaves the answer here
  std::string mask = "*.*";
  FileDialogTexts texts;
  FileMode mode = FileMode::None;
  // Out: the default extension of the type chosen in the dialog, and the value that the dialog's kind prepares for
  // the channel.
  std::string defaultExtension;
  uint32_t preparedValue = 0;
};

}  // namespace terminal
