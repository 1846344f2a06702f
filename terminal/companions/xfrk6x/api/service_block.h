// What the terminal hands to the transfer libraries: a copy of the transfer settings, which a caller or the library's
// dialogs may change without touching the session's, and the services that the library may ask for. It crosses a DLL
// boundary, so it is plain data and abstract interfaces.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/text.h"
#include "terminal/common/settings/setting_id.h"
#include "terminal/common/settings/setting_values.h"
#include "terminal/companions/filk6x/text/conversion.h"
#include "terminal/companions/filk6x/text/text_filter.h"
#include "terminal/companions/xfrk6x/api/block_layout.h"
#include "terminal/companions/xfrk6x/api/block_places.h"
#include "terminal/companions/xfrk6x/protocol/transfer_codes.h"
#include "terminal/companions/xfrk6x/protocol/transfer_values.h"

namespace terminal::xfer {

struct TransferServiceBlock;

enum class Direction { Send, Receive };
enum class Category { Presets = 1, General, BuiltIn, Zmodem, Kermit, Xmodem, Ftp, TextConversion };

struct StatusReport {
  const char* fileName = "";
  const char* activity = "";  // what the library is doing, in words
  Direction direction = Direction::Receive;
  uint64_t done = 0;
  uint64_t total = 0;  // 0: not known
  int errors = 0;
};

// The connection to the host, lent for a transfer.
class HostLine {
 public:
  // The received bytes that have not been consumed. Never waits.
  virtual size_t Peek(const char*& bytes) = 0;
  virtual void Consume(size_t count) = 0;
  virtual void Write(const char* bytes, size_t count) = 0;
  // How much may be written without running ahead of the line; negative when the connection is gone.
  virtual int TransmitRoom() = 0;
  // Keeps the windows alive while it waits, which is when a request to abort may arrive.
  virtual void WaitForActivity(DWORD milliseconds) = 0;

 protected:
  ~HostLine() = default;
};

// Texts that outlive a transfer, for the next one.
struct KeptTexts {
  static constexpr size_t kLogonSize = 1024;

  char ftpHost[kLogonSize];
  char ftpUser[kLogonSize];
  char ftpPassword[kLogonSize];  // scrambled
  char localName[MAX_PATH];
  char hostName[MAX_PATH];
};

// A buffer given to any of these holds MAX_PATH characters.
class TransferServices {
 public:
  // A caller of the service request says whether the control is a combo box; the library's own dialogs leave it to
  // the control's class.
  virtual void FillList(HWND dialog, int control, SettingId id, std::optional<bool> combo = std::nullopt) = 0;
  // Tells the user what is wrong, and gives the field the focus.
  virtual bool ValidateField(HWND dialog, int control, SettingId id, const TransferServiceBlock& block) = 0;
  virtual void Beep() = 0;
  virtual void ShowHelp(HWND dialog) = 0;
  virtual void WindowTitle(char* buffer) = 0;

  // Makes the block's values, and what a preset has asked for besides, the session's settings.
  virtual void StoreOptions(const TransferServiceBlock& block) = 0;
  virtual void ClearPendingSettings() = 0;
  virtual void ResetCategory(TransferServiceBlock& block, Category category) = 0;
  virtual void ApplySideEffects(TransferServiceBlock& block, SettingId changed) = 0;

  // These are about the preset that the block names for its protocol.
  virtual bool PresetMatches(const TransferServiceBlock& block) = 0;
  virtual void ApplyPreset(TransferServiceBlock& block) = 0;
  // The n-th preset of a protocol, in English; false after the last.
  virtual bool PresetName(TransferProtocol protocol, int index, char* buffer) = 0;
  virtual void LocalizePresetName(char* buffer) = 0;

  virtual void ScramblePassword(char* buffer) = 0;
  virtual void UnscramblePassword(char* buffer) = 0;
  virtual KeptTexts& Kept() = 0;

  // For the transfer dialog: runs one transfer with the block's protocol, and reports a failure.
  virtual Status RunTransfer(const TransferServiceBlock& block, Direction direction, const char* local,
                             const char* remote) = 0;

 protected:
  ~TransferServices() = default;
};

struct TransferOption {
  SettingId id;
  Category category;
  bool isText;
  bool locked;
  int number;
  char text[MAX_PATH];
};

struct TransferServiceBlock {
  static constexpr size_t kMostOptions = 112;
  static constexpr size_t kLogonTextLength = 512;

