/*
 * Turns the command line into settings, permissions, start decisions and messages to the command
 * window. In the first instance ApplyStartupOptions parses the line, hands the options one by one
 * to a StartupOptions object, and lets Finish decide what else opens at the start. A query shuts
 * out later queries and definitions, and a definition shuts out later queries. A second start
 * calls ForwardOptionsToRunningServer instead, which posts what it can to the window of the
 * running server. Results for later steps are left in startupDecisions, initialSession and
 * frontendState.
 */
#include "xserver/frontend/program/startup_options.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/enums.h"
#include "base/text.h"
#include "base/win/files.h"
#include "xserver/companions/ztctrl/configurations_elsewhere.h"
#include "xserver/companions/ztctrl/settings_import.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/command/command_messages.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/options/server_options.h"
#include "xserver/frontend/program/command_line_copy.h"
#include "xserver/frontend/program/initial_session.h"
#include "xserver/frontend/program/missing_configuration.h"

namespace xserver {
namespace {

// Goes as the lParam of the ClientStarter command, from the first instance and from a second start
// alike.
constexpr LPARAM kShowOnly = 2;
constexpr char kFallbackConfiguration[] = "config";
constexpr size_t kLanguageNameLength = 19;

bool IsMinimized(int showCommand) {
  return showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINNOACTIVE;
}

// A global atom carries a text in a message, even to another process, where a pointer would be
// meaningless. GlobalAddAtomA takes at most 255 bytes and gives 0 when it fails.
WPARAM AtomOf(const std::string& text) { return GlobalAddAtomA(text.c_str()); }

WPARAM CommandOf(ServerCommand command) { return base::ToNumber(command); }

// Serves as a test and a conversion in one: nothing means that the option is no query. ViewOf
// works the same way for the options that open a window.
std::optional<XdmcpQueryType> QueryTypeOf(OptionCode code) {
  switch (code) {
    case OptionCode::Broadcast:
      return XdmcpQueryType::Broadcast;
    case OptionCode::DirectQuery:
      return XdmcpQueryType::Direct;
    case OptionCode::IndirectQuery:
      return XdmcpQueryType::Indirect;
    default:
      return std::nullopt;
  }
}

std::optional<ServerCommand> ViewOf(OptionCode code) {
  switch (code) {
    case OptionCode::OpenSettings:
      return ServerCommand::Settings;
    case OptionCode::OpenTrace:
      return ServerCommand::Trace;
    case OptionCode::About:
      return ServerCommand::About;
    default:
      return std::nullopt;
  }
}

// A query without its host gives a warning; true when the option may go on.
bool CheckQueryHost(const ParsedOption& option) {
  // Meant for query options only: any other code without an argument would get the warning about
  // the indirect query.
  if (option.code == OptionCode::Broadcast || !option.argument.empty()) return true;
  const bool direct = option.code == OptionCode::DirectQuery;
  ReportWarningMessage(nullptr, direct ? Message::DirectQueryWithoutHost : Message::IndirectQueryWithoutHost);
  return false;
}

void ReportUnknown(const ParsedOption& option) {
  ReportWarningMessage(nullptr, option.plainWord ? Message::UnknownWord : Message::UnknownOption, option.argument);
}

std::string ResourceLanguage() {
  // Cut to 19 characters, so names that differ only after that count as the same language in
  // FollowLanguageChange.
  return ztctrl::GetString(StringSetting::ResourceLanguage).substr(0, kLanguageNameLength);
}

// The text that names the file on the command line gives way to the configuration's name. A plain word is matched in
// any case, since it reaches here in lower case, and becomes an "s" option, which a plain configuration name is not.
void NameConfigurationOnCommandLine(const std::string& name, bool plainWord, const std::string& configuration) {
  if (!plainWord) {
    ReplaceInCommandLine(name, configuration);
    return;
  }
  const std::string line = CommandLineCopy().value_or("");
  // With "Office.zt" on the line, the name arrives as "office.zt". It is found in the lowered
  // copy, the original spelling is cut out at the same position, and an imported configuration
  // "office" puts "-s office" in its place.
  const size_t at = base::ToLower(line).find(name);
  if (at != std::string::npos) ReplaceInCommandLine(line.substr(at, name.size()), "-s " + configuration);
}

// A configuration that lives only elsewhere is chosen too; it is offered for taking over after the last option.
void SelectConfiguration(const std::string& name, bool plainWord) {
  // Three cases are tried in turn: a known configuration, a settings file that can be imported,
  // and the fallback. A known name therefore wins over a file of the same name.
  if (ztctrl::ConfigurationExistsAnywhere(name)) return ztctrl::UseConfiguration(name);
  // A colon or a slash of either kind makes the name a path. Otherwise the user directory is put
  // before it as it stands: "C:\zt\" and "a.cfg" give "C:\zt\a.cfg".
  const bool isPath = name.find_first_of(":\\/") != std::string::npos;
  const std::string path = isPath ? name : ztctrl::GetString(StringSetting::UserDirectory) + name;
  if (const auto imported = ztctrl::ImportSettingsFile(path)) {
    NameConfigurationOnCommandLine(name, plainWord, *imported);
    return ztctrl::UseConfiguration(*imported);
  }
  // The start goes on with the fallback configuration; a wrong name costs a warning at most.
  ztctrl::UseConfiguration(kFallbackConfiguration);
  // Where configurations are settings files, a name that is none was mistyped.
  if (ztctrl::ConfigurationsAreFiles() && !win::FileExists(path))
    ReportWarningMessage(nullptr, Message::SettingsFileMissing, path);
}

// The texts and dialogs follow the language of the configuration.
void FollowLanguageChange(const std::string& earlierLanguage) {
  // Compares the language now in force with the one the caller noted before the change. When they
  // agree, the loaded library stays.
  if (base::EqualsIgnoringCase(ResourceLanguage(), earlierLanguage)) return;
  ztctrl::ReleaseLanguageLibrary();
  ztctrl::LoadLanguageResources(ztctrl::kLanguageLibraryBaseName);
}

void ApplySettingsOption(const std::string& name, bool plainWord) {
  // Has to be read before the configuration changes, as the earlier language cannot be asked for
  // afterwards.
  const std::string language = ResourceLanguage();
  // Set whatever SelectConfiguration makes of the name, so a second settings option is refused
  // even after the fallback was used.
  startupDecisions.settingsOptionSeen = true;
  SelectConfiguration(name, plainWord);
  FollowLanguageChange(language);
}

void SetSwitch(OptionCode code) {
  // Options only take permissions away; none of them gives one back, so their order does not
  // matter here.
  Permissions& allowed = frontendState.permissions;
  switch (code) {
    case OptionCode::XtrapOn:
    case OptionCode::XtrapOff:
      frontendState.trapExtension = code == OptionCode::XtrapOn;
      break;
    case OptionCode::NoSplash:
      allowed.splashWindow = false;
      break;
    case OptionCode::NoSettingsDialog:
      allowed.settingsDialog = false;
      break;
    case OptionCode::NoClientStarter:
      allowed.clientStarter = false;
      break;
    case OptionCode::NoQuit:
      allowed.endServer = false;
      break;
    case OptionCode::NoDecorations:
      allowed.decorations = false;
      break;
    case OptionCode::NoTraceDialog:
      allowed.trace = false;
      break;
    case OptionCode::NoPointerNotices:
      frontendLink.watchPointer = false;
      break;
    case OptionCode::NoWindowNotices:
      frontendLink.watchWindows = false;
      break;
    case OptionCode::InputDiagnostics:
      frontendLink.logImePaste = true;
      break;
    case OptionCode::ClientStarterToFront:
      startupDecisions.clientStarterToFront = true;
      break;
    case OptionCode::NoClientStarterAtStart:
      startupDecisions.noClientStarterAtStart = true;
      break;
    case OptionCode::InitialSessionAnyway:
      startupDecisions.initialSessionAnyway = true;
      break;
    case OptionCode::LogSettings:
      frontendState.logAllSettings = true;
      break;
    default:
      // Codes dealt with elsewhere end here without effect, such as RegisterComponents, which
      // AsksToRegisterComponents has looked for.
      break;
  }
}

void TurnOffStartupBroadcast() {
  // Stored only when it is on, which spares a write of an unchanged setting.
  if (StoredSetting(Setting::StartupXdmcpBroadcast)) StoreSetting(Setting::StartupXdmcpBroadcast, 0);
}

// In the first instance.
class StartupOptions {
 public:
  void Apply(const ParsedOption& option) {
    // Queries and window options are sorted out first; the switch takes those with an argument,
    // and the rest goes to SetSwitch.
    if (const auto type = QueryTypeOf(option.code)) return Query(option, *type);
    if (const auto view = ViewOf(option.code)) {
      // Remembered besides being sent, because Finish then keeps the client starter from being
      // shown over the start.
      if (option.code == OptionCode::About) startupDecisions.aboutAtStart = true;
      SendCommandWindowMessage(kServerCommandMessage, CommandOf(*view));
      return;
    }
    switch (option.code) {
      case OptionCode::Unknown:
        return ReportUnknown(option);
      case OptionCode::Settings:
        return Settings(option.argument, option.plainWord);
      case OptionCode::Definition:
        return Definition(option.argument);
      case OptionCode::SettingsText:
        if (option.argument.empty()) return ReportWarningMessage(nullptr, Message::SettingsTextWithoutText);
        return ztctrl::SetSettingsArea(option.argument);
      case OptionCode::UserId:
        // An empty id changes nothing and gives no warning; a longer one is cut to MAX_PATH, 260
        // characters.
        if (!option.argument.empty()) startupDecisions.userId = option.argument.substr(0, MAX_PATH);
        return;
      default:
        return SetSwitch(option.code);
    }
  }

