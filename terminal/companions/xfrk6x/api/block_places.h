// Where each setting that the block carries lies in its fixed part or records, and in which form: the table by which
// the block's options and its fixed part are kept in step, both ways.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "terminal/common/settings/setting_id.h"
#include "terminal/companions/xfrk6x/api/block_layout.h"
#include "terminal/companions/xfrk6x/protocol/transfer_values.h"

namespace terminal::xfer {

// The forms: a 16-bit code, a bit of a 16-bit or 32-bit word, a byte code, a 32-bit value, a text with its capacity.
enum class PlaceForm { None, Code16, Bits16, Bits32, Byte, Value32, Text, LinkLetter };

struct Place {
  PlaceForm form = PlaceForm::None;
  void* at = nullptr;
  std::size_t capacity = 0;
};

struct Records {
  BlockLayout& layout;
  RecordA& a;
  RecordB& b;
};

inline Place PlaceOf(const Records& block, SettingId id) {
  using enum PlaceForm;
  using Id = SettingId;
  BlockLayout& l = block.layout;
  const auto text = [](auto& buffer) { return Place{Text, buffer, sizeof buffer}; };
  switch (id) {
    case Id::TransferProtocol:
      return {Code16, &l.protocolCode};
    case Id::ZyvPreset:
      return text(l.presets[0]);
    case Id::ZmodemPreset:
      return text(l.presets[1]);
    case Id::KermitPreset:
      return text(l.presets[2]);
    case Id::XmodemPreset:
      return text(l.presets[3]);
    case Id::FtpPreset:
      return text(l.presets[4]);
    case Id::TransferReceiveTimeout:
      return {Code16, &l.receiveTimeout};
    case Id::TransferStartTimeout:
      return {Code16, &l.startTimeout};
    case Id::TransferRetryLimit:
      return {Code16, &l.retryLimit};
    case Id::TransferDisposition:
      return {Code16, &l.dispositionCode};
    case Id::TransferDownloadDirectory:
      return text(l.downloadFolder);
    case Id::NewTransferDialog:
      return {Value32, &l.newTransferDialog};
    case Id::ConvertEolToSeparator:
    case Id::ConvertSeparatorToEol:
    case Id::ReadTabAsSpaces:
    case Id::WriteSpacesAsTab:
    case Id::ReadCtrlZAsEof:
    case Id::WriteCtrlZAsEof:
    case Id::DeleteTrailingSpaces:
      return {Bits16, &l.textConversionBits};
    case Id::SpacesPerTab:
      return {Code16, &l.spacesPerTab};
    case Id::Transfer8Dot3FilenameCase:
      return {Code16, &l.fileNameCase};
    case Id::TransferUnderscoresToSpaces:
    case Id::TransferSpacesToUnderscores:
    case Id::TransferReceiveAs8Dot3:
      return {Bits16, &l.fileNameBits};
    case Id::ZyvTransferType:
      return {Code16, &block.b.methodCode};
    case Id::ZyvTransferLink:
      return {LinkLetter, &block.a.presentation};
    case Id::ZyvPresentation:
      return {Byte, &block.a.presentation};
    case Id::ZyvStartCharacter:
      return {Byte, &block.a.startCharacter};
    case Id::ZyvEndCharacter:
      return {Byte, &block.a.endCharacter};
    case Id::ZyvFrameSize:
      return {Code16, &block.a.frameSize};
    case Id::ZyvWindowSize:
      return {Byte, &block.a.windowSize};
    case Id::ZyvCompression:
      return {Code16, &block.b.compression};
    case Id::ZyvFastFileTransfer:
      return {Bits32, &block.a.flags};
    case Id::ZyvStartupCommand:
      return text(block.a.startupCommand);
    case Id::ZyvHostSystem:
      return {Code16, &l.hostSystem};
    case Id::ZyvHostRecordSize:
      return {Code16, &block.b.recordSize};
    case Id::ZyvShowRecordSize:
      return {Value32, &l.showRecordSize};
    case Id::ZyvUpdateHostDirectory:
      return {Bits16, &l.flags};
    case Id::ZyvPreserveDate:
    case Id::ZyvMpeFilenames:
    case Id::ZyvMpeStream:
    case Id::ZyvQeditFormat:
    case Id::ZyvSendSpooled:
    case Id::ZyvRemoveExtension:
    case Id::ZyvShowHidden:
    case Id::ZyvSubmitPrint:
    case Id::ZyvSubmitBatch:
    case Id::ZyvKeepFile:
    case Id::ZyvPreserveCounts:
    case Id::ZyvUseBlockReads:
    case Id::ZyvTranslateCctl:
    case Id::ZyvTransferWithAttributes:
      return {Bits32, &block.b.hostOptionBits};
    case Id::ZyvFastCompression:
      return {Code16, &block.b.fastCompression};
    case Id::ZmodemTransferType:
      return {Code16, &l.zmodemMethodCode};
    case Id::ZmodemPacketSize:
      return {Code16, &l.zmodemPacketSize};
    case Id::ZmodemEscapeControlChars:
    case Id::ZmodemTranslateCharacters:
    case Id::ZmodemTranslateFilenames:
    case Id::ZmodemAutoDownload:
    case Id::ZmodemDeleteCancelledReceives:
      return {Bits16, &l.zmodemBits};
    case Id::ZmodemReceiveStartupCommand:
      return text(l.zmodemRemoteReceive);
    case Id::ZmodemSendStartupCommand:
      return text(l.zmodemRemoteSend);
    case Id::KermitTransferType:
      return {Code16, &l.kermitMethodCode};
    case Id::KermitChecksum:
      return {Code16, &l.kermitChecksum};
    case Id::KermitPacketSize:
      return {Code16, &l.kermitPacketSize};
    case Id::KermitWindowSize:
      return {Code16, &l.kermitWindowSize};
    case Id::KermitTranslateCharacters:
    case Id::KermitTranslateFilenames:
    case Id::KermitAutomaticServer:
      return {Bits16, &l.kermitBits};
    case Id::KermitReceiveStartupCommand:
      return text(l.kermitRemoteReceive);
    case Id::KermitSendStartupCommand:
      return text(l.kermitRemoteSend);
    case Id::KermitServerStartupCommand:
      return text(l.kermitRemoteServer);
    case Id::XmodemTransferType:
      return {Code16, &l.xmodemMethodCode};
    case Id::XmodemExtension:
      return {Code16, &l.xmodemExtension};
    case Id::XmodemTranslateCharacters:
      return {Bits16, &l.xmodemBits};
    case Id::FtpAnonymous:
      return {Value32, &l.ftpAnonymous};
    case Id::FtpHostName:
      return text(l.ftpHostName);
    case Id::FtpPassword:
      return text(l.ftpPassword);
    case Id::FtpTranslateCharacters:
    case Id::FtpUpdateHostDirectory:
      return {Bits16, &l.ftpBits};
    case Id::FtpUseSuiteClient:
      return {Value32, &l.ftpUseSuiteClient};
    case Id::FtpUserName:
      return text(l.ftpUserName);
    case Id::FtpTransferType:
      return {Code16, &l.ftpTypeCode};
    case Id::AutoDetectDefaultType:
      return {Byte, &l.autoDetectDefault};
    case Id::AutoDetectAsciiList:
      return text(l.extensionLists[0]);
    case Id::AutoDetectBinaryList:
      return text(l.extensionLists[1]);
    case Id::AutoDetectImageList:
      return text(l.extensionLists[2]);
    case Id::AutoDetectScanList:
      return text(l.extensionLists[3]);
    default:
      return {};
  }
}

// The letter of record A for a kind of link, and back.
constexpr char kLinkLetters[] = {'C', 'A', 'B'};

// Puts a number in its place; false for a setting that has none.
inline bool PutNumber(const Place& place, SettingId id, int value) {
  switch (place.form) {
    case PlaceForm::Code16:
      *static_cast<std::uint16_t*>(place.at) = static_cast<std::uint16_t>(ToTransferValue(id, value));
      return true;
    case PlaceForm::Bits16: {
      auto& word = *static_cast<std::uint16_t*>(place.at);
      word = static_cast<std::uint16_t>(ToTransferValue(id, value, word));
      return true;
    }
    case PlaceForm::Bits32: {
      auto& word = *static_cast<std::uint32_t*>(place.at);
      word = ToTransferValue(id, value, word);
      return true;
    }
    case PlaceForm::Byte:
      *static_cast<std::uint8_t*>(place.at) = static_cast<std::uint8_t>(ToTransferValue(id, value));
      return true;
    case PlaceForm::Value32:
      *static_cast<std::uint32_t*>(place.at) = static_cast<std::uint32_t>(value);
      return true;
    case PlaceForm::LinkLetter:
      if (value >= 0 && value < static_cast<int>(std::size(kLinkLetters)))
        *static_cast<char*>(place.at) = kLinkLetters[value];
      return true;
    default:
      return false;
  }
}

inline int TakeNumber(const Place& place, SettingId id, int otherwise) {
  switch (place.form) {
    case PlaceForm::Code16:
    case PlaceForm::Bits16:
      return FromTransferValue(id, *static_cast<const std::uint16_t*>(place.at));
    case PlaceForm::Bits32:
      return FromTransferValue(id, *static_cast<const std::uint32_t*>(place.at));
    case PlaceForm::Byte:
      return FromTransferValue(id, *static_cast<const std::uint8_t*>(place.at));
    case PlaceForm::Value32:
      return static_cast<int>(*static_cast<const std::uint32_t*>(place.at));
    case PlaceForm::LinkLetter: {
      const char letter = *static_cast<const char*>(place.at);
      for (int link = 0; link < static_cast<int>(std::size(kLinkLetters)); ++link) {
        if (kLinkLetters[link] == letter) return link;
      }
      return otherwise;
    }
    default:
      return otherwise;
  }
}

inline void PutText(const Place& place, std::string_view text) {
  if (place.form != PlaceForm::Text || place.capacity == 0) return;
  const std::size_t length = std::min(text.size(), place.capacity - 1);
  std::memcpy(place.at, text.data(), length);
  static_cast<char*>(place.at)[length] = '\0';
}

}  // namespace terminal::xfer
