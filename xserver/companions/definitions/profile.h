// The INI files of client definitions, read and written through a small persistence interface: a Profile is one file
// and one current section, accessed with the Windows private-profile functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace xserver::definitions {

inline constexpr char kCurrentSection[] = "ZT Connection";
inline constexpr char kOldSection[] = "Client Startup";
inline constexpr int16_t kTextSize = 261;

class DefinitionPersist {
 public:
  virtual bool IsOpen() const = 0;
  virtual bool Exists() const = 0;
  virtual bool Open(const std::string& path) = 0;
  virtual std::string GetFileName() const = 0;
  virtual std::string GetSection() const = 0;
  virtual void SetSection(const std::string& name) = 0;
  // The default and the size are 16-bit values, as the file format's readers have always passed them.
  virtual int32_t GetIntDefault(const char* key, int16_t fallback) const = 0;
  virtual int32_t GetInt(const char* key) const = 0;
  virtual bool WriteInt(const char* key, int32_t value) = 0;
  // Without a key: the section's key names, each ended by a zero. At most size - 1 characters.
  virtual std::string GetStringDefault(const char* key, const char* fallback, int16_t size) const = 0;
  virtual std::string GetString(const char* key, int16_t size = kTextSize) const = 0;
  // Without a text the key is removed.
  virtual bool WriteString(const char* key, const std::optional<std::string>& text) = 0;

 protected:
  ~DefinitionPersist() = default;
};

class Profile : public DefinitionPersist {
 public:
  // Not open when the path is missing, or names a file that can neither be found nor created.
  Profile(const std::string& path, const std::string& section);
  // On "ZT Connection", also when it is not open.
  explicit Profile(const std::string& path);
  explicit Profile(const DefinitionPersist& other);

  bool IsOpen() const override { return opened_; }
  bool Exists() const override;
  bool Open(const std::string& path) override;
  std::string GetFileName() const override { return path_; }
  std::string GetSection() const override { return section_; }
  void SetSection(const std::string& name) override { section_ = name; }
  int32_t GetIntDefault(const char* key, int16_t fallback) const override;
  int32_t GetInt(const char* key) const override { return GetIntDefault(key, 0); }
  bool WriteInt(const char* key, int32_t value) override;
  std::string GetStringDefault(const char* key, const char* fallback, int16_t size) const override;
  std::string GetString(const char* key, int16_t size = kTextSize) const override {
    return GetStringDefault(key, "", size);
  }
  bool WriteString(const char* key, const std::optional<std::string>& text) override;

 private:
  bool opened_ = false;
  std::string path_;
  std::string section_;
};

}  // namespace xserver::definitions
