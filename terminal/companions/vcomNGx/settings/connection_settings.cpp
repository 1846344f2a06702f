/*
 * Describes the settings of a connection in two constant tables and keeps a checked record of
 * their values. The tables drive the rest: the constructor fills the slots from their defaults,
 * the setters take kind and limits from them, and the transport bits decide which settings count
 * for the current connection type. The type is itself a text setting, and the transport is worked
 * out from its name whenever it is needed, so the two cannot disagree.
 */
#include "terminal/companions/vcomNGx/settings/connection_settings.h"

#include <algorithm>

#include "base/text.h"

namespace terminal::vcom {
namespace {

// Must shift the same way as SettingInfo::AppliesTo, which reads the mask back. Telnet is 1, so
// its bit is 2; Lat gives 4 and Nsvt 8, which makes kNetwork 14.
constexpr unsigned Bit(Transport transport) { return 1u << static_cast<int>(transport); }

constexpr unsigned kTelnet = Bit(Transport::Telnet);
constexpr unsigned kLat = Bit(Transport::Lat);
constexpr unsigned kNsvt = Bit(Transport::Nsvt);
constexpr unsigned kSerial = Bit(Transport::Serial) | Bit(Transport::Modem);
constexpr unsigned kNetwork = kTelnet | kLat | kNsvt;
// Includes the bit of Transport::None, so these settings apply even before a type is chosen; the
// narrower masks leave that bit out.
constexpr unsigned kAll = ~0u;

constexpr int kLongestName = 80;
constexpr int kLongestPath = 259;
constexpr int kLongestArguments = 127;
constexpr int kHighestPort = 65535;
constexpr int kLongestPhoneNumber = 63;

// Gives no limits: the defaults of SettingInfo, 0 and 1, are the right ones for a Boolean.
constexpr SettingInfo Flag(Property property, std::string_view keyword, unsigned on, bool value) {
  return {property, keyword, SettingKind::Boolean, on, value};
}

constexpr SettingInfo Integer(Property property, std::string_view keyword, unsigned on, int value, int minimum,
                              int maximum) {
  return {property, keyword, SettingKind::Integer, on, value, minimum, maximum};
}

// The maximum is the last index into the names of the value class, so it has to grow with that
// list. Baud has 15 names and therefore 14 here, and its default of 8 is "9600".
constexpr SettingInfo Choice(Property property, std::string_view keyword, unsigned on, int value, int maximum,
                             ValueClass values) {
  return {property, keyword, SettingKind::Enumeration, on, value, 0, maximum, values};
}

// The number slot of a text stays 0, and the longest length travels in the field that holds the
// maximum of a number.
constexpr SettingInfo Words(Property property, std::string_view keyword, unsigned on, int longest,
                            std::string_view value = {}) {
  return {property, keyword, SettingKind::Text, on, 0, 0, longest, ValueClass::None, value};
}

constexpr SettingInfo Path(Property property, std::string_view keyword) {
  return {property, keyword, SettingKind::File, kAll, 0, 0, kLongestPath};
}

using enum Property;

constexpr SettingInfo kNamed[] = {
    Words(Name, "ConnectionName", kAll, kLongestName),
    Words(Host, "Host", kNetwork, kLongestPath),
    Words(Login, "UserName", kNetwork, kLongestName),
    Words(Password, "Password", kNetwork, 2 * kLongestPath),  // room for the scrambled form
    Integer(TelnetPort, "TelnetPort", kTelnet, 23, 1, kHighestPort),
    Words(TelnetTerminal, "TelnetTermType", kTelnet, 40, "vt220"),
    Flag(TelnetUseEmulatorTerminal, "TelnetUseEmulationTermType", kTelnet, true),
    Flag(TelnetSetWindowSize, "TelnetSetWindowSize", kTelnet, true),
    Flag(TelnetBinary, "TelnetBinary", kTelnet, false),
    Flag(TelnetBreak, "TelnetBreak", kTelnet, false),
    Flag(TelnetEcho, "TelnetLocalEcho", kTelnet, false),
    Flag(TelnetLineFeedAfterReturn, "TelnetLFAfterCR", kTelnet, false),
    Flag(TelnetNegotiation, "TelnetInitOptionNegotiation", kTelnet, false),
    Words(LatNode, "LATNode", kLat, 16),
    Words(LatDestinationPort, "LATDestinationPort", kLat, 16),
    Integer(NsvtPort, "NSVTPort", kNsvt, 1570, 1, kHighestPort),
    Integer(SessionNumber, "SessionNumber", kNetwork, 1, 1, 255),
    Flag(UseNetSettings, "UseNetSettings", kNetwork, false),
    Choice(Baud, "Baud", kSerial, 8, 14, ValueClass::Baud),
    Choice(Property::DataFormat, "Parity", kAll, 0, 7, ValueClass::Parity),
    Flag(CheckParity, "CheckParity", kSerial, false),
    Choice(Property::StopBits, "StopBits", kSerial, 0, 2, ValueClass::StopBits),
    Choice(ReceivePacing, "ReceivePacing", kSerial, 1, 2, ValueClass::Pacing),
    Choice(TransmitPacing, "TransmitPacing", kSerial, 0, 2, ValueClass::Pacing),
    Flag(CtsRequired, "CTSRequired", kSerial, false),
    Flag(DsrRequired, "DSRRequired", kSerial, false),
    Flag(EnhancedSerial, "EnhancedSerialDatacomm", kSerial, false),
    Integer(MaxXoffTime, "MaxXoffTime", kSerial, 0, 0, 255),
    Integer(XoffRepeat, "XoffRepeat", kSerial, 0, 0, 255),
    Flag(DisconnectOnExit, "DisconnectOnExit", kAll, true),
    Integer(CharacterDelay, "CharDelay", kAll, 0, 0, 255),
    Integer(LineDelay, "LineDelay", kAll, 0, 0, 255),
    Path(SettingsFile, "SettingsFile"),
    Path(ConnectScript, "ConnectScript"),
    Words(ConnectScriptArguments, "ConnectScriptArguments", kAll, kLongestArguments),
    Path(DisconnectScript, "DisconnectScript"),
    Words(DisconnectScriptArguments, "DisconnectScriptArguments", kAll, kLongestArguments),
    Words(ModemPhoneNumber, "ModemPhoneNumber", kSerial, kLongestPhoneNumber),
};

// These have no keyword and are kept out of the table that FindSetting searches, so a settings
// text can neither list nor change them. That includes the connection type.
constexpr SettingInfo kUnnamed[] = {
    Words(Type, "", kAll, 63, kNoConnectionType),
    Integer(HostTriggerCharacter, "", kAll, 0, 0, 255),
    Words(EmulatorTerminal, "", kAll, 40, "vt220"),
    Integer(Indicator, "", kAll, 0, 0, 3),
    Integer(ProgramKind, "", kAll, 0, 0, kProgramKind | kUnattended),
    Integer(ProgramLevel, "", kAll, 0, 0, kProgramLevel),
    Integer(DialogOptions, "", kAll, 0, 0, kNoDirectoryDialog),
    Integer(ProgramVersion, "", kAll, 0, 0, kProgramVersion),
};

}  // namespace

std::span<const SettingInfo> NamedSettings() { return kNamed; }

// Every Property must have a row in one of the two tables. The second search is dereferenced
// without a check, so a new Property without a row would read past the end of kUnnamed.
const SettingInfo& Describe(Property property) {
  const auto named = std::ranges::find(kNamed, property, &SettingInfo::property);
  if (named != std::end(kNamed)) return *named;
  return *std::ranges::find(kUnnamed, property, &SettingInfo::property);
}

const SettingInfo* FindSetting(std::string_view keyword) {
  for (const SettingInfo& setting : kNamed) {
    if (base::EqualsIgnoringCase(setting.keyword, keyword)) return &setting;
  }
  return nullptr;
}

// Property numbers have gaps, and the slots in those gaps simply keep 0 and an empty text. The
// array ends at ModemPhoneNumber, so a property with a higher number needs a larger array.
ConnectionSettings::ConnectionSettings() {
  for (const auto table : {NamedSettings(), std::span<const SettingInfo>{kUnnamed}}) {
    for (const SettingInfo& setting : table) {
      Slot(setting.property) = {setting.defaultValue, std::string{setting.defaultText}};
    }
  }
}

// Both halves of the slot can be compared whatever the kind, because each setter writes only the
// half that belongs to the kind and the other keeps its default.
bool ConnectionSettings::IsDefault(Property property) const {
  const SettingInfo& setting = Describe(property);
  return Number(property) == setting.defaultValue && Text(property) == setting.defaultText;
}

Error ConnectionSettings::SetNumber(Property property, int value) {
  const SettingInfo& setting = Describe(property);
  if (setting.IsText() || value < setting.minimum || value > setting.maximum) {
    return Error::InvalidValue;
  }
  Slot(property).number = value;
  return Error::None;
}

Error ConnectionSettings::SetText(Property property, std::string_view text) {
  const SettingInfo& setting = Describe(property);
  if (!setting.IsText() || std::ssize(text) > setting.maximum) return Error::InvalidValue;
  // Only a type that is not empty is looked up. An empty one is stored as it is, and TransportOf
  // then gives Transport::None for it.
  if (property != Type || text.empty()) {
    Slot(property).text = text;
    return Error::None;
  }
  const auto type = FindValue(ValueClass::ConnectionType, text);
  if (!type) return Error::UnknownType;
  // Stores the listed spelling, not the one given: "com12" becomes "COM12". SameSettings compares
  // types exactly and relies on this.
  Slot(Type).text = ValueName(ValueClass::ConnectionType, *type);
  return Error::None;
}

bool ConnectionSettings::IsSetUp() const {
  // The qualified name is needed because the member function Transport hides the enumeration
  // inside the class.
  const vcom::Transport transport = Transport();
  if (transport == Transport::None) return false;
  // A network type needs a host. Host does not apply to Modem or Serial, so for those the type
  // alone is enough.
  return !Describe(Host).AppliesTo(transport) || !Text(Host).empty();
}

std::string ConnectionSettings::Description() const {
  if (!Text(Name).empty()) return Text(Name);
  if (!IsSetUp()) return {};
  if (Describe(Host).AppliesTo(Transport())) return Text(Host) + " via " + Text(Type);
  return Text(Type) + " at " + ValueName(ValueClass::Baud, Number(Baud));
}

bool ConnectionSettings::SameSettings(const ConnectionSettings& other) const {
  // Settings that do not apply to this type are passed over, so a leftover Baud does not make two
  // TELNET records differ. The password does count for network types, although listings leave it
  // out.
  const auto same = [&](const SettingInfo& setting) {
    return !setting.AppliesTo(Transport()) || Slot(setting.property) == other.Slot(setting.property);
  };
  return Text(Type) == other.Text(Type) && std::ranges::all_of(kNamed, same);
}

}  // namespace terminal::vcom
