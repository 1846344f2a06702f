// An FTP site, and the user's stored sites: one registry key each. The record passes between
// modules by pointer, so the order and the widths of its fields are fixed.
#pragma once

#include "base/win/registry.h"
#include "ftp/common/settings.h"
#include "protocols/ftp/character_sets.h"

namespace ftp {

// The template of new sites. The name is reserved, in any case.
inline constexpr char kDefaultSiteName[] = "Default";
inline constexpr size_t kLongestSiteName = 255;

enum class ProxyKind : int16_t { Direct = 0, Socks = 1, Passthrough = 2 };
enum class ShortNameCase : int16_t { Upper = 1, Lower = 2, Preserve = 3 };

// The options of the translation block as the site's Translation page and its Character Sets dialog
// read and write them, by index. Each names one word of the block.
enum class TranslationOption : int {
  TabsToSpaces,
  SpacesToTabs,
  SpacesPerTab,
  ReadCtrlZ,
  WriteCtrlZ,
  DeleteSpaces,
  TranslateFiles,
  TranslateMessages,
  DetectServerKanji,
  ClientSet,
  ServerSet,
  NationalSet,
  Roman8ToIso7,
  Iso7ToRoman8,
  McsToNrc,
  NrcToMcs,
  WidenKatakana,
  NarrowKatakana,
};

// The options of ASCII transfers. "client" ones act on data to the server, "server" ones on data from it.
struct CTranslationOptions {
  // The spaces per tab and the three character sets are numbers, the other options flags. An option of
  // the other kind reads as 0, and setting it fails.
  BOOL Flag(TranslationOption option) const;
  bool SetFlag(TranslationOption option, BOOL on);
  int32_t Number(TranslationOption option) const;
  bool SetNumber(TranslationOption option, int32_t value);

  BOOL clientTabsToSpaces = TRUE;
  int32_t clientSpacesPerTab = 8;
  BOOL clientReadCtrlZ = FALSE;
  BOOL serverSpacesToTabs = FALSE;
  BOOL serverWriteCtrlZ = FALSE;
  BOOL serverDeleteSpaces = FALSE;
  BOOL translateFiles = FALSE;
  BOOL translateMessages = FALSE;
  BOOL detectServerKanji = FALSE;
  ClientCharacterSet clientSet = ClientCharacterSet::WindowsDefault;
  ServerCharacterSet serverSet = ServerCharacterSet::DecSupplemental;
  NationalSet nationalSet = NationalSet::UsAscii;
  BOOL clientRoman8ToIso7 = FALSE;
  BOOL clientMcsToNrc = FALSE;
  BOOL clientKatakana = FALSE;
  BOOL serverIso7ToRoman8 = FALSE;
  BOOL serverNrcToMcs = FALSE;
  BOOL serverKatakana = FALSE;

  bool operator==(const CTranslationOptions&) const = default;
};

struct CTranslationSettings : CTranslationOptions {
  CTranslationSettings() { SetDefaults(); }
  // Those of the site "Default" when it has all eighteen, else the fixed ones.
  void SetDefaults();
  // Both stop at the first value that fails.
  bool Load(const std::string& keyPath);
  bool Save(const std::string& keyPath) const;
  bool Equals(const CTranslationSettings& other) const { return *this == other; }
};
static_assert(sizeof(CTranslationSettings) == 18 * sizeof(int32_t));

struct CFtpSite {
  CFtpSite() { SetDefaults(); }
  void SetDefaults();

  // The record takes the name even when no such site is stored.
  bool Load(const std::string& siteName);
  bool Save() const;
  bool SaveUnlessDefault() const;
  // Fails, leaving both as they were, when the new name is taken. Afterwards this record is the site.
  bool Rename(const std::string& oldName, const std::string& newName);
  // "ftp.name.tld" gives "Name", then "Name (2)" and so on.
  void MakeUniqueName();
  bool Equals(const CFtpSite& other) const;

  CFtpString name;
  CFtpString address;
  CFtpString userName;
  CFtpString password;
  BOOL savePassword = FALSE;
  BOOL anonymous = TRUE;
  ProxyKind proxy = ProxyKind::Direct;
  int32_t port = 0;
  CFtpString account;
  int32_t connectTimeout = 0;  // seconds
  int32_t sessionTimeout = 0;
  BOOL create83 = FALSE;
  BOOL createUpper = FALSE;
  ShortNameCase case83 = ShortNameCase::Lower;
  CFtpString homeDirectory;
  BOOL directorySpoofing = FALSE;
  CTranslationSettings translation;
  BOOL passive = FALSE;
  CPassthroughSettings passthrough;
};

// All three ignore case.
bool IsDefaultSiteName(std::string_view name);
bool SiteExists(const std::string& name);
bool DeleteSite(const std::string& name);

// The names of the stored sites, "Default" among them.
class CSiteEnum {
 public:
  CSiteEnum() { Open(); }
  bool Open();
  bool Next(char* name, DWORD size);
  void Close() { key_ = {}; }

 private:
  win::RegistryKey key_;
  DWORD index_ = 0;
};

}  // namespace ftp
