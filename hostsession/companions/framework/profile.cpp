#include "hostsession/companions/framework/profile.h"

#include <windows.h>

#include <lmcons.h>
#include <shlobj.h>
#include <wincrypt.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/text.h"
#include "base/win/handles.h"

namespace q7 {

namespace {

constexpr char kSessionSection[] = "Session";
constexpr char kSettingsSection[] = "Settings";
constexpr char kExtension[] = ".q7p";
constexpr char kDefaultProfile[] = "default";
constexpr char kProductName[] = "Vantorel Host Session";
constexpr char kProductVersion[] = "6.0";

std::string ReadValue(const std::string& path, const char* section, const char* key, const char* fallback = "") {
  char buffer[1024];
  GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer, path.c_str());
  return buffer;
}

uint8_t ReadFlag(const std::string& path, const char* key, uint8_t fallback) {
  return GetPrivateProfileIntA(kSessionSection, key, fallback, path.c_str()) != 0;
}

std::string ToHex(std::span<const uint8_t> bytes) {
  std::string text;
  for (uint8_t byte : bytes) text += base::Format("%02X", byte);
  return text;
}

std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const auto byte = base::ParseNumber<uint8_t>(text.substr(i, 2), 16);
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
  }
  return bytes;
}

std::string Unprotect(std::string_view hex) {
  auto bytes = FromHex(hex);
  if (!bytes || bytes->empty()) return {};
  DATA_BLOB in{DWORD(bytes->size()), bytes->data()};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
  win::LocalMemory owner{out.pbData};
  return std::string{reinterpret_cast<const char*>(out.pbData), out.cbData};
}

std::string Protect(std::string_view text) {
  DATA_BLOB in{DWORD(text.size()), reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, L"profile", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return {};
  win::LocalMemory owner{out.pbData};
  return ToHex({out.pbData, out.cbData});
}

// A stored value of the profile, when it holds one; a setting that is never stored keeps its value.
bool ReadSetting(Session& session, const SettingRow& row) {
  if (row.flags & (kTransient | kReadOnly)) return false;
  SettingStore& store = session.application.store;
  const std::string name{row.name};
  const std::string value = ReadValue(session.profilePath, kSettingsSection, name.c_str(), "\x01");
  if (value == "\x01") return false;
  const uint32_t id = uint32_t(row.id);
  if (row.kind == SettingKind::Number) {
    const auto number = base::ParseNumber<int32_t>(value);
    return number && store.SetNumber(id, *number).has_value();
  }
  if (row.kind == SettingKind::Text) return store.SetText(id, value);
  const auto bytes = FromHex(value);
  return bytes && store.SetBinary(id, *bytes);
}

void ReadSettings(Session& session) {
  for (const SettingRow& row : SettingRows()) ReadSetting(session, row);
}

}  // namespace

std::string UserDirectory() {
  char folder[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, folder))) return {};
  std::string path = std::string{folder} + "\\Vantorel";
  CreateDirectoryA(path.c_str(), nullptr);
  path += "\\Host Session";
  CreateDirectoryA(path.c_str(), nullptr);
  return path + "\\";
}

std::string ProfilePath(std::string_view profile) {
  // Only the file part names a profile, so a profile switch cannot reach another folder.
  if (const size_t slash = profile.find_last_of("\\/:"); slash != std::string_view::npos) {
    profile.remove_prefix(slash + 1);
  }
  if (const size_t dot = profile.rfind('.'); dot != std::string_view::npos) profile = profile.substr(0, dot);
  std::string name{base::Trim(profile)};
  if (name.empty()) name = kDefaultProfile;
  return UserDirectory() + name + kExtension;
}

