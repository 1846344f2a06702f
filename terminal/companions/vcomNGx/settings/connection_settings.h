// The settings of a connection: what each one is, and a record of their values.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "terminal/companions/vcomNGx/settings/connection_error.h"
#include "terminal/companions/vcomNGx/settings/value_names.h"

namespace terminal::vcom {

enum class Property {
  Baud = 0,
  CharacterDelay = 2,  // milliseconds between blocks of transmitted characters
  CheckParity = 3,
  Login = 5,
  ProgramKind = 6,  // what the program told of itself: kProgramKind, with kUnattended while scripts answer for it
  CtsRequired = 7,
  DisconnectOnExit = 8,
  DsrRequired = 9,
  EnhancedSerial = 10,
  ProgramLevel = 11,  // kProgramLevel
  Host = 13,
  HostTriggerCharacter = 14,
  LatDestinationPort = 15,
  LatNode = 16,
  LineDelay = 17,  // tenths of a second after each transmitted line
  Name = 22,
  NsvtPort = 23,
  DataFormat = 24,
  Password = 25,
  Type = 26,
  ReceivePacing = 27,
  DialogOptions = 28,   // kNoDirectoryDialog
  ProgramVersion = 29,  // kProgramVersion
  ConnectScript = 30,
  SessionNumber = 31,
  SettingsFile = 32,
  StopBits = 33,
  TelnetBinary = 34,
  TelnetBreak = 35,  // on: Break sends the break command; off: it interrupts the host's process
  TelnetNegotiation = 36,
  TelnetLineFeedAfterReturn = 37,
  TelnetPort = 38,
  TelnetTerminal = 39,
  EmulatorTerminal = 40,  // the host's name for the emulated terminal, kept up by the session
  Indicator = 42,
  TransmitPacing = 43,
  UseNetSettings = 44,
  XoffRepeat = 45,
  MaxXoffTime = 46,  // seconds
  DisconnectScript = 50,
  ConnectScriptArguments = 51,
  DisconnectScriptArguments = 52,
  TelnetEcho = 54,
  TelnetUseEmulatorTerminal = 55,
  TelnetSetWindowSize = 56,
  ModemPhoneNumber = 57,  // the number that a modem on the line dials
};

// The values that the terminal gives the fixed options of its connection.
inline constexpr int kProgramKind = 2;
inline constexpr int kUnattended = 0x8000;
inline constexpr int kProgramLevel = 191;
inline constexpr int kNoDirectoryDialog = 2;
inline constexpr int kProgramVersion = 1536;

enum class SettingKind { Integer, Text, Boolean, Enumeration, File };

struct SettingInfo {
  Property property;
  std::string_view keyword;  // its name in the settings text; empty when it never appears there
  SettingKind kind;
  unsigned transports;  // one bit for each Transport to which it applies
  int defaultValue = 0;
  int minimum = 0;
  int maximum = 1;  // of a text: its longest length
  ValueClass values = ValueClass::None;
  std::string_view defaultText = {};

  bool IsText() const { return kind == SettingKind::Text || kind == SettingKind::File; }
  bool AppliesTo(Transport transport) const { return (transports >> static_cast<int>(transport) & 1) != 0; }
};

// The settings that have a keyword, in listing order.
std::span<const SettingInfo> NamedSettings();
const SettingInfo& Describe(Property property);
// Ignores case; null when there is none.
const SettingInfo* FindSetting(std::string_view keyword);

class ConnectionSettings {
 public:
  // Everything at its default, with the type "NONE".
  ConnectionSettings();

  int Number(Property property) const { return Slot(property).number; }
  bool IsOn(Property property) const { return Number(property) != 0; }
  const std::string& Text(Property property) const { return Slot(property).text; }
  bool IsDefault(Property property) const;

  // A value outside the setting's limits, or a type that is not known, changes nothing.
  Error SetNumber(Property property, int value);
  Error SetText(Property property, std::string_view text);

  vcom::Transport Transport() const { return TransportOf(Text(Property::Type)); }
  // Whether there is enough here to try to connect.
  bool IsSetUp() const;
  // Such as "hostname via TELNET" or "COM1 at 9600".
  std::string Description() const;

  // Compares what a settings text would hold, and the type.
  bool SameSettings(const ConnectionSettings& other) const;

 private:
  struct Value {
    int number = 0;
    std::string text;
    bool operator==(const Value&) const = default;
  };

  const Value& Slot(Property property) const { return values_[static_cast<int>(property)]; }
  Value& Slot(Property property) { return values_[static_cast<int>(property)]; }

  std::array<Value, static_cast<int>(Property::ModemPhoneNumber) + 1> values_;
};

}  // namespace terminal::vcom
