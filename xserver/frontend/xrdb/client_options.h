// Settings that the resource database overrides for the windows of particular clients, chosen by the client's host
// and by its class or instance name: lines "ZTServer.HOST.NAME.option: value".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xserver {

inline constexpr int kClipboardTextFormatSetting = 1042;
inline constexpr int kImePasteMethodSetting = 1153;
inline constexpr int kDisableLocalImeSetting = 1053;
inline constexpr int kLanguageToggleSetting = 2106;

struct ClientOption {
  std::string host;  // empty for any
  std::string name;
  int setting = 0;
  int32_t number = 0;
  std::string text;
};

struct NamedValue {
  std::string name;
  int32_t value;
};

struct ClientOptionScan {
  std::vector<ClientOption> options;
  std::vector<std::string> refused;     // from "ZTServer" on
  size_t refusedBeforeFirstOption = 0;  // the lines refused before the first option was found
};

// `codeSets` names the values of clipboardtextformat.
ClientOptionScan ScanServerResourceOptions(std::string_view text, const std::vector<NamedValue>& codeSets);
// The text after "ZTServer".
std::optional<ClientOption> ParseServerResourceLine(std::string_view line, const std::vector<NamedValue>& codeSets);

struct ClientIdentity {
  std::optional<std::string> host;  // WM_CLIENT_MACHINE
  std::optional<std::string> instance;
  std::optional<std::string> className;
};

// The record that matches host and name, else the last that matches the host alone, else the last that matches the
// name alone.
const ClientOption* LookupClientOption(const std::vector<ClientOption>& options, int setting,
                                       const ClientIdentity& client);

}  // namespace xserver
