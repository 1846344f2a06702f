// A client definition in memory: every value is an attribute with an id, an INI key name, a default and a modified
// flag, read from and written to the definition's file through a profile. The three kinds of definition derive from
// this one: a remote X client, an XDMCP session and a terminal-emulator session.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "xserver/companions/definitions/profile.h"
#include "xserver/core/report/message.h"

namespace xserver::definitions {

enum class DefinitionType : int { RemoteClient = 1, XdmcpSession = 2, TerminalSession = 3 };

enum class Attribute : uint16_t {
  Description = 256,
  SavedDescription = 257,  // the Description at the last read or write
  AutoDescription = 258,
  Host = 259,
  Method = 260,
  Version = 261,
  Temporary = 262,
  Type = 263,
  Name = 264,  // the file name with its extension
  Password = 512,
  ResponseTimeout = 513,
  ReceiveTimeout = 514,
  NeverCloseConnection = 515,
  Command = 516,
  UserName = 517,
  Timeout = 768,
  SelectFirstRespondingHost = 769,
  AlwaysMaintainOneSession = 770,
  BroadcastAddressMask = 771,
  ExeFile = 1024,
  SettingsFile = 1025,
  ScriptFile = 1026,
};

// The INI key of an attribute, one row each.
struct AttributeKey {
  Attribute id;
  const char* key;
};

template <size_t N>
std::optional<std::string> FindKeyName(const AttributeKey (&keys)[N], Attribute id) {
  for (const auto& [attribute, key] : keys)
    if (attribute == id) return key;
  return std::nullopt;
}

// What Validate gives: 0 when the definition can be started, else this bit and the number of the message that says
// why.
using ValidationResult = uint32_t;
inline constexpr ValidationResult kValidationFailed = 0x80000000u;
constexpr ValidationResult ValidationFailure(Message message) {
  return kValidationFailed | static_cast<uint16_t>(message);
}
constexpr Message ValidationMessage(ValidationResult result) { return Message{static_cast<int>(result & 0xFFFF)}; }

inline constexpr int kCurrentVersion = 3;
inline constexpr int16_t kDescriptionSize = 261;

// The header of a definition file.
struct DefinitionHeader {
  int32_t version = kCurrentVersion;
  int32_t type = 0;
  int32_t temporary = 0;
  std::string description;
};

// Reads the header from the profile's "ZT Connection", or from the older "Client Startup" when the file has no
// version. With stayInOldSection the profile is left on "Client Startup" for such a file.
bool ReadDefinitionHeader(DefinitionPersist& profile, DefinitionHeader& header, int32_t fallbackType,
                          int16_t descriptionSize, bool stayInOldSection);

class PathParts;
class DefinitionFactory;

class DefinitionBase {
 public:
  virtual ~DefinitionBase() = default;
  DefinitionBase& operator=(const DefinitionBase&) = delete;

  virtual int32_t GetInt(Attribute id) const;
  virtual int SetInt(Attribute id, int32_t value, bool mark);
  virtual std::string GetString(Attribute id);
  // At most size - 1 characters.
  std::string CopyString(Attribute id, size_t size);
  virtual int SetString(Attribute id, const std::string& text, bool mark);
  // Kept for the definition editor's table of operations; every class answers 0.
  virtual int ReservedQuery() const { return 0; }
  virtual DefinitionType GetType() const = 0;
  virtual bool IsModified(Attribute id) const;
  virtual bool IsAnyModified() const;
  virtual void ClearModified(Attribute id);
  virtual void ClearAllModified();
  void MarkSaved();
  virtual ValidationResult Validate() = 0;
  const std::string& GetFileName() const { return fileName_; }
  bool SetFileName(const std::string& path);
  // Writes a copy marked temporary under a unique name in the folder of the parts, which then name it.
  bool SaveTemporary(PathParts& parts);
  bool HasNoFileName() const { return fileName_.empty(); }
  virtual std::string FormatMessageText(Message id);
  virtual int32_t DefaultInt(Attribute) const { return 0; }
  virtual std::string DefaultString(Attribute) const { return ""; }
  std::optional<std::string> KeyName(Attribute id) const;
  virtual void UpdateAutoDescription() = 0;
  virtual std::unique_ptr<DefinitionBase> Clone() const = 0;

  bool IsLoaded() const { return loaded_; }
  // Without a path, the definition's own file. A definition that has been read is not read again.
  bool LoadFromFile(const std::optional<std::string>& path = std::nullopt);
  bool ReloadFromFile(const std::optional<std::string>& path = std::nullopt);
  // Gathers the new contents beside the file, so that a failed write leaves the file as it was.
  bool SaveToFile(const std::optional<std::string>& path = std::nullopt);
  bool ReadFromProfile(DefinitionPersist& profile);
  bool WriteToProfile(DefinitionPersist& profile);

 protected:
  DefinitionBase();
  explicit DefinitionBase(const DefinitionFactory& factory);
  DefinitionBase(const DefinitionBase& other) = default;

  virtual std::optional<std::string> ClassKeyName(Attribute id) const = 0;
  virtual const char* TemporaryName() const = 0;
  virtual bool Read(DefinitionPersist& profile) = 0;
  virtual bool Write(DefinitionPersist& profile) = 0;

  // The number of an attribute that has no record.
  int32_t DefaultNumber(Attribute id) const;
  std::string TableString(Attribute id) const;
  // The value of a text key read into a buffer of the given size.
  void ReadText(DefinitionPersist& profile, Attribute id, int16_t size = kTextSize);
  void ReadNumber(DefinitionPersist& profile, Attribute id);
  bool WriteText(DefinitionPersist& profile, Attribute id);
  bool WriteNumber(DefinitionPersist& profile, Attribute id);

 private:
  enum class Kind : int32_t { Text = 1, Number = 4 };
  struct Record {
    std::optional<std::string> text;
    int32_t number = 0;
    Kind kind = Kind::Text;
    bool modified = false;
    std::string key;
  };

  bool loaded_ = false;
  std::string fileName_;
  std::map<Attribute, Record> table_;
};

// A copy of the same kind, with every value and the file name.
std::unique_ptr<DefinitionBase> CloneDefinition(const DefinitionBase& definition);

}  // namespace xserver::definitions