  // First, so that a library that knows only the fixed part finds it where the block begins.
  BlockLayout layout;
  RecordA recordA;
  RecordB recordB;
  RecordC recordC;
  RecordD recordD;
  char logonText[kLogonTextLength];

  HWND owner;
  TransferServices* services;
  HostLine* line;

  bool unattended;  // nobody is there to answer a question
  bool setupDisabled;
  bool hostStarted;
  bool sevenBitLine;
  char connectedHost[MAX_PATH];
  filk::Conversion toHost;
  filk::Conversion toLocal;
  bool attributesOnly;   // a receive asks for the host file's attributes and not for its data
  char usingText[1025];  // a send's file description for the host, without line ends
  char detail[256];      // from the library: what the host or the system said about a failure

  size_t optionCount;
  TransferOption options[kMostOptions];

  // Null when the block does not carry the setting; the other accessors are only for those that it does.
  const TransferOption* Find(SettingId id) const {
    const TransferOption* found = std::ranges::find(options, options + optionCount, id, &TransferOption::id);
    return found == options + optionCount ? nullptr : found;
  }
  TransferOption& At(SettingId id) { return options[Find(id) - options]; }

  int Number(SettingId id) const { return Find(id)->number; }
  bool IsOn(SettingId id) const { return Number(id) != 0; }
  template <class Enumeration>
  Enumeration As(SettingId id) const {
    return static_cast<Enumeration>(Number(id));
  }
  const char* Text(SettingId id) const { return Find(id)->text; }
  // Points the fixed part at this block's own records; again after the block is copied.
  void LinkRecords() {
    layout.recordA = &recordA;
    layout.recordB = &recordB;
    layout.recordC = &recordC;
    layout.recordD = &recordD;
    recordD.logonText = logonText;
  }

  // The protocol as the fixed part gives it, in the libraries' code.
  TransferProtocol Protocol() const {
    return static_cast<TransferProtocol>(FromTransferValue(SettingId::TransferProtocol, layout.protocolCode));
  }

  // Each keeps the fixed part in step.
  template <class Value>
  void Set(SettingId id, Value value) {
    At(id).number = static_cast<int>(value);
    PutNumber(PlaceOf(Places(), id), id, static_cast<int>(value));
  }
  void SetText(SettingId id, std::string_view text) {
    base::CopyText(At(id).text, text);
    PutText(PlaceOf(Places(), id), At(id).text);
  }

  // What a library has written into the fixed part becomes the block's options.
  void TakeFromLayout() {
    for (TransferOption& option : std::span(options, optionCount)) {
      const Place place = PlaceOf(Places(), option.id);
      if (place.form == PlaceForm::Text) {
        base::CopyText(option.text, std::string_view{static_cast<const char*>(place.at)});
      } else {
        option.number = TakeNumber(place, option.id, option.number);
      }
    }
  }
  Records Places() { return {layout, recordA, recordB}; }

  // A request about this block to the terminal, through the callback of the fixed part.
  std::uint32_t Ask(ServiceRequest request, std::uintptr_t in = 0, HWND context = nullptr) {
    if (!layout.callback) return 0;
    return layout.callback(context ? context : owner, request, in, reinterpret_cast<std::uintptr_t>(this));
  }
};

// The settings in which each protocol keeps what they all have; SettingId::None where it has no such choice.
struct ProtocolSettings {
  SettingId method;
  SettingId translateCharacters;
  SettingId translateNames;
  SettingId preset;
};

constexpr ProtocolSettings SettingsOf(TransferProtocol protocol) {
  using enum SettingId;
  switch (protocol) {
    case terminal::TransferProtocol::Zmodem:
      return {ZmodemTransferType, ZmodemTranslateCharacters, ZmodemTranslateFilenames, ZmodemPreset};
    case terminal::TransferProtocol::Xmodem:
      return {XmodemTransferType, XmodemTranslateCharacters, None, XmodemPreset};
    case terminal::TransferProtocol::Kermit:
      return {KermitTransferType, KermitTranslateCharacters, KermitTranslateFilenames, KermitPreset};
    case terminal::TransferProtocol::Ftp:
      return {FtpTransferType, FtpTranslateCharacters, None, FtpPreset};
    default:
      return {ZyvTransferType, None, None, ZyvPreset};
  }
}

}  // namespace terminal::xfer
