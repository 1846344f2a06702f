// The enumerations of connection settings and the names that users and scripts give their values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace terminal::vcom {

enum class ValueClass { None, ConnectionType, Baud, Parity, Pacing, StopBits };

enum class DataFormat { None8, Even7, Odd7, Mark7, Space7, Even8, Odd8, None7 };
enum class Pacing { None, XonXoff, Hardware };
enum class StopBits { One, OneAndAHalf, Two };

// What carries a connection. The serial types are named after their port: "COM1", "COM2"...
enum class Transport { None, Telnet, Lat, Nsvt, Modem, Serial };

constexpr std::string_view kNoConnectionType = "NONE";
constexpr std::string_view kTelnetConnectionType = "TELNET";
constexpr int kMostSerialPorts = 256;

int ValueCount(ValueClass valueClass);
// Empty when the class has no such value.
std::string ValueName(ValueClass valueClass, int value);
// Ignores case.
std::optional<int> FindValue(ValueClass valueClass, std::string_view name);

// Transport::None for a name that is not known.
Transport TransportOf(std::string_view typeName);
int BitsPerSecond(int baudValue);

}  // namespace terminal::vcom
