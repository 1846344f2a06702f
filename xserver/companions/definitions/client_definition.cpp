#include "xserver/companions/definitions/client_definition.h"

#include <algorithm>

#include "base/text.h"
#include "xserver/companions/definitions/message_text.h"
#include "xserver/companions/definitions/password_scrambler.h"
#include "xserver/companions/definitions/program_name.h"
#include "xserver/companions/definitions/script_editing.h"
#include "xserver/companions/definitions/start_methods.h"
#include "xserver/companions/ztctrl/credentials.h"
#include "xserver/companions/ztctrl/history_list.h"
#include "xserver/companions/ztctrl/settings_store.h"

namespace xserver::definitions {
namespace {

constexpr int kDefaultResponseTimeout = 2;
constexpr int kDefaultReceiveTimeout = 10;
constexpr int16_t kScriptLineSize = 315;
constexpr int16_t kOldScriptKeySize = 295;
constexpr size_t kLongestScriptLine = kScriptLineSize - 1;

constexpr AttributeKey kClientKeys[] = {
    {Attribute::Host, "Host"},
    {Attribute::Method, "Method"},
    {Attribute::Password, "Password"},
    {Attribute::ResponseTimeout, "ResponseTimeout"},
    {Attribute::ReceiveTimeout, "ReceiveTimeout"},
    {Attribute::NeverCloseConnection, "NeverCloseConnection"},
    {Attribute::Command, "Command"},
    {Attribute::UserName, "UserName"},
};

ScramblerKey PasswordKey() {
  const auto key = ParseScramblerKey(ztctrl::GetString(StringSetting::PasswordScramblerKey));
  return key ? *key : *ParseScramblerKey(ztctrl::StringDefault(StringSetting::PasswordScramblerKey));
}

std::string WordTableKey() {
  std::string key = ztctrl::GetString(StringSetting::OldPasswordWordKey);
  return key.size() >= kWordTableLength ? key : ztctrl::StringDefault(StringSetting::OldPasswordWordKey);
}

std::string StoredPasswordText(const std::string& stored) {
  return UnscrambleStoredPassword(stored, PasswordKey()).value_or("");
}

std::string LineKey(size_t number) { return base::Format("line%zu", number); }

}  // namespace

bool RememberPassword(const std::string& host, const std::string& user, const std::string& password) {
  const std::string stored = password.empty() ? "" : ScrambleStoredPassword(password, PasswordKey()).value_or("");
  if (!password.empty() && stored.empty()) return false;
  return ztctrl::WriteCredentialText(host, user, ztctrl::kPasswordKey, stored);
}

ScriptLine DefaultScriptLine(LineType type) {
  ScriptLine line;
  SetLineType(line, type, true);
  line.modified = false;
  return line;
}

ClientDefinition::ClientDefinition() {
  StartScript();
  UpdateAutoDescription();
  ClientDefinition::ClearAllModified();
}

ClientDefinition::ClientDefinition(const std::string& path) {
  ReloadFromFile(path);
  if (script_.empty()) StartScript();
}

ClientDefinition::ClientDefinition(const DefinitionFactory& factory) : DefinitionBase(factory) {
  StartScript();
  UpdateAutoDescription();
  ClientDefinition::ClearAllModified();
}

void ClientDefinition::StartScript() {
  script_ = {DefaultScriptLine(LineType::UserName), DefaultScriptLine(LineType::Password)};
}

std::optional<std::string> ClientDefinition::ClassKeyName(Attribute id) const { return FindKeyName(kClientKeys, id); }

int32_t ClientDefinition::DefaultInt(Attribute id) const {
  switch (id) {
    case Attribute::Method:
      return static_cast<int32_t>(DefaultMethodCode());
    case Attribute::ResponseTimeout:
      return kDefaultResponseTimeout;
    case Attribute::ReceiveTimeout:
      return kDefaultReceiveTimeout;
    default:
      return 0;
  }
}

ScriptLine* ClientDefinition::UserLine() {
  const auto found = std::ranges::find(script_, LineType::UserName, &ScriptLine::type);
  return found == script_.end() ? nullptr : &*found;
}

ScriptLine* ClientDefinition::PasswordLine() {
  const auto found = std::ranges::find(script_, LineType::Password, &ScriptLine::type);
  return found == script_.end() ? nullptr : &*found;
}

ScriptLine* ClientDefinition::CommandLine() {
  for (auto line = script_.rbegin(); line != script_.rend(); ++line)
    if (line->command) return &*line;
  if (script_.empty()) return nullptr;
  ScriptLine& last = script_.back();
  if (last.type != LineType::PromptAndResponse && last.type != LineType::NoPrompt) return nullptr;
  last.command = true;
  return &last;
}

int ClientDefinition::SetInt(Attribute id, int32_t value, bool mark) {
  DefinitionBase::SetInt(id, value, mark);
  if (id == Attribute::AutoDescription || id == Attribute::Method) UpdateAutoDescription();
  return 0;
}

std::string ClientDefinition::GetString(Attribute id) {
  if (credentialsPending_) FillCredentials();
  switch (id) {
    case Attribute::Password: {
      const ScriptLine* line = PasswordLine();
      return line ? line->response : "";
    }
    case Attribute::Command: {
      const ScriptLine* line = CommandLine();
      return line ? line->response : "";
    }
    case Attribute::UserName: {
      ScriptLine* line = UserLine();
      if (!line) return "";
      if (line->response.empty()) {
        if (const auto user = ztctrl::DefaultCredentialUser(DefinitionBase::GetString(Attribute::Host)))
          line->response = *user;
      }
      return line->response;
    }
    default:
      return DefinitionBase::GetString(id);
  }
}

ScriptLine& ClientDefinition::EnsureLine(LineType type, bool mark) {
  ScriptLine* line = type == LineType::UserName   ? UserLine()
                     : type == LineType::Password ? PasswordLine()
                                                  : CommandLine();
  if (line) return *line;
  scriptModified_ = scriptModified_ || mark;
  if (type == LineType::UserName) return *script_.insert(script_.begin(), DefaultScriptLine(type));
  if (type == LineType::Password) {
    // Right after the user line, or first.
    const auto user = std::ranges::find(script_, LineType::UserName, &ScriptLine::type);
    return *script_.insert(user == script_.end() ? script_.begin() : user + 1, DefaultScriptLine(type));
  }
  ScriptLine command = DefaultScriptLine(LineType::PromptAndResponse);
  command.command = true;
  command.optional = false;
  return script_.emplace_back(std::move(command));
}

void ClientDefinition::SetResponse(ScriptLine& line, const std::string& text, bool mark) {
  if (line.response == text) return;
  line.response = text;
  if (mark) line.modified = true;
}

int ClientDefinition::SetString(Attribute id, const std::string& text, bool mark) {
  switch (id) {
    case Attribute::Password: {
      ScriptLine& line = EnsureLine(LineType::Password, mark);
      SetResponse(line, text, mark);
      if (text.empty()) line.modified = false;
      return 0;
    }
    case Attribute::Command:
      SetResponse(EnsureLine(LineType::NoPrompt, mark), text, mark);
      UpdateAutoDescription();
      return 0;
    case Attribute::UserName:
      SetResponse(EnsureLine(LineType::UserName, mark), text, mark);
      credentialsPending_ = true;
      return 0;
    case Attribute::Host:
      DefinitionBase::SetString(id, text, mark);
      credentialsPending_ = true;
      UpdateAutoDescription();
      return 0;
    default:
      return DefinitionBase::SetString(id, text, mark);
  }
}

bool ClientDefinition::IsAnyModified() const {
  return DefinitionBase::IsAnyModified() || scriptModified_ ||
         std::ranges::any_of(script_, [](const ScriptLine& line) { return line.modified; });
}

void ClientDefinition::ClearAllModified() {
  DefinitionBase::ClearAllModified();
  SetScriptModified(false, /*allLines=*/true);
  credentialsPending_ = false;
}

void ClientDefinition::SetScript(std::vector<ScriptLine> script) {
  script_ = std::move(script);
  SetScriptModified(true, /*allLines=*/false);
}

void ClientDefinition::SetScriptModified(bool value, bool allLines) {
  scriptModified_ = value;
  if (!allLines) return;
  for (ScriptLine& line : script_) line.modified = value;
}

ValidationResult ClientDefinition::Validate() {
  if (CopyString(Attribute::Command, kTextSize).empty()) return ValidationFailure(Message::DefinitionNeedsCommand);
  return 0;
}

void ClientDefinition::UpdateAutoDescription() {
  if (GetInt(Attribute::AutoDescription) == 0) return;
  const ScriptLine* command = CommandLine();
  const std::string program = command && !command->response.empty() ? ExtractProgramName(command->response)
                                                                    : FormatMessageText(Message::NoCommandDescription);
  const std::string host = DefinitionBase::GetString(Attribute::Host);
  std::string description;
  if (!host.empty())
    description = DefinitionTexts().Text(Message::ClientOnHostDescription, program, host,
                                         MethodNameByCode(GetInt(Attribute::Method)));
  else if (program.find("hpterm") != std::string::npos)
    description = program;
  else
    description = DefinitionTexts().Text(Message::ClientDescription, program);
  DefinitionBase::SetString(Attribute::Description, description, true);
}

void ClientDefinition::FillCredentials() {
  credentialsPending_ = false;
  const std::string host = DefinitionBase::GetString(Attribute::Host);
  const std::string user = GetString(Attribute::UserName);
  if (host.empty() || user.empty()) {
    credentialsPending_ = true;
    return;
  }
  for (const auto& [id, key] : {std::pair{Attribute::ReceiveTimeout, ztctrl::kReceiveTimeoutKey},
                                std::pair{Attribute::ResponseTimeout, ztctrl::kResponseTimeoutKey}})
    if (!IsModified(id)) DefinitionBase::SetInt(id, ztctrl::ReadCredentialNumber(host, user, key, GetInt(id)), false);
  ScriptLine* password = PasswordLine();
  if (password && password->modified) return;
  if (const auto stored = ztctrl::ReadCredentialText(host, user, ztctrl::kPasswordKey))
    SetString(Attribute::Password, StoredPasswordText(*stored), false);
}

bool ClientDefinition::Read(DefinitionPersist& profile) {
  ReadText(profile, Attribute::Host);
  const std::string method = profile.GetString("Method");
  DefinitionBase::SetInt(Attribute::Method, static_cast<int32_t>(MethodCodeByName(method)), true);
  ReadNumber(profile, Attribute::ReceiveTimeout);
  ReadNumber(profile, Attribute::ResponseTimeout);
  ReadNumber(profile, Attribute::NeverCloseConnection);
  const bool read = GetInt(Attribute::Version) >= kCurrentVersion ? ReadScriptLines(profile) : ReadOldScript(profile);
  credentialsPending_ = true;
  FillCredentials();
  return read;
}

bool ClientDefinition::ReadScriptLines(DefinitionPersist& profile) {
  script_.clear();
  for (size_t number = 1;; ++number) {
    const std::string stored = profile.GetString(LineKey(number).c_str(), kScriptLineSize);
    if (stored.empty()) return true;
    std::optional<ScriptLine> line = ztstart::ParseScriptLine(stored);
    if (!line) return false;
    if (line->secret && !line->response.empty()) line->response = StoredPasswordText(line->response);
    script_.push_back(std::move(*line));
  }
}

bool ClientDefinition::ReadOldScript(DefinitionPersist& profile) {
  script_.clear();
  const auto key = [&](const char* name) { return profile.GetString(name, kOldScriptKeySize); };
  const auto line = [](LineType type, bool optional, const std::string& prompt, const std::string& response) {
    ScriptLine made = DefaultScriptLine(type);
    made.optional = optional;
    made.command = false;
    made.prompt = prompt;
    made.response = response;
    return made;
  };
  const std::string optionalPrompt = key("OptionalPrompt"), optionalResponse = key("OptionalResponse");
  if (!optionalPrompt.empty())
    script_.push_back(line(LineType::PromptAndResponse, true, optionalPrompt, optionalResponse));
  const std::string userPrompt = key("UserPrompt"), user = key("User");
  if (!userPrompt.empty() || !user.empty()) script_.push_back(line(LineType::UserName, false, userPrompt, user));
  const std::string passwordPrompt = key("PasswordPrompt"), stored = key("Password");
  const std::string password = stored.empty()                    ? ""
                               : GetInt(Attribute::Version) == 0 ? ScrambleText(stored, WordTableKey())
                                                                 : StoredPasswordText(stored);
  if (!passwordPrompt.empty())
    script_.push_back(line(LineType::Password, true, passwordPrompt, password));
  else if (!stored.empty())
    script_.push_back(line(LineType::Password, DefaultScriptLine(LineType::Password).optional, "", password));
  // An optional prompt may come before the login and again after the password.
  if (!optionalPrompt.empty())
    script_.push_back(line(LineType::PromptAndResponse, true, optionalPrompt, optionalResponse));
  const std::string command = key("Command"), commandPrompt = key("CommandPrompt");
  if (command.empty()) return false;
  ScriptLine commandLine = line(LineType::NoPrompt, false, "", command);
  commandLine.command = true;
  // Retyped with the defaults of a prompted line, which make its prompt optional; it stays the command line.
  if (!commandPrompt.empty()) {
    SetLineType(commandLine, LineType::PromptAndResponse, true);
    commandLine.prompt = commandPrompt;
  }
  script_.push_back(commandLine);
  return true;
}

bool ClientDefinition::WriteCredentials() {
  const std::string host = DefinitionBase::GetString(Attribute::Host);
  const std::string user = GetString(Attribute::UserName);
  if (host.empty() || user.empty()) return true;
  if (const ScriptLine* password = PasswordLine(); password && !RememberPassword(host, user, password->response))
    return false;
  return ztctrl::WriteCredentialNumber(host, user, ztctrl::kResponseTimeoutKey, GetInt(Attribute::ResponseTimeout)) &&
         ztctrl::WriteCredentialNumber(host, user, ztctrl::kReceiveTimeoutKey, GetInt(Attribute::ReceiveTimeout));
}

bool ClientDefinition::WriteScriptLines(DefinitionPersist& profile) {
  ScriptLine* passwordLine = PasswordLine();
  const std::optional<std::string> password =
      passwordLine ? std::optional{std::exchange(passwordLine->response, "")} : std::nullopt;
  bool written = true;
  bool commandSeen = false;
  size_t number = 0;
  for (ScriptLine& line : script_) {
    ++number;
    const bool last = number == script_.size();
    if (!commandSeen && script_.size() >= 2 && last &&
        (line.type == LineType::PromptAndResponse || line.type == LineType::NoPrompt))
      line.command = true;
    commandSeen = commandSeen || line.command;
    ScriptLine stored = line;
    if (stored.secret && !stored.response.empty())
      stored.response = ScrambleStoredPassword(stored.response, PasswordKey()).value_or("");
    const std::string text = ztstart::FormatScriptLine(stored);
    // A longer line or field would not read back whole.
    const bool tooLong = text.size() > kLongestScriptLine || stored.prompt.size() > ztstart::kLongestScriptField ||
                         stored.response.size() > ztstart::kLongestScriptField;
    if (tooLong || (stored.secret && !line.response.empty() && stored.response.empty()) ||
        !profile.WriteString(LineKey(number).c_str(), text)) {
      written = false;
      break;
    }
  }
  // The password goes back also when a line could not be written.
  if (password) passwordLine->response = *password;
  if (!written) return false;
  for (size_t stale = script_.size() + 1; !profile.GetString(LineKey(stale).c_str(), kScriptLineSize).empty(); ++stale)
    if (!profile.WriteString(LineKey(stale).c_str(), std::nullopt)) return false;
  for (ScriptLine& line : script_) line.modified = false;
  return true;
}

void ClientDefinition::AddToCommandHistory() {
  if (ztctrl::GetNumeric(Setting::DisableCommandHistory) != 0) return;
  const ScriptLine* command = CommandLine();
  if (!command || command->secret || command->response.empty()) return;
  ztctrl::HistoryList{ztctrl::kCommandHistory, ztctrl::kCommandHistoryLength}.Add(command->response);
}

bool ClientDefinition::Write(DefinitionPersist& profile) {
  const bool written = WriteNumber(profile, Attribute::ResponseTimeout) &&
                       WriteNumber(profile, Attribute::ReceiveTimeout) &&
                       WriteNumber(profile, Attribute::NeverCloseConnection) && WriteText(profile, Attribute::Host) &&
                       profile.WriteString("Method", MethodNameByCode(GetInt(Attribute::Method)));
  if (!written || !WriteCredentials() || !WriteScriptLines(profile)) return false;
  // A password that an older layout kept in the file does not stay behind it.
  bool passwordGone = profile.WriteString("Password", std::nullopt);
  profile.SetSection(kOldSection);
  passwordGone = profile.WriteString("Password", std::nullopt) && passwordGone;
  profile.SetSection(kCurrentSection);
  if (!passwordGone) return false;
  AddToCommandHistory();
  return true;
}

}  // namespace xserver::definitions
