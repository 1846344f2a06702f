// The settings that belong to no single site. Each record loads itself when it is made. The records
// pass between modules by pointer, so the order and the widths of their fields are fixed.
#pragma once

#include "ftp/common/ftp_string.h"

namespace ftp {

// All these numbers are stored.
enum class TransferType : int16_t { Ascii = 0, Binary = 1, Smart = 3, Tenex = 4 };
enum class SmartMethod : int32_t { Ascii = 0, Binary = 1, Tenex = 4, AskUser = 5 };
enum class IfExists : int16_t { AskUser = 0, Overwrite = 1, Append = 2, Cancel = 4, Skip = 8, Unique = 12 };
enum class PassthroughStyle : int32_t { SiteCommand = 1, UserAtServer = 2 };
enum class SaveType : int32_t { Ask = 0, Automatically = 1, Never = 2 };
enum class ViewType : int32_t { LocalAndSite = 0, SiteOnly = 1, SiteToSite = 2 };
enum class PaneType : int32_t { SmallIcons = 0, LargeIcons = 1, List = 2, Details = 3 };
enum class ArrangeType : int32_t { Name = 0, Date = 1, Size = 2, Type = 3, Attributes = 4 };

// How smart transfers treat each type of file. The lists hold extensions, separated by commas.
struct CSmartTypes {
  CSmartTypes();
  void SetDefaults();
  // Stops at the first missing value.
  bool Load();
  bool Save() const;
  // Null for a method that has no list.
  CFtpString* ListOf(SmartMethod method);

  SmartMethod defaultMethod = SmartMethod::AskUser;
  CFtpString ascii;
  CFtpString binary;
  CFtpString tenex;
};

struct CFtpSettings {
  CFtpSettings();
  // Leaves the download directory and the smart types alone.
  void SetDefaults();
  bool Load();
  bool Save() const;

  CFtpString emailAddress;  // the anonymous password
  CFtpString downloadDirectory;
  BOOL showDirOnConnect;
  BOOL autoHostUpdate;
  BOOL hostDateLikeDos;
  CSmartTypes smartTypes;
  BOOL disableSavePassword;
  BOOL rememberAnonymousPassword;
};

// One set for all sites; every site record carries a copy.
struct CPassthroughSettings {
  CPassthroughSettings() { Load(); }
  bool Load();
  bool Save() const;
  // The passwords count only when they are saved.
  bool Equals(const CPassthroughSettings& other) const;

  BOOL authentication = FALSE;
  CFtpString password;
  CFtpString serverName;
  PassthroughStyle style = PassthroughStyle::SiteCommand;
  CFtpString userName;
  BOOL savePassword = FALSE;
};

struct CClientViewSettings {
  CClientViewSettings();
  void SetDefaults();
  bool Load();
  bool Save() const;

  SaveType saveType;
  BOOL confirmDelete;
  BOOL quietStatus;
  TransferType transferType;
  IfExists ifExists;
  ViewType viewType;
  PaneType leftPaneType;
  PaneType rightPaneType;
  ArrangeType leftArrangeType;
  ArrangeType rightArrangeType;
  BOOL leftAutoArrange;
  BOOL rightAutoArrange;
};

// False when the stored settings forbid it.
bool PasswordsMayBeSaved();

}  // namespace ftp
