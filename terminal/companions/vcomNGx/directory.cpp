/*
 * Finds, lists, saves and deletes named connections. Reads and writes go through ReadValue and
 * WriteValue, which take the INI file's path from the current environment at each call; no list is
 * kept here, so a lookup sees the file as it is then. A name is tried first as a saved section and
 * then as a Telnet host: FindConnection wants it to be in the hosts file, while ResolveHost takes
 * a name that merely could be a host's.
 */
#include "terminal/companions/vcomNGx/directory.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"

namespace terminal::vcom {
namespace {

constexpr std::string_view kSectionPrefix = "Connection ";
constexpr char kTypeKey[] = "Type";
constexpr char kSettingsKey[] = "Settings";
constexpr char kOptionsSection[] = "Communications";
constexpr char kHostsFileKey[] = "HostsFile";
constexpr DWORD kLongestValue = 32767;

// With no section, the names of all sections, each followed by a NUL.
std::string ReadValue(const char* section, const char* key) {
  std::string value(kLongestValue, '\0');
  // The call returns the length without the final NUL, so the buffer is cut to the text; a missing
  // value comes out empty.
  value.resize(GetPrivateProfileStringA(section, key, "", value.data(), kLongestValue,
                                        CurrentEnvironment().directoryFile.c_str()));
  return value;
}

bool WriteValue(const char* section, const char* key, const char* value) {
  const std::string& file = CurrentEnvironment().directoryFile;
  // Windows creates a missing INI file, but not the folder for it.
  win::CreateFolders(std::string{base::FolderOf(file)});
  return WritePrivateProfileStringA(section, key, value, file.c_str());
}

std::string SectionOf(const std::string& name) { return std::string{kSectionPrefix} + name; }

// The type goes in first, and a section whose type or settings cannot be taken is dropped as a
// whole. The name comes last and from the section, so "Connection Lab" gives Lab whatever the
// settings text says. The section must start with the prefix.
std::optional<ConnectionSettings> ReadConnection(const std::string& section) {
  ConnectionSettings settings;
  const std::string type = ReadValue(section.c_str(), kTypeKey);
  if (type.empty() || settings.SetText(Property::Type, type) != Error::None) return std::nullopt;
  if (ApplySettingsText(settings, ReadValue(section.c_str(), kSettingsKey)) != Error::None) return std::nullopt;
  settings.SetText(Property::Name, section.substr(kSectionPrefix.size()));
  return settings;
}

struct HostEntry {
  std::string name;
  std::string address;
};

std::vector<HostEntry> ReadHosts(const std::string& path) {
  std::vector<HostEntry> hosts;
  const base::ByteVector bytes = win::ReadWholeFile(path).value_or(base::ByteVector{});
  for (const std::string_view line : base::Split(base::AsText(bytes), '\n')) {
    const auto words = base::SplitWords(line.substr(0, line.find('#')));
    // Each word after the address is a name of its own: an address with alpha and beta gives two
    // entries, and a line of fewer than two words gives none.
    for (size_t i = 1; i < words.size(); ++i) hosts.push_back({std::string{words[i]}, std::string{words[0]}});
  }
  return hosts;
}

std::string SystemHostsFile() {
  char folder[MAX_PATH] = "";
  GetSystemDirectoryA(folder, MAX_PATH);
  return base::JoinPath(folder, "drivers\\etc\\hosts");
}

Error LeadToTelnetHost(ConnectionSettings& settings, const std::string& name) {
  // Refused before anything is changed, so the settings stay as they were.
  if (name.empty() || name.find_first_of(" \t/\\") != name.npos) return Error::HostUnknown;
  settings.SetText(Property::Type, kTelnetConnectionType);
  return settings.SetText(Property::Host, name);
}

}  // namespace

std::vector<ConnectionSettings> ListConnections() {
  std::vector<ConnectionSettings> connections;
  const std::string sections = ReadValue(nullptr, nullptr);
  for (const std::string_view section : base::Split(sections, '\0')) {
    if (!section.starts_with(kSectionPrefix)) continue;
    if (auto settings = ReadConnection(std::string{section})) connections.push_back(std::move(*settings));
  }
  return connections;
}

std::optional<ConnectionSettings> FindConnection(const std::string& name) {
  if (auto saved = ReadConnection(SectionOf(name))) return saved;
  const auto isIt = [&](const std::string& host) { return base::EqualsIgnoringCase(host, name); };
  if (std::ranges::none_of(ListHostNames(), isIt)) return std::nullopt;
  ConnectionSettings settings;
  settings.SetText(Property::Name, name);
  LeadToTelnetHost(settings, name);
  return settings;
}

Error SaveConnection(const ConnectionSettings& settings) {
  const std::string& name = settings.Text(Property::Name);
  const std::string text = ChangedSettingsText(settings);
  // A ] would end the section's header early, and a line break would turn the rest of the text
  // into further lines of the file.
  if (name.empty() || name.find(']') != name.npos || text.find_first_of("\r\n") != text.npos)
    return Error::InvalidValue;
  const std::string section = SectionOf(name);
  const bool written = WriteValue(section.c_str(), kTypeKey, settings.Text(Property::Type).c_str()) &&
                       WriteValue(section.c_str(), kSettingsKey, text.c_str());
  return written ? Error::None : Error::DirectoryNotWritable;
}

Error DeleteConnection(const std::string& name) {
  // A null key removes the whole section.
  return WriteValue(SectionOf(name).c_str(), nullptr, nullptr) ? Error::None : Error::DirectoryNotWritable;
}

Error ResolveHost(ConnectionSettings& settings, const std::string& name) {
  const auto saved = ReadConnection(SectionOf(name));
  // Here only the type and the host change, whereas a saved connection replaces all of the
  // settings.
  if (!saved) return LeadToTelnetHost(settings, name);
  settings = *saved;
  return Error::None;
}

bool SetHostsFile(const std::string& path) { return WriteValue(kOptionsSection, kHostsFileKey, path.c_str()); }

std::string HostsFile() { return ReadValue(kOptionsSection, kHostsFileKey); }

std::vector<std::string> ListHostNames() {
  const std::string chosen = HostsFile();
  std::vector<std::string> names;
  for (HostEntry& host : ReadHosts(chosen.empty() ? SystemHostsFile() : chosen)) names.push_back(std::move(host.name));
  return names;
}

std::string HostAddress(const std::string& name) {
  // There is no turning to the system's file here as in ListHostNames. The first match wins.
  for (const HostEntry& host : ReadHosts(HostsFile())) {
    if (base::EqualsIgnoringCase(host.name, name)) return host.address;
  }
  return name;
}

}  // namespace terminal::vcom