void ReadProfile(Session& session) {
  const std::string& path = session.profilePath;
  SessionRecord& record = session.record;
  record.format = SessionRecord::kFormat;
  record.automationPermitted = ReadFlag(path, "Automation", 1);
  record.basicEngine = ReadFlag(path, "Basic", 0);
  record.dde = ReadFlag(path, "Dde", 0);
  record.documentServer = ReadFlag(path, "DocumentServer", 0);
  record.dropServer = ReadFlag(path, "DropServer", 0);
  record.splash = ReadFlag(path, "Splash", 1);
  record.passwordRequired = ReadFlag(path, "PasswordRequired", 0);
  record.commandGroups = ReadFlag(path, "CommandGroups", 1);
  session.productVariant = int(GetPrivateProfileIntA(kSessionSection, "ProductVariant", 1, path.c_str()));
  session.productKind = GetPrivateProfileIntA(kSessionSection, "ProductKind", 1, path.c_str());
  record.sessionKind = GetPrivateProfileIntA(kSessionSection, "Kind", 1, path.c_str());
  base::CopyText(record.productName, kProductName);
  base::CopyText(record.productVersion, kProductVersion);
  std::string_view stem = path;
  stem = stem.substr(stem.find_last_of('\\') + 1);
  base::CopyText(record.profileName, stem.substr(0, stem.rfind('.')));
  base::CopyText(record.password, Unprotect(ReadValue(path, kSessionSection, "Password")));
  base::CopyText(record.requiredFile, ReadValue(path, kSessionSection, "RequiredFile"));
  // The product is registered to the user unless the profile names someone else.
  std::string owner = ReadValue(path, kSessionSection, "Owner");
  if (owner.empty()) {
    char user[UNLEN + 1] = "";
    DWORD size = sizeof user;
    if (GetUserNameA(user, &size)) owner = user;
  }
  base::CopyText(record.owner, owner);
  ReadSettings(session);
  record.ready = 1;
}

bool ReadProfileSetting(Session& session, uint32_t setting) {
  for (const SettingRow& row : SettingRows()) {
    if (uint32_t(row.id) == setting) return ReadSetting(session, row);
  }
  return false;
}

namespace {

// What a session shown in a container would have written had it not been so shown: the container's routine answers
// the command that sets the value with the one that the session saved before, or null to keep the value.
template <size_t N>
void AskSavedCommand(const Session& session, Command command, std::array<INT_PTR, N>& words) {
  if (!session.savedCommandRoutine) return;
  INT_PTR all[kCommandWords] = {};
  std::copy(words.begin(), words.end(), all);
  CommandObject* asked = CreateCommandObject(session.instance, UINT(command), UINT(CommandMode::Queued), all);
  if (!asked) return;
  if (CommandObject* saved = session.savedCommandRoutine(session.instance, asked)) {
    for (size_t word = 0; word < N; ++word) words[word] = GetCommandObjectWord(saved, UINT(word * sizeof(INT_PTR)));
  }
  FreeCommandObjects(asked);
}

int32_t NumberToWrite(const Session& session, uint32_t id) {
  std::array<INT_PTR, 2> words{INT_PTR(id), session.application.store.Number(id).value_or(0)};
  AskSavedCommand(session, Command::SetNumber, words);
  return int32_t(words[1]);
}

// The window rectangle is (left, top, right, bottom); the command that places the window takes its width and height.
std::vector<uint8_t> BinaryToWrite(const Session& session, uint32_t id) {
  std::vector<uint8_t> bytes = session.application.store.Binary(id).value_or(std::vector<uint8_t>{});
  if (id != uint32_t(Setting::WindowRectangle) || bytes.size() != 4 * sizeof(int32_t)) return bytes;
  int32_t edges[4];
  std::memcpy(edges, bytes.data(), sizeof edges);
  std::array<INT_PTR, 4> words{edges[0], edges[1], INT_PTR(edges[2]) - edges[0], INT_PTR(edges[3]) - edges[1]};
  AskSavedCommand(session, Command::PlaceWindow, words);
  const int32_t placed[4] = {int32_t(words[0]), int32_t(words[1]), int32_t(words[0] + words[2]),
                             int32_t(words[1] + words[3])};
  std::memcpy(bytes.data(), placed, sizeof placed);
  return bytes;
}

}  // namespace

bool WriteProfileSettings(const Session& session) {
  const SettingStore& store = session.application.store;
  bool written = true;
  for (const SettingRow& row : SettingRows()) {
    if (row.flags & (kTransient | kReadOnly)) continue;
    const uint32_t id = uint32_t(row.id);
    std::string value;
    if (row.kind == SettingKind::Number) {
      value = std::to_string(NumberToWrite(session, id));
    } else if (row.kind == SettingKind::Text) {
      value = store.Text(id).value_or("");
    } else {
      value = ToHex(BinaryToWrite(session, id));
    }
    const std::string name{row.name};
    written &=
        WritePrivateProfileStringA(kSettingsSection, name.c_str(), value.c_str(), session.profilePath.c_str()) != FALSE;
  }
  return written;
}

bool StorePassword(const std::string& path, std::string_view password) {
  if (password.empty()) return WritePrivateProfileStringA(kSessionSection, "Password", nullptr, path.c_str());
  const std::string hex = Protect(password);
  if (hex.empty()) return false;
  return WritePrivateProfileStringA(kSessionSection, "Password", hex.c_str(), path.c_str()) &&
         WritePrivateProfileStringA(kSessionSection, "PasswordRequired", "1", path.c_str());
}

}  // namespace q7
