// The options of the server's command line, as a first start acts on them and a second one forwards them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xserver {

enum class OptionCode : int32_t {
  End = 0,
  Unknown = 1,  // an unknown option, or a plain word that names no file of ours
  XtrapOn = 2,
  XtrapOff = 3,
  Settings = 4,
  Trace = 5,
  NoSplash = 6,
  NoSettingsDialog = 7,
  NoClientStarter = 8,
  NoQuit = 9,
  NoDecorations = 10,
  NoTraceDialog = 11,
  ClientStarterToFront = 12,
  NoClientStarterAtStart = 13,
  OpenSettings = 14,
  OpenTrace = 15,
  About = 16,
  InputDiagnostics = 17,
  Definition = 18,
  Broadcast = 19,
  DirectQuery = 20,
  IndirectQuery = 21,
  NoPointerNotices = 22,
  KeyboardHook = 23,
  NoWindowNotices = 24,
  Mode0 = 25,
  Mode1 = 26,
  Mode2 = 27,
  Mode3 = 28,
  LogSettings = 29,
  InitialSessionAnyway = 30,
  SettingsText = 31,
  RegisterComponents = 32,
  UserId = 33,
};

struct ServerOption {
  const char* name;
  OptionCode code;
  bool takesArgument;
};

// Searched in this order, so that "ime" is found before "i" and "xtrap-" before "xtrap".
inline constexpr ServerOption kServerOptions[] = {
    {"s", OptionCode::Settings, true},
    {"csa", OptionCode::SettingsText, true},
    {"c", OptionCode::Definition, true},
    {"d", OptionCode::DirectQuery, true},
    {"ime", OptionCode::InputDiagnostics, false},
    {"i", OptionCode::IndirectQuery, true},
    {"userid", OptionCode::UserId, true},
    {"xtrap-", OptionCode::XtrapOff, false},
    {"xtrap", OptionCode::XtrapOn, false},
    {"t", OptionCode::Trace, false},
    {"nfcs", OptionCode::NoClientStarterAtStart, false},
    {"na", OptionCode::InitialSessionAnyway, false},
    {"nm", OptionCode::NoSplash, false},
    {"ns", OptionCode::NoSettingsDialog, false},
    {"nc", OptionCode::NoClientStarter, false},
    {"nq", OptionCode::NoQuit, false},
    {"nd", OptionCode::NoDecorations, false},
    {"nt", OptionCode::NoTraceDialog, false},
    {"fc", OptionCode::ClientStarterToFront, false},
    {"fs", OptionCode::OpenSettings, false},
    {"ft", OptionCode::OpenTrace, false},
    {"fa", OptionCode::About, false},
    {"b", OptionCode::Broadcast, false},
    {"hm", OptionCode::NoPointerNotices, false},
    {"hk", OptionCode::KeyboardHook, false},
    {"hg", OptionCode::NoWindowNotices, false},
    {"m0", OptionCode::Mode0, false},
    {"m1", OptionCode::Mode1, false},
    {"m2", OptionCode::Mode2, false},
    {"m3", OptionCode::Mode3, false},
    {"lc", OptionCode::LogSettings, false},
    {"regcom", OptionCode::RegisterComponents, false},
};

struct ParsedOption {
  OptionCode code;
  // The argument without its quotes; for an unknown option or word, the token.
  std::string argument;
  bool plainWord = false;  // written without "-" or "/"

  bool operator==(const ParsedOption&) const = default;
};

// Blank and tab separate the tokens. A plain word holding ".ini" is option "s", one holding ".ztc" option "c", both
// with the word in lower case as their argument.
std::vector<ParsedOption> ParseServerOptions(std::string_view commandLine);

}  // namespace xserver
