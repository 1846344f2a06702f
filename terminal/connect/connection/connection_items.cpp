#include "terminal/connect/connection/connection_items.h"

#include "terminal/common/app_state.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/global_store.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/session_connection.h"

namespace terminal {
namespace {

using Id = SettingId;
using vcom::Error;
using vcom::Property;

constexpr std::pair<SettingId, Property> kProperties[] = {
    {Id::ConnectionIndicator, Property::Indicator},
    {Id::Baud, Property::Baud},
    {Id::CharacterDelay, Property::CharacterDelay},
    {Id::CheckParity, Property::CheckParity},
    {Id::ConnectionName, Property::Name},
    {Id::ConnectionLogin, Property::Login},
    {Id::ConnectionPassword, Property::Password},
    {Id::ConnectionNode, Property::Host},
    {Id::ConnectionPort, Property::Type},
    {Id::DataBitsParity, Property::DataFormat},
    {Id::DisconnectOnExit, Property::DisconnectOnExit},
    {Id::HostTriggerCharacter, Property::HostTriggerCharacter},
    {Id::LineDelay, Property::LineDelay},
    {Id::ReceivePacing, Property::ReceivePacing},
    {Id::SessionNumber, Property::SessionNumber},
    {Id::StopBits, Property::StopBits},
    {Id::MaxXoffTime, Property::MaxXoffTime},
    {Id::XoffRepeat, Property::XoffRepeat},
    {Id::TransmitPacing, Property::TransmitPacing},
    {Id::CtsRequired, Property::CtsRequired},
    {Id::DsrRequired, Property::DsrRequired},
    {Id::TelnetPort, Property::TelnetPort},
    {Id::LatDestinationPort, Property::LatDestinationPort},
    {Id::LatNode, Property::LatNode},
    {Id::UseNetSettings, Property::UseNetSettings},
    {Id::EnhancedSerial, Property::EnhancedSerial},
    {Id::TelnetTerminal, Property::TelnetTerminal},
    {Id::TelnetBinary, Property::TelnetBinary},
    {Id::TelnetBreak, Property::TelnetBreak},
    {Id::TelnetLfAfterCr, Property::TelnetLineFeedAfterReturn},
    {Id::TelnetNegotiation, Property::TelnetNegotiation},
    {Id::NsvtPort, Property::NsvtPort},
    {Id::TerminalType, Property::EmulatorTerminal},
    {Id::TelnetEcho, Property::TelnetEcho},
    {Id::TelnetWindowSize, Property::TelnetSetWindowSize},
    {Id::TelnetUseEmulatorTerminal, Property::TelnetUseEmulatorTerminal},
    {Id::ConnectionType, Property::Type},
};

const vcom::SettingInfo& InfoOf(SettingId id) {
  return vcom::Describe(ConnectionPropertyId(id).value_or(Property::Type));
}

void MarkModified(const vcom::Connection& connection, StoreFlags flags, bool wholeText = false) {
  const bool quiet =
      flags.HasAny(StoreFlag::Internal | StoreFlag::Unmarked) || App().mode.Has(AppMode::MarkingSuspended);
  if (&connection != &CurrentConnection() || quiet) return;
  SetSettingsModified(SettingsPart::Connection);
  // The whole settings text is one of the session's terminal settings as well.
  if (wholeText) SetSettingsModified(SettingsPart::Terminal);
}

SettingError Outcome(SettingId id, bool stored) {
  if (stored) ApplyConnectionSettingChange(id);
  return stored ? SettingError::None : SettingError::BadValue;
}

class ConnectionItems final : public ConnectionSettingStore {
 public:
  int Value(SettingId id) override { return GetConnectionSettingValue(CurrentConnection(), id); }

  std::string Text(SettingId id) override {
    if (id == Id::ConnectionSettings) return vcom::FullSettingsText(CurrentConnection());
    return id == Id::HostsFile ? vcom::HostsFile() : GetConnectionSettingText(CurrentConnection(), id);
  }

  SettingError PutValue(SettingId id, int value, StoreFlags flags) override {
    return Outcome(id, SetConnectionSettingValue(CurrentConnection(), id, value, flags));
  }

  bool HostsFileExists(std::string_view name) override { return filk::SearchFile(std::string{name}).has_value(); }

