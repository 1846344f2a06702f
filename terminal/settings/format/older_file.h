// Settings files of earlier generations of the program: a flat stream of tagged records. They are only ever read.
#pragma once

#include "terminal/settings/format/section_contents.h"
#include "terminal/settings/format/toolbar_records.h"

namespace terminal {

enum class OlderFileError { None, Empty, NotSettings, BadVersionRecord, NewerFormat, OtherProduct, Damaged };

struct OlderSetting {
  SettingId id;
  int number = 0;
  std::string text = {};
};

struct OlderButton {
  ButtonRecord record;
  ToolbarButton button = {};      // without its action
  std::string command = {};       // what the action is made from, as the record's kind says
  std::string argument = {};      // of a script
  base::ByteVector picture = {};  // in 16 colours; stands in when the button has no pictures
};

struct OlderToolbar {
  ToolbarDescription description;
  std::vector<OlderButton> buttons;
  bool afterTabStops = false;
};

struct OlderKeyRecord {
  int tag;
  base::ByteSpan data;
};

struct OlderFile {
  OlderFileError error = OlderFileError::None;
  int product = 0;
  int terminalState = 0;

  std::vector<OlderSetting> settings;  // only those that may be taken
  int settingRecords = 0;              // that brought any of them
  bool clearsRestrictions = false;     // a record of settings or of a disabled command came
  std::optional<std::vector<int>> tabStops;
  std::optional<WindowPlacement> placement;
  std::vector<OlderToolbar> toolbars;
  std::vector<int> disabledCommands;
  std::optional<std::string> connectionType;
  std::optional<std::string> connectionSettings;
  size_t settingsBeforeConnectionSettings = 0;  // how many settings came before the last connection settings text
  std::vector<OlderKeyRecord> keyRecords;
  bool hasKeyBindings = false;

  DocumentType Type() const;
};

// Moves the reader past a key-binding record whose tag has been read; false when the record is malformed.
using KeyRecordChecker = bool (*)(int tag, base::ByteReader& in);

// The result refers to `bytes`.
OlderFile ReadOlderFile(base::ByteSpan bytes, KeyRecordChecker checkKeyRecord);

// The built-in defaults with the file's own settings over them, converted where their meaning has changed.
void FillRecord(const OlderFile& file, SettingsRecord& record);

// The title that a file of the last older generation begins with; empty for any other file.
std::string OlderFileTitle(base::ByteSpan bytes);

}  // namespace terminal
