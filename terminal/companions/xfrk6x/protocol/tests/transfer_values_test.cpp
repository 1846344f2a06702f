#include "terminal/companions/xfrk6x/protocol/transfer_values.h"

#include <gtest/gtest.h>

#include "terminal/common/settings/setting_values.h"

namespace terminal::xfer {
namespace {

using Id = SettingId;

template <class Enumeration>
int V(Enumeration value) {
  return static_cast<int>(value);
}

struct CodeRow {
  Id setting;
  int value;
  std::uint32_t code;
};

// The codes that the transfer libraries know the values by.
TEST(TransferValues, SettingsReachTheLibrariesAsTheirCodes) {
  const CodeRow rows[] = {
      {Id::TransferProtocol, V(TransferProtocol::Zyv), 0},
      {Id::TransferProtocol, V(TransferProtocol::Zmodem), 1},
      {Id::TransferProtocol, V(TransferProtocol::Kermit), 2},
      {Id::TransferProtocol, V(TransferProtocol::Xmodem), 3},
      {Id::TransferProtocol, V(TransferProtocol::Ftp), 4},
      {Id::TransferProtocol, V(TransferProtocol::OldZyv), 0},
      {Id::TransferDisposition, V(TransferDisposition::Append), 2},
      {Id::TransferDisposition, V(TransferDisposition::AskUser), 5},
      {Id::TransferDisposition, V(TransferDisposition::Cancel), 0},
      {Id::TransferDisposition, V(TransferDisposition::Purge), 1},
      {Id::TransferDisposition, V(TransferDisposition::Resume), 9},
      {Id::TransferDisposition, V(TransferDisposition::UseRemote), 10},
      {Id::ZyvTransferType, V(TransferMethod::Ascii), 1},
      {Id::ZyvTransferType, V(TransferMethod::Binary), 0},
      {Id::ZyvTransferType, V(TransferMethod::AutoDetect), 4},
      {Id::XmodemTransferType, V(TransferMethod::Ascii), 1},
      {Id::KermitTransferType, V(TransferMethod::Binary), 0},
      {Id::FtpTransferType, V(TransferMethod::Image), 2},
      {Id::ZyvFastFileTransfer, V(FastFileTransfer::Never), 0},
      {Id::ZyvFastFileTransfer, V(FastFileTransfer::Negotiate), 0x14},
      {Id::ZyvFastFileTransfer, V(FastFileTransfer::Always), 0x04},
      {Id::ZyvMpeFilenames, V(MpeFilenames::Mpe), 0},
      {Id::ZyvMpeFilenames, V(MpeFilenames::Posix), 1u << 18},
      {Id::ZyvMpeFilenames, V(MpeFilenames::MpeOnly), 1u << 19},
      {Id::ZyvMpeFilenames, V(MpeFilenames::Automatic), 3u << 18},
      {Id::ZmodemEscapeControlChars, 1, 1},
      {Id::ZmodemAutoDownload, 1, 2},
      {Id::ZyvPreserveDate, 1, 1u << 10},
      {Id::ZyvShowHidden, 1, 1u << 21},
      {Id::TransferRetryLimit, 7, 7},
  };
  for (const CodeRow& row : rows) {
    EXPECT_EQ(ToTransferValue(row.setting, row.value), row.code) << static_cast<int>(row.setting) << " = " << row.value;
  }
}

TEST(TransferValues, CodesComeBackAsTheSettingsValues) {
  EXPECT_EQ(FromTransferValue(Id::TransferProtocol, 3), V(TransferProtocol::Xmodem));
  EXPECT_EQ(FromTransferValue(Id::TransferProtocol, 2), V(TransferProtocol::Kermit));
  EXPECT_EQ(FromTransferValue(Id::TransferProtocol, 0), V(TransferProtocol::Zyv));
  EXPECT_EQ(FromTransferValue(Id::TransferDisposition, 8), V(TransferDisposition::Rename));
  EXPECT_EQ(FromTransferValue(Id::XmodemTransferType, 2), V(TransferMethod::AutoDetect));
  EXPECT_EQ(FromTransferValue(Id::ZyvTransferLink, 'A'), V(TransferLink::EightBit));
  EXPECT_EQ(FromTransferValue(Id::ZyvTransferLink, 'C'), V(TransferLink::SevenBit));
  EXPECT_EQ(FromTransferValue(Id::ZyvFastFileTransfer, 0x10), V(FastFileTransfer::Never));
  EXPECT_EQ(FromTransferValue(Id::ZyvFastFileTransfer, 0x04), V(FastFileTransfer::Always));
  EXPECT_EQ(FromTransferValue(Id::ZyvMpeFilenames, 1u << 19), V(MpeFilenames::MpeOnly));
  EXPECT_EQ(FromTransferValue(Id::ZmodemAutoDownload, 0x3), 1);
  EXPECT_EQ(FromTransferValue(Id::ZmodemAutoDownload, 0x1), 0);
}

// A bit of a word changes alone; the others stay as they were.
TEST(TransferValues, ABitSettingKeepsTheRestOfItsWord) {
  EXPECT_EQ(ToTransferValue(Id::ZmodemDeleteCancelledReceives, 1, 0x3), 0x7u);
  EXPECT_EQ(ToTransferValue(Id::ZmodemDeleteCancelledReceives, 0, 0x7), 0x3u);
  EXPECT_EQ(ToTransferValue(Id::ZyvFastFileTransfer, V(FastFileTransfer::Always), 0x11), 0x05u);
  EXPECT_EQ(SecondDispositionCode(V(TransferDisposition::Resume)), 0);
  EXPECT_EQ(SecondDispositionCode(V(TransferDisposition::AskUser)), 5);
  EXPECT_EQ(HostKindCode(V(HostSystem::Hp1000)), 2);
  EXPECT_EQ(HostKindCode(V(HostSystem::Vms)), 1);
  EXPECT_EQ(HostKindCode(V(HostSystem::Other)), 3);
}

}  // namespace
}  // namespace terminal::xfer
