// One change of a setting, as its handler sees it. A handler keeps related settings consistent in whichever record was
// changed, and touches the running session only when that is the current one.
#pragma once

#include "terminal/common/settings/settings.h"

namespace terminal {

struct SettingChange {
  SettingId id;
  int value;  // of a text, its length
  int oldValue;
  SettingsRecord& record;
  StoreFlags flags;

  bool IsOn() const { return value != 0; }
  bool InSession() const { return IsCurrent(record); }

  // A consequence goes into the same record, in the same way.
  void Store(SettingId other, SettingValue number) const { PutSettingValue(other, number, record, flags); }
  void StoreText(SettingId other, std::string_view text) const { PutSettingText(other, text, record, flags); }
  // Without the other setting's handler, which would lead back here.
  void StoreAlone(SettingId other, SettingValue number) const {
    PutSettingValue(other, number, record, flags | StoreFlag::Internal);
  }
  void StoreDefault(SettingId other) const { Store(other, GetSettingDefault(other)); }
  // The handlers of the terminal's modes and printer modes work only for the one class of terminal that this program
  // emulates; a record of another class keeps what it was given.
  bool InDecClass() const { return record.Number(SettingId::TerminalClass) == 0; }
};

// The handlers of each subject pass over the settings that are not theirs.
void ApplyTerminalChange(const SettingChange& change);
void ApplyCharsetChange(const SettingChange& change);
void ApplyPermissionChange(const SettingChange& change);
void ApplyPrinterChange(const SettingChange& change);
void ApplyTransferChange(const SettingChange& change);
void ApplyWindowChange(const SettingChange& change);

// Works out whether the terminal is limited to seven bits, and whether its national set is in use.
void UpdateSevenBit(const SettingChange& change);
void MatchFontToHostCharset(SettingsRecord& record);

}  // namespace terminal