  void Finish(int showCommand) {
    // A configuration taken over may bring another language.
    const std::string language = ResourceLanguage();
    // Waits until all options are applied, since any of them may still choose the configuration.
    CheckMissingConfiguration(nullptr);
    FollowLanguageChange(language);
    // Decided here rather than in SetSwitch, because the option that forbids the client starter
    // may stand later on the line.
    if (startupDecisions.clientStarterToFront) {
      if (frontendState.permissions.clientStarter)
        SendCommandWindowMessage(kServerCommandMessage, CommandOf(ServerCommand::ClientStarter), kShowOnly);
      else
        startupDecisions.clientStarterToFront = false;
    }
    // Must come before the broadcast setting is tested below: a query or definition from the
    // command line replaces the broadcast at start.
    if (queried_ || definitionGiven_ || startupDecisions.noClientStarterAtStart) TurnOffStartupBroadcast();
    initialSession.commandLineStart = queried_ || definitionGiven_ || startupDecisions.aboutAtStart;
    initialSession.forceInitialSession = startupDecisions.initialSessionAnyway;
    // A query has the start to itself: neither the stored definition nor the client starter
    // follows it.
    if (queried_) return;
    const std::string startup{base::Trim(StoredSetting(StringSetting::StartupDefinition))};
    if (!startup.empty() && !StartupItemPending()) {
      SendCommandWindowMessage(kOpenDefinitionMessage, AtomOf(startup));
      initialSession.commandLineStart = true;
      TurnOffStartupBroadcast();
      return;
    }
    // The client starter is the last choice. It is left out when a definition or a broadcast
    // starts, or when the server starts minimized.
    if (definitionGiven_ || StoredSetting(Setting::StartupXdmcpBroadcast) || IsMinimized(showCommand)) return;
    // Passes a maximized start on to the client starter through the setting that holds its show
    // command.
    if (showCommand == SW_SHOWMAXIMIZED) StoreSetting(Setting::ClientStarterShowCommand, SW_SHOWMAXIMIZED);
    if (!startupDecisions.noClientStarterAtStart) startupDecisions.clientStarterAtStart = true;
    // Without options and with a normal window, both flags become true. With the About option
    // clientStarterAtStart is still set, but showClientStarter stays false.
    initialSession.showClientStarter = startupDecisions.clientStarterAtStart && !startupDecisions.aboutAtStart;
  }