  SettingError PutText(SettingId id, std::string_view text, StoreFlags flags) override {
    vcom::Connection& connection = CurrentConnection();
    if (id == Id::HostsFile) {
      const auto path = text.empty() ? std::string{} : filk::SearchFile(std::string{text});
      return path ? Outcome(id, vcom::SetHostsFile(*path)) : SettingError::FileNotFound;
    }
    if (id == Id::ConnectionType && connection.IsConnected()) return SettingError::BadValue;
    if (id != Id::ConnectionSettings) return Outcome(id, SetConnectionSettingText(connection, id, text, flags));
    const bool stored = !text.empty() && vcom::ApplySettings(connection, text) == Error::None;
    if (stored) MarkModified(connection, flags, true);
    return Outcome(id, stored);
  }

  int Minimum(SettingId id) override { return InfoOf(id).minimum; }
  int Maximum(SettingId id) override { return InfoOf(id).maximum; }
  int Size(SettingId id) override { return InfoOf(id).IsText() ? InfoOf(id).maximum + 1 : GetSettingItem(id).size; }
  int Default(SettingId id) override { return InfoOf(id).defaultValue; }
  std::string DefaultText(SettingId id) override { return std::string{InfoOf(id).defaultText}; }
  std::optional<bool> IsDefault(SettingId id) override { return CurrentConnection().IsDefault(InfoOf(id).property); }
  std::string ValueName(SettingId id, int value) override { return vcom::ValueName(ConnectionSettingClass(id), value); }
};

bool IsSevenBitTerminal() {
  const auto type = GetSettingAs<TerminalType>(Id::TerminalType);
  const bool older = type <= TerminalType::Vt102 || type == TerminalType::AddsVp2 || type == TerminalType::Wyse50;
  return older && !IsSettingOn(Id::DoubleByteInUse);
}

}  // namespace

void InstallConnectionItems() {
  static ConnectionItems items;
  SettingStores().connection = &items;
}

std::optional<Property> ConnectionPropertyId(SettingId id) {
  for (const auto& [setting, property] : kProperties) {
    if (setting == id) return property;
  }
  return std::nullopt;
}

vcom::ValueClass ConnectionSettingClass(SettingId id) { return InfoOf(id).values; }

std::optional<int> FindConnectionEnumValue(SettingId id, std::string_view name) {
  const SettingItem& item = GetSettingItem(id);
  const bool held = item.flags.Has(SettingFlag::ConnectionItem) && ConnectionPropertyId(id).has_value();
  if (!held || item.type != SettingType::Enumeration) return std::nullopt;
  return vcom::FindValue(ConnectionSettingClass(id), name);
}

int GetConnectionSettingValue(const vcom::Connection& connection, SettingId id) {
  return connection.Number(InfoOf(id).property);
}

std::string GetConnectionSettingText(const vcom::Connection& connection, SettingId id) {
  return connection.Text(InfoOf(id).property);
}

bool SetConnectionSettingValue(vcom::Connection& connection, SettingId id, int value, StoreFlags flags) {
  const std::optional<Property> property = ConnectionPropertyId(id);
  if (property && connection.Number(*property) == value) return true;
  if (!property || connection.SetNumber(*property, value) != Error::None) return false;
  MarkModified(connection, flags);
  return true;
}

bool SetConnectionSettingText(vcom::Connection& connection, SettingId id, std::string_view text, StoreFlags flags) {
  const std::optional<Property> property = ConnectionPropertyId(id);
  if (property && connection.Text(*property) == text) return true;
  if (!property || connection.SetText(*property, text) != Error::None) return false;
  MarkModified(connection, flags);
  return true;
}

void UpdateSlowOutput() {
  constexpr int kFastestSlowBaud = 4;
  const vcom::Connection& connection = CurrentConnection();
  const bool slowLine =
      connection.Text(Property::Type).starts_with("COM") && connection.Number(Property::Baud) <= kFastestSlowBaud;
  Session().slowOutput = slowLine || IsSettingOn(Id::InsertMode) || IsSettingOn(Id::WyseProtectMode);
}

void ResetConnectionTimers() {
  UpdateSlowOutput();
  vcom::Reconfigure(CurrentConnection());
  const int format = CurrentConnection().Number(Property::DataFormat);
  CurrentSettings().parityCode = format;
  const bool sevenBitLine = vcom::ValueName(vcom::ValueClass::Parity, format).starts_with('7');
  PutSettingValue(Id::SevenBit, sevenBitLine || IsSevenBitTerminal(), CurrentSettings(), StoreFlag::Unmarked);
}

void ApplyConnectionSettingChange(SettingId) {
  BindConnectionToWindow();
  ResetConnectionTimers();
  RefreshConnectionStatus();
}

}  // namespace terminal
