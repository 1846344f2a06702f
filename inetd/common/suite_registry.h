// Typed values below "Software\Vantorel\". A user's value that is missing is taken from the default user.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/win/registry.h"

namespace inetd {

enum class Root { Machine, User };

using SuiteBlock = std::array<uint8_t, 16>;

std::string SuiteRootPath();

// The low 16 bits of a stored number, such as a port.
constexpr uint16_t LowWord(uint32_t number) { return static_cast<uint16_t>(number & 0xFFFF); }

// Reading never creates a key; writing does.
bool ReadSuiteBool(Root root, const std::string& subkey, const std::string& name, bool fallback);
bool WriteSuiteBool(Root root, const std::string& subkey, const std::string& name, bool value);
DWORD ReadSuiteNumber(Root root, const std::string& subkey, const std::string& name, DWORD fallback);
bool WriteSuiteNumber(Root root, const std::string& subkey, const std::string& name, DWORD value);
SuiteBlock ReadSuiteBlock(Root root, const std::string& subkey, const std::string& name, const SuiteBlock& fallback);
bool WriteSuiteBlock(Root root, const std::string& subkey, const std::string& name, const SuiteBlock& block);
std::string ReadSuiteText(Root root, const std::string& subkey, const std::string& name, const std::string& fallback);
bool WriteSuiteText(Root root, const std::string& subkey, const std::string& name, const std::string& text);

bool DeleteSuiteKey(Root root, const std::string& subkey);
bool DeleteSuiteValue(Root root, const std::string& subkey, const std::string& name);
std::vector<std::string> ListSuiteSubkeys(Root root, const std::string& subkey);
std::vector<std::string> ListSuiteValueNames(Root root, const std::string& subkey);

}  // namespace inetd