 private:
  void Settings(const std::string& name, bool plainWord) {
    // An option without a name does not count as the one allowed settings option, so a later one
    // with a name still applies.
    if (name.empty()) return ReportWarningMessage(nullptr, Message::SettingsOptionWithoutName);
    if (startupDecisions.settingsOptionSeen) return ReportWarningMessage(nullptr, Message::SecondSettingsOption, name);
    ApplySettingsOption(name, plainWord);
  }

  // A tuning that the settings dialog asked for comes first; the definitions and queries of the command line wait.
  static bool StartupItemPending() { return TakeStartupDefinitionSetting() != 0; }

  void Definition(const std::string& file) {
    // A definition after a query is dropped without a message. Several definitions without a query
    // are each opened.
    if (queried_) return;
    if (file.empty()) return ReportWarningMessage(nullptr, Message::DefinitionOptionWithoutFile);
    if (StartupItemPending()) return;
    definitionGiven_ = true;
    SendCommandWindowMessage(kOpenDefinitionMessage, AtomOf(file));
  }

  void Query(const ParsedOption& option, XdmcpQueryType type) {
    // The host is checked last, so the warning comes only for a query that would otherwise run.
    // After it queried_ is still false, and a later query can be taken.
    if (queried_ || definitionGiven_ || StartupItemPending() || !CheckQueryHost(option)) return;
    queried_ = true;
    // Set before the message goes out, so that the query finds the options in place.
    if (type == XdmcpQueryType::Indirect) {
      xdmcpOptions.takeFirstHost = true;
      XdmcpSetConnected(false);
    }
    // A broadcast has no host and sends 0; the other types send the host's atom, with the type in
    // the lParam.
    const WPARAM host = type == XdmcpQueryType::Broadcast ? 0 : AtomOf(option.argument);
    SendCommandWindowMessage(kStartXdmcpMessage, host, base::ToNumber(type));
  }

