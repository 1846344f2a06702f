// A remote X client definition: a host, a remote-execution method and the login script whose special lines hold the
// user name, the password and the command. The password is kept in the per-user credential store, not in the file.
#pragma once

#include <vector>

#include "xserver/companions/definitions/definition_base.h"
#include "xserver/companions/ztstart/script/login_script.h"

namespace xserver::definitions {

using ztstart::LineType;
using ztstart::ScriptLine;

// Keeps the user's password for the host in the credential store, in its scrambled form.
bool RememberPassword(const std::string& host, const std::string& user, const std::string& password);

// A line of the type with its default prompt and flags.
ScriptLine DefaultScriptLine(LineType type);

class ClientDefinition final : public DefinitionBase {
 public:
  ClientDefinition();
  explicit ClientDefinition(const std::string& path);
  explicit ClientDefinition(const DefinitionFactory& factory);
  ClientDefinition(const ClientDefinition& other) = default;

  int SetInt(Attribute id, int32_t value, bool mark) override;
  std::string GetString(Attribute id) override;
  int SetString(Attribute id, const std::string& text, bool mark) override;
  DefinitionType GetType() const override { return DefinitionType::RemoteClient; }
  bool IsAnyModified() const override;
  void ClearAllModified() override;
  ValidationResult Validate() override;
  int32_t DefaultInt(Attribute id) const override;
  void UpdateAutoDescription() override;
  std::unique_ptr<DefinitionBase> Clone() const override { return std::make_unique<ClientDefinition>(*this); }

  const std::vector<ScriptLine>& Script() const { return script_; }
  // Replaces the whole script; the user name, the password and the command are then the responses of its lines.
  void SetScript(std::vector<ScriptLine> script);
  // Sets the script's own modified flag and, when asked, every line's.
  void SetScriptModified(bool value, bool allLines);
  // Fills in the user's stored password and time-outs for the host, once both are known.
  void FillCredentials();

 protected:
  std::optional<std::string> ClassKeyName(Attribute id) const override;
  const char* TemporaryName() const override { return "client"; }
  bool Read(DefinitionPersist& profile) override;
  bool Write(DefinitionPersist& profile) override;

 private:
  void StartScript();
  ScriptLine* UserLine();
  ScriptLine* PasswordLine();
  ScriptLine* CommandLine();
  // The user, password or command line (any other type), made when the script has none.
  ScriptLine& EnsureLine(LineType type, bool mark);
  static void SetResponse(ScriptLine& line, const std::string& text, bool mark);
  bool ReadScriptLines(DefinitionPersist& profile);
  bool ReadOldScript(DefinitionPersist& profile);
  bool WriteCredentials();
  bool WriteScriptLines(DefinitionPersist& profile);
  void AddToCommandHistory();

  std::vector<ScriptLine> script_;
  bool scriptModified_ = false;
  bool credentialsPending_ = false;
};

}  // namespace xserver::definitions
