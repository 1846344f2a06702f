/*
 * Maps the values of each enumeration to names and back. A value is the position of its name in a
 * fixed list, and connection types continue past their list with computed serial port names.
 */
#include "terminal/companions/vcomNGx/settings/value_names.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "base/text.h"

namespace terminal::vcom {
namespace {

// The order must match Transport, because TransportOf casts the position.
constexpr std::string_view kNetworkTypes[] = {kNoConnectionType, kTelnetConnectionType, "LAT", "NSVT", "Modem"};
constexpr std::string_view kBauds[] = {"75",   "110",   "150",   "300",   "600",   "1200",  "2400",  "4800",
                                       "9600", "14400", "19200", "28800", "38400", "57600", "115200"};
constexpr std::string_view kFormats[] = {"8/NONE", "7/EVEN", "7/ODD", "7/MARK", "7/SPACE", "8/EVEN", "8/ODD", "7/NONE"};
constexpr std::string_view kPacings[] = {"NONE", "XON/XOFF", "HARDWARE"};
constexpr std::string_view kStopBits[] = {"1", "1.5", "2"};

std::span<const std::string_view> FixedNames(ValueClass valueClass) {
  // In the order of ValueClass, which is the index; None has an empty list.
  const std::span<const std::string_view> classes[] = {{}, kNetworkTypes, kBauds, kFormats, kPacings, kStopBits};
  return classes[static_cast<std::size_t>(valueClass)];
}

}  // namespace

int ValueCount(ValueClass valueClass) {
  const int serialPorts = valueClass == ValueClass::ConnectionType ? kMostSerialPorts : 0;
  return static_cast<int>(FixedNames(valueClass).size()) + serialPorts;
}

std::string ValueName(ValueClass valueClass, int value) {
  if (value < 0 || value >= ValueCount(valueClass)) return {};
  const auto names = FixedNames(valueClass);
  const int fixed = static_cast<int>(names.size());
  // Serial ports follow the five fixed types: 5 is "COM1", 16 is "COM12" and 260 is "COM256", the
  // last.
  if (value >= fixed) return "COM" + std::to_string(value - fixed + 1);
  return std::string{names[value]};
}

std::optional<int> FindValue(ValueClass valueClass, std::string_view name) {
  for (int value = 0; value < ValueCount(valueClass); ++value) {
    if (base::EqualsIgnoringCase(ValueName(valueClass, value), name)) return value;
  }
  return std::nullopt;
}

Transport TransportOf(std::string_view typeName) {
  const int value = FindValue(ValueClass::ConnectionType, typeName).value_or(0);
  // All serial ports lie at or above Transport::Serial, so the minimum folds them into it: "COM12"
  // goes from 16 to 5.
  return static_cast<Transport>(std::min(value, static_cast<int>(Transport::Serial)));
}

// A value outside the list has an empty name, for which atoi gives 0.
int BitsPerSecond(int baudValue) { return std::atoi(ValueName(ValueClass::Baud, baudValue).c_str()); }

}  // namespace terminal::vcom