  bool queried_ = false;
  bool definitionGiven_ = false;
};

}  // namespace

void ApplyStartupOptions(const std::string& commandLine, int showCommand) {
  const std::vector<ParsedOption> parsed = ParseServerOptions(commandLine);
  // Whether a tuning is pending depends on the dialog being allowed, wherever the line switches it off.
  if (std::ranges::any_of(parsed,
                          [](const ParsedOption& option) { return option.code == OptionCode::NoSettingsDialog; }))
    frontendState.permissions.settingsDialog = false;
  StartupOptions options;
  // Applied in the order of the line, which decides between competing queries and definitions.
  for (const ParsedOption& option : parsed) options.Apply(option);
  options.Finish(showCommand);
}

bool AsksToRegisterComponents(const std::string& commandLine) {
  // Parses the line for itself, because InitServerInstance asks long before it applies the
  // options.
  for (const ParsedOption& option : ParseServerOptions(commandLine))
    if (option.code == OptionCode::RegisterComponents) return true;
  return false;
}

void ForwardOptionsToRunningServer(const std::string& commandLine) {
  const HWND server = FindServerCommandWindow();
  // Without a running server there is nothing to forward to, and the user gets a notice.
  if (!server) return ReportNoticeMessage(nullptr, Message::NoRunningServer);
  const auto post = [server](UINT message, WPARAM wParam, LPARAM lParam) {
    // Posted, not sent, so this process does not wait for the running server to act on it.
    PostMessageA(server, message, wParam, lParam);
  };
  // The last two flags follow the rules of the first instance: a query shuts out what comes after
  // it, a definition shuts out later queries. The first tells whether anything was posted.
  bool forwarded = false;
  bool queried = false;
  bool definitionGiven = false;
  // Options that change settings or permissions, such as Settings or UserId, have no branch here
  // and are passed over.
  for (const ParsedOption& option : ParseServerOptions(commandLine)) {
    if (option.code == OptionCode::ClientStarterToFront) {
      post(kServerCommandMessage, CommandOf(ServerCommand::ClientStarter), kShowOnly);
      forwarded = true;
    } else if (const auto view = ViewOf(option.code)) {
      post(kServerCommandMessage, CommandOf(*view), 0);
      forwarded = true;
    } else if (option.code == OptionCode::Definition && !queried) {
      if (option.argument.empty()) {
        ReportWarningMessage(nullptr, Message::DefinitionOptionWithoutFile);
        continue;
      }
      forwarded = true;
      definitionGiven = true;
      post(kOpenDefinitionMessage, AtomOf(option.argument), 0);
    } else if (const auto type = QueryTypeOf(option.code); type && !queried && !definitionGiven) {
      if (!CheckQueryHost(option)) continue;
      forwarded = true;
      queried = true;
      const WPARAM host = *type == XdmcpQueryType::Broadcast ? 0 : AtomOf(option.argument);
      // Uses a message of its own, since the query options that the first instance sets directly
      // live in the server's process and cannot be set from here.
      post(kForwardedXdmcpMessage, host, base::ToNumber(*type));
    }
  }
  // An option that asked for nothing, as one without its file or host, leaves the running server's client starter to
  // come forward.
  if (!forwarded) post(kServerCommandMessage, CommandOf(ServerCommand::ClientStarter), kShowOnly);
}

}  // namespace xserver
