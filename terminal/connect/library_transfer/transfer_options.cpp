/*
 * Carries the terminal's settings into the service block of the transfer libraries, and the
 * options of a block back into the settings. A block holds many values more than once: in its list
 * of options, in its fixed layout and in the records A to D. NewTransferServiceBlock fills the
 * list, then has InitTransferServiceBlock write the layout, which in turn calls FillTransferSetup
 * for records A to C. StoreTransferOptions takes the way back from the option list alone. A new
 * setting therefore has to be added in each form that is to carry it, and a change to an option
 * may have to be repeated in a record, which is the work of ApplyPresetSideEffects.
 */
#include "terminal/connect/library_transfer/transfer_options.h"

#include <cstring>
#include <set>

#include "base/scope_guard.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/host_text.h"
#include "terminal/connect/library_transfer/transfer_presets.h"
#include "terminal/connect/library_transfer/transfer_services.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

using Id = SettingId;
using xfer::Category;
using xfer::TransferOption;
using xfer::TransferServiceBlock;

// MatchTransferFileType refuses longer entries: "txt" fits, "html" does not.
constexpr size_t kLongestExtension = 3;
// The position in this array is also the index into the extension lists of record B and of the
// fixed layout, so the order is part of what the libraries read.
constexpr Id kExtensionLists[] = {Id::AutoDetectAsciiList, Id::AutoDetectBinaryList, Id::AutoDetectImageList,
                                  Id::AutoDetectScanList};

// What the libraries read but never change.
constexpr Category kReadOnly{};

// The category goes into each option made from the group. It decides which options
// ResetTransferCategory resets, and whether StoreTransferOptions writes them back.
struct OptionGroup {
  Category category;
  std::vector<Id> ids;
};

// In the order in which they are stored back.
const OptionGroup kOptionGroups[] = {
    {Category::Presets,
     {Id::TransferProtocol, Id::ZyvPreset, Id::ZmodemPreset, Id::KermitPreset, Id::XmodemPreset, Id::FtpPreset}},
    {Category::General,
     {Id::TransferReceiveTimeout, Id::TransferStartTimeout, Id::TransferRetryLimit, Id::TransferDisposition,
      Id::TransferDownloadDirectory, Id::NewTransferDialog}},
    {Category::TextConversion,
     {Id::ConvertEolToSeparator, Id::ConvertSeparatorToEol, Id::ReadTabAsSpaces, Id::WriteSpacesAsTab,
      Id::ReadCtrlZAsEof, Id::WriteCtrlZAsEof, Id::DeleteTrailingSpaces, Id::SpacesPerTab,
      Id::TransferUnderscoresToSpaces, Id::TransferSpacesToUnderscores, Id::TransferReceiveAs8Dot3,
      Id::Transfer8Dot3FilenameCase}},
    {Category::BuiltIn,
     {Id::ZyvTransferLink,       Id::ZyvPresentation,     Id::ZyvStartCharacter,    Id::ZyvEndCharacter,
      Id::ZyvFrameSize,          Id::ZyvWindowSize,       Id::ZyvTransferType,      Id::ZyvCompression,
      Id::ZyvFastCompression,    Id::ZyvFastFileTransfer, Id::ZyvPreserveDate,      Id::ZyvStartupCommand,
      Id::ZyvHostSystem,         Id::ZyvHostRecordSize,   Id::ZyvShowRecordSize,    Id::ZyvUpdateHostDirectory,
      Id::ZyvMpeFilenames,       Id::ZyvMpeStream,        Id::ZyvQeditFormat,       Id::ZyvSendSpooled,
      Id::ZyvRemoveExtension,    Id::ZyvShowHidden,       Id::ZyvSubmitPrint,       Id::ZyvSubmitBatch,
      Id::ZyvKeepFile,           Id::ZyvPreserveCounts,   Id::ZyvUseBlockReads,     Id::ZyvTranslateCctl,
      Id::AutoDetectDefaultType, Id::AutoDetectAsciiList, Id::AutoDetectBinaryList, Id::AutoDetectImageList,
      Id::AutoDetectScanList}},
    {Category::Zmodem,
     {Id::ZmodemTransferType, Id::ZmodemPacketSize, Id::ZmodemEscapeControlChars, Id::ZmodemTranslateCharacters,
      Id::ZmodemTranslateFilenames, Id::ZmodemAutoDownload, Id::ZmodemDeleteCancelledReceives,
      Id::ZmodemReceiveStartupCommand, Id::ZmodemSendStartupCommand}},
    {Category::Kermit,
     {Id::KermitTransferType, Id::KermitChecksum, Id::KermitPacketSize, Id::KermitWindowSize,
      Id::KermitTranslateCharacters, Id::KermitTranslateFilenames, Id::KermitAutomaticServer,
      Id::KermitReceiveStartupCommand, Id::KermitSendStartupCommand, Id::KermitServerStartupCommand}},
    {Category::Xmodem, {Id::XmodemTransferType, Id::XmodemExtension, Id::XmodemTranslateCharacters}},
    {Category::Ftp,
     {Id::FtpTransferType, Id::FtpUserName, Id::FtpPassword, Id::FtpAnonymous, Id::FtpHostName, Id::FtpUseSuiteClient,
      Id::FtpTranslateCharacters, Id::FtpUpdateHostDirectory}},
    {kReadOnly,
     {Id::KermitSendStartCharacter, Id::KermitSendEndCharacter, Id::KermitReceiveStartCharacter,
      Id::KermitReceiveEndCharacter, Id::EnableFileTransferReceive, Id::EnableFileTransferSend,
      Id::HostTriggerCharacter, Id::EnqAck, Id::ZyvTransferWithAttributes}},
};

// How packets are marked on each kind of link, in the order of TransferLink.
struct LinkMarks {
  char presentation;
  // Zero where the link brings no marks; the start and end characters then stay as they are.
  char start;
  char end;
};
// Indexed directly by the number of ZyvTransferLink, so a further link needs a row here. Link 0
// takes '(' and ')', link 1 the codes 2 and 3, and link 2 changes the presentation only.
constexpr LinkMarks kLinkMarks[] = {{'C', '(', ')'}, {'A', 2, 3}, {'B', 0, 0}};

// Record B's host-option word after the built-in protocol's options return to their defaults.
constexpr std::uint32_t kDefaultHostOptionBits = 512;

// Covers the filled entries only, not the rest of the array. The span points into the block and is
// good only as long as the block lives.
std::span<const TransferOption> OptionsOf(const TransferServiceBlock& block) {
  return {block.options, block.optionCount};
}

// With translation disabled the conversion carries nothing but its direction; otherwise it is the
// one for text files, national set included.
filk::Conversion ConversionFor(filk::Direction direction) {
  return IsSettingOn(Id::DisableTranslation) ? filk::Conversion{direction}
                                             : TextFileConversion(direction, HostSide::WithNationalSet);
}

// Writes a setting only where the block's value differs. A password that is not to be saved is
// stored with recording suppressed, so that it does not end up in a recorded script. The earlier
// suppression is part of the new value and returns at the end of the scope, so a caller's own
// suppression is not lifted.
void StoreOption(const TransferOption& option) {
  if (!option.isText) {
    if (GetSetting(option.id) != option.number) SetSetting(option.id, option.number);
    return;
  }
  const bool secret = option.id == Id::FtpPassword && !IsSettingOn(Id::SavePasswords);
  const base::ScopedValue unrecorded{Scripts().recordingSuppressed, Scripts().recordingSuppressed || secret};
  if (!SettingTextEquals(option.id, option.text)) SetSettingText(option.id, option.text);
}

// The settings whose locks the fixed part carries, in the order of its lock words.
constexpr Id kLockedSettings[xfer::BlockLayout::kLockCount] = {
    Id::TransferProtocol,
    Id::TransferReceiveTimeout,
    Id::TransferStartTimeout,
    Id::TransferRetryLimit,
    Id::TransferDisposition,
    Id::TransferDownloadDirectory,
    Id::TransferUnderscoresToSpaces,
    Id::TransferSpacesToUnderscores,
    Id::Transfer8Dot3FilenameCase,
    Id::TransferReceiveAs8Dot3,
    Id::ZyvMpeFilenames,
    Id::ZyvMpeStream,
    Id::ZyvQeditFormat,
    Id::ZyvSendSpooled,
    Id::ZyvRemoveExtension,
    Id::ZyvTransferLink,
    Id::ZyvFrameSize,
    Id::ZyvWindowSize,
    Id::ZyvTransferType,
    Id::ZyvCompression,
    Id::ZyvFastCompression,
    Id::ZyvFastFileTransfer,
    Id::ZyvPreserveDate,
    Id::ZyvStartupCommand,
    Id::ZyvHostSystem,
    Id::ZyvHostRecordSize,
    Id::ZyvShowHidden,
    Id::ZyvSubmitBatch,
    Id::ZyvSubmitPrint,
    Id::ZyvKeepFile,
    Id::ZyvPreserveCounts,
    Id::ZyvUseBlockReads,
    Id::ZyvTranslateCctl,
    Id::FtpTranslateCharacters,
    Id::FtpTransferType,
    Id::FtpUserName,
    Id::FtpPassword,
    Id::FtpHostName,
    Id::ZmodemTransferType,
    Id::ZmodemPacketSize,
    Id::ZmodemTranslateCharacters,
    Id::ZmodemAutoDownload,
    Id::ZmodemDeleteCancelledReceives,
    Id::ZmodemReceiveStartupCommand,
    Id::ZmodemSendStartupCommand,
    Id::ZmodemTranslateFilenames,
    Id::KermitTransferType,
    Id::KermitChecksum,
    Id::KermitPacketSize,
    Id::KermitWindowSize,
    Id::KermitTranslateCharacters,
    Id::KermitAutomaticServer,
    Id::KermitReceiveStartupCommand,
    Id::KermitSendStartupCommand,
    Id::KermitServerStartupCommand,
    Id::KermitTranslateFilenames,
    Id::XmodemTransferType,
    Id::XmodemExtension,
    Id::XmodemTranslateCharacters,
    Id::ConvertEolToSeparator,
    Id::ConvertSeparatorToEol,
    Id::ReadTabAsSpaces,
    Id::WriteSpacesAsTab,
    Id::ReadCtrlZAsEof,
    Id::WriteCtrlZAsEof,
    Id::DeleteTrailingSpaces,
    Id::SpacesPerTab,
    Id::AutoDetectAsciiList,
    Id::AutoDetectBinaryList,
    Id::AutoDetectImageList,
    Id::AutoDetectScanList,
    Id::AutoDetectDefaultType,
};

// The language of the language library: French and German in their first five countries, Swedish of Sweden and
// Japanese give their own; any other, none.
xfer::BlockLanguage LanguageCode() {
  // Both SUBLANG_FRENCH and SUBLANG_GERMAN are 1, so the sublanguages 1 to 5 pass, while the
  // neutral 0 and anything from 6 on give Other.
  constexpr int kCountries = 5;
  const LANGID language = usek::LibraryLanguage();
  const int country = SUBLANGID(language);
  switch (PRIMARYLANGID(language)) {
    case LANG_FRENCH:
      return country >= SUBLANG_FRENCH && country < SUBLANG_FRENCH + kCountries ? xfer::BlockLanguage::French
                                                                                : xfer::BlockLanguage::Other;
    case LANG_GERMAN:
      return country >= SUBLANG_GERMAN && country < SUBLANG_GERMAN + kCountries ? xfer::BlockLanguage::German
                                                                                : xfer::BlockLanguage::Other;
    case LANG_SWEDISH:
      return country == SUBLANG_SWEDISH ? xfer::BlockLanguage::Swedish : xfer::BlockLanguage::Other;
    case LANG_JAPANESE:
      return xfer::BlockLanguage::Japanese;
    default:
      return xfer::BlockLanguage::Other;
  }
}

// Keeps the low 16 bits: -1 becomes 65535.
std::uint16_t Word(Id id) { return static_cast<std::uint16_t>(GetSetting(id)); }
// For settings whose numbers differ between the terminal and the libraries; Word passes the
// terminal's number on as it is.
std::uint16_t Code(Id id) { return static_cast<std::uint16_t>(xfer::ToTransferValue(id, GetSetting(id))); }

// Takes the array by reference, so its size is still known when the text is copied, and a bare
// pointer does not compile.
template <std::size_t N>
void CopySetting(char (&target)[N], Id id) {
  base::CopyText(target, GetSettingString(id));
}

// The 3-D look of the older systems' dialogs, for a library that wants its dialogs to match; only where the library
// that gives it is loaded already.
void* DialogSubclassing() {
  // GetModuleHandleA neither loads the library nor adds a reference to it, so the procedure can be
  // called only while something else keeps the library loaded. The result is also null where the
  // export is missing.
  const HMODULE ctl3d = GetModuleHandleA("ctl3d32.dll");
  return ctl3d ? reinterpret_cast<void*>(GetProcAddress(ctl3d, "Ctl3dSubclassDlgEx")) : nullptr;
}

// The bits of several settings in one word.
std::uint16_t Bits(std::initializer_list<Id> ids) {
  // Each pass hands the word so far to ToTransferValue, which adds the setting's part to it. A
  // setting with any value other than 0 counts as 1. The result is cut to 16 bits, so this serves
  // only settings whose bits lie in the low half.
  std::uint32_t word = 0;
  for (const Id id : ids) word = xfer::ToTransferValue(id, GetSetting(id) != 0 ? 1 : 0, word);
  return static_cast<std::uint16_t>(word);
}

// The national replacement sets 1-12 in the libraries' numbers.
constexpr std::uint16_t kNationalSetCodes[] = {2, 4, 6, 7, 9, 11, 13, 14, 15, 16, 10, 17};
// The cases 0 to 2 are passed on; any other value becomes 0.
constexpr int kLastFileNameCase = 2;
// Stands in record A's trace value when Trace is 0 but EventTrace is on.
constexpr std::uint16_t kTracedWithoutLog = 2;

}  // namespace

// Reads the settings, not the options of the block, so calling it again discards what was changed
// in records A to C since. From the block it takes `unattended`, which has to be set before.
// Record D is left alone, and the disposition code is left at 0 for InitTransferServiceBlock to
// fill in.
void FillTransferSetup(TransferServiceBlock& block) {
  xfer::RecordA& a = block.recordA;
  a.size = xfer::RecordA::kSize;
  CopySetting(a.startupCommand, Id::ZyvStartupCommand);
  a.receiveTimeout = a.receiveTimeoutAgain = Word(Id::TransferReceiveTimeout);
  a.startCharacter = static_cast<std::uint8_t>(GetSetting(Id::ZyvStartCharacter));
  a.endCharacter = static_cast<std::uint8_t>(GetSetting(Id::ZyvEndCharacter));
  a.terminator = static_cast<std::uint8_t>(GetSetting(Id::ZyvFrameTerminator));
  a.frameSize = Word(Id::ZyvFrameSize);
  a.presentation = static_cast<char>(GetSetting(Id::ZyvPresentation));
  a.windowSize = static_cast<std::uint8_t>(GetSetting(Id::ZyvWindowSize));
  CopySetting(a.extraCharacters, Id::ZyvExtraCharacters);
  // Counted in the copy rather than in the setting, so the count matches the characters that the
  // record really holds.
  a.extraCount = static_cast<std::uint8_t>(std::string_view{a.extraCharacters}.size());
  a.retryLimit = Word(Id::TransferRetryLimit);
  a.zero338 = 0;
  a.traceValue = Word(Id::Trace);
  if (a.traceValue == 0 && IsSettingOn(Id::EventTrace)) a.traceValue = kTracedWithoutLog;
  a.hostKind = xfer::HostKindCode(GetSetting(Id::ZyvHostSystem));
  // One word gathers a setting in the libraries' form and three flags. The host-initiated flag
  // comes from the running state of the terminal, not from a setting, so it is right only for the
  // moment at which the block is filled.
  a.flags = xfer::ToTransferValue(Id::ZyvFastFileTransfer, GetSetting(Id::ZyvFastFileTransfer)) |
            (App().state.Has(AppState::HostCommandRuns) ? xfer::kHostInitiated : 0) |
            (IsSettingOn(Id::EnqAck) ? xfer::kEnqAck : 0) |
            (IsSettingOn(Id::ZyvUseCtermFrameSize) ? xfer::kForceCtermFrameSize : 0);
  a.startTimeout = Word(Id::TransferStartTimeout);
  base::CopyText(a.userDirectory, GetUserDirectory());

  xfer::RecordB& b = block.recordB;
  b.size = xfer::RecordB::kSize;
  b.methodCode = Code(Id::ZyvTransferType);
  b.dispositionCode = 0;
  b.compression = Word(Id::ZyvCompression);
  // Starts from 0 and is rebuilt as a whole: each call takes the word so far and returns it with
  // one more setting in it. The two flags after the loop come from the block and the recorder, not
  // from settings.
  std::uint32_t hostOptions = 0;
  for (const Id id :
       {Id::ZyvMpeFilenames, Id::ZyvMpeStream, Id::ZyvQeditFormat, Id::ZyvSendSpooled, Id::ZyvRemoveExtension,
        Id::ZyvShowHidden, Id::ZyvSubmitPrint, Id::ZyvSubmitBatch, Id::ZyvKeepFile, Id::ZyvPreserveCounts,
        Id::ZyvUseBlockReads, Id::ZyvTranslateCctl, Id::ZyvPreserveDate, Id::ZyvTransferWithAttributes}) {
    hostOptions = xfer::ToTransferValue(id, GetSetting(id), hostOptions);
  }
  // Set while the block is marked unattended, which NewTransferServiceBlock does when a script is
  // running.
  if (block.unattended) hostOptions |= xfer::kGlobalTolerance;
  if (Scripts().IsRecording()) hostOptions |= xfer::kRecorderOn;
  b.hostOptionBits = hostOptions;
  b.recordSize = Word(Id::ZyvHostRecordSize);
  b.zero14 = 0;
  const auto mpe = GetSettingAs<MpeFilenames>(Id::ZyvMpeFilenames);
  // The setting MpeFilenames::Automatic shows both the Posix and the MPE-only choice, while Posix
  // and MpeOnly show one each. kHostDirectoryOff is the reverse of its setting: the bit is set
  // when EnableHostDirectory is off.
  b.displayBits = (IsSettingOn(Id::ZyvShowHostDirectory) ? xfer::kShowHostDirectory : 0) |
                  (IsSettingOn(Id::ZyvUpdateHostDirectory) ? xfer::kUpdateHostDirectoryShown : 0) |
                  (IsSettingOn(Id::EnableHostDirectory) ? 0 : xfer::kHostDirectoryOff) |
                  (mpe == MpeFilenames::Posix || mpe == MpeFilenames::Automatic ? xfer::kMpePosixShown : 0) |
                  (mpe == MpeFilenames::MpeOnly || mpe == MpeFilenames::Automatic ? xfer::kMpeOnlyShown : 0) |
                  (IsSettingOn(Id::ZyvMpeStream) ? xfer::kMpeStreamShown : 0) |
                  (IsSettingOn(Id::ZyvShowHidden) ? xfer::kShowHidden : 0);
  b.six = xfer::RecordB::kSix;
  b.fastCompression = Word(Id::ZyvFastCompression);
  b.allowSend = GetSetting(Id::EnableFileTransferSend);
  b.allowReceive = GetSetting(Id::EnableFileTransferReceive);
  b.autoDetectDefault = static_cast<std::uint8_t>(GetSetting(Id::AutoDetectDefaultType));
  for (size_t i = 0; i < std::size(kExtensionLists); ++i) CopySetting(b.extensionLists[i], kExtensionLists[i]);

  xfer::RecordC& c = block.recordC;
  c.size = xfer::RecordC::kSize;
  // Seven settings share one word here, which the record keeps as two bytes: a word of 0x0103
  // gives line bits 0x03 and file bits 0x01. InitTransferServiceBlock joins them again for the
  // fixed layout.
  const std::uint16_t lineAndFile =
      Bits({Id::ConvertEolToSeparator, Id::ConvertSeparatorToEol, Id::ReadTabAsSpaces, Id::WriteSpacesAsTab,
            Id::ReadCtrlZAsEof, Id::WriteCtrlZAsEof, Id::DeleteTrailingSpaces});
  c.lineBits = static_cast<std::uint8_t>(lineAndFile);
  c.fileBits = static_cast<std::uint8_t>(lineAndFile >> 8);
  c.spacesPerTab = Word(Id::SpacesPerTab);
  const CharsetPair toHost = GetCharsetPair(filk::Direction::ToHost);
  // Disabled translation needs both the zero codes and the marker for untranslated sets. Otherwise
  // the two character sets come from the pair towards the host; the pair towards the local side
  // gives its translation code only.
  if (IsSettingOn(Id::DisableTranslation)) {
    c.toHostCode = c.toLocalCode = 0;
    c.firstSet = c.secondSet = xfer::RecordC::kUntranslatedSet;
  } else {
    c.toHostCode = static_cast<std::uint16_t>(toHost.translation);
    c.toLocalCode = static_cast<std::uint16_t>(GetCharsetPair(filk::Direction::ToLocal).translation);
    c.firstSet = static_cast<std::uint16_t>(toHost.first);
    c.secondSet = static_cast<std::uint16_t>(toHost.second);
  }
  // The setting counts from 1 and the table from 0: set 1 gives 2, set 3 gives 6 and set 11 gives
  // 10. A setting of 0, or one beyond 12, gives 0, which is not in the table.
  const int national = GetSetting(Id::NationalReplacementSet);
  c.nationalSetCode =
      national >= 1 && national <= static_cast<int>(std::size(kNationalSetCodes)) ? kNationalSetCodes[national - 1] : 0;
  c.fileNameBits = Bits({Id::TransferSpacesToUnderscores, Id::TransferUnderscoresToSpaces, Id::TransferReceiveAs8Dot3});
  const int nameCase = GetSetting(Id::Transfer8Dot3FilenameCase);
  c.fileNameCase = static_cast<std::uint16_t>(nameCase >= 0 && nameCase <= kLastFileNameCase ? nameCase : 0);
}

// Fills the fixed layout and all four records. The caller has to set the owner, `unattended` and
// `setupDisabled` first, since they are copied from the block here. `hostStarted` reaches the
// layout only, not the block's own member of that name. Like FillTransferSetup it reads the
// settings and not the options.
void InitTransferServiceBlock(TransferServiceBlock& block, bool hostStarted) {
  xfer::BlockLayout& layout = block.layout;
  block.LinkRecords();
  layout.size = xfer::BlockLayout::kSize;
  layout.owner = block.owner;
  // The log-on texts and file names kept from earlier transfers go in here, so a new block
  // continues where the last one ended.
  const xfer::KeptTexts& kept = TerminalTransferServices().Kept();
  base::CopyText(layout.logonTexts[0], kept.ftpHost);
  base::CopyText(layout.logonTexts[1], kept.ftpUser);
  base::CopyText(layout.logonTexts[2], kept.ftpPassword);
  base::CopyText(layout.keptTexts[0], kept.localName);
  base::CopyText(layout.keptTexts[1], kept.hostName);
  layout.callback = TransferServiceCallback;
  // The address of a status word that outlives the block, not a copy; RunTransferSetupDialog hands
  // the same word to the library.
  layout.statusWord = &TransferStatusWord();
  const KeptLogonRecord& logon = KeptLogon();
  // Record D takes the kept log-on in two parts, each with a flag and its bytes. The copies go by
  // the size of the record's fields, so the kept arrays must not be shorter than those.
  block.recordD.hasBefore = logon.value1;
  std::memcpy(&block.recordD.before, logon.bytes1, sizeof block.recordD.before);
  block.recordD.hasSince = logon.value2;
  std::memcpy(&block.recordD.since, logon.bytes2, sizeof block.recordD.since);
  base::CopyText(block.logonText, logon.text);
  layout.subclassDialog = DialogSubclassing();
  layout.language = LanguageCode();
  layout.hostStarted = hostStarted ? 1 : 0;

  // Comes before the next two statements, because it sets the disposition code to 0 and builds the
  // host options anew; a kept log-on bit added earlier would be lost.
  FillTransferSetup(block);
  block.recordB.dispositionCode = xfer::SecondDispositionCode(GetSetting(Id::TransferDisposition));
  // The mask lets just the log-on part of the kept word through; the other host options come from
  // the present settings.
  block.recordB.hostOptionBits |= logon.hostOptionBits & xfer::kKeptLogonBit;

  layout.flags = (block.unattended ? xfer::kUnattended : 0) | (Scripts().IsRecording() ? xfer::kRecording : 0) |
                 Bits({Id::ZyvUpdateHostDirectory});
  layout.setupDisabled = block.setupDisabled ? 1 : 0;
  layout.protocolCode = Code(Id::TransferProtocol);
  layout.newTransferDialog = GetSetting(Id::NewTransferDialog);
  // The order gives each protocol its slot in the layout, so it must not be changed or sorted.
  const Id presets[] = {Id::ZyvPreset, Id::ZmodemPreset, Id::KermitPreset, Id::XmodemPreset, Id::FtpPreset};
  for (size_t i = 0; i < std::size(presets); ++i) CopySetting(layout.presets[i], presets[i]);
  layout.receiveTimeout = Word(Id::TransferReceiveTimeout);
  layout.startTimeout = Word(Id::TransferStartTimeout);
  layout.retryLimit = Word(Id::TransferRetryLimit);
  layout.dispositionCode = Code(Id::TransferDisposition);
  const vcom::Connection& connection = CurrentConnection();
  // Only a serial connection has a speed to tell; for any other type the field is left as it was.
  if (base::StartsWithIgnoringCase(connection.Text(vcom::Property::Type), "COM"))
    layout.lineSpeed = static_cast<std::uint16_t>(connection.Number(vcom::Property::Baud));
  layout.connection = const_cast<vcom::Connection*>(&connection);
  // The procedure is handed over only while something is traced, so without tracing the libraries
  // get none. The layout and record A each have a field for it, and both are set together.
  if (IsSettingOn(Id::EventTrace) || GetSettingAs<TrafficTrace>(Id::Trace) != TrafficTrace::Off) {
    layout.traceProcedure = TransferTraceProc;
    block.recordA.traceProcedure = reinterpret_cast<void*>(TransferTraceProc);
  }
  CopySetting(layout.downloadFolder, Id::TransferDownloadDirectory);
  layout.six = 6;
  // The text conversion as record C holds it.
  const xfer::RecordC& text = block.recordC;
  // Taken from record C and not from the settings again, so the two forms cannot differ; this
  // needs FillTransferSetup to have run. The shift binds more tightly than the `|`, which puts the
  // file bits in the high byte.
  layout.textConversionBits = static_cast<std::uint16_t>(text.lineBits | text.fileBits << 8);
  layout.spacesPerTab = text.spacesPerTab;
  // The order of these five words is the layout's order.
  const std::uint16_t words[] = {text.toHostCode, text.toLocalCode, text.firstSet, text.secondSet,
                                 text.nationalSetCode};
  std::ranges::copy(words, layout.recordWords);
  layout.fileNameBits = text.fileNameBits;
  layout.fileNameCase = text.fileNameCase;
  layout.hostSystem = Word(Id::ZyvHostSystem);
  layout.showRecordSize = GetSetting(Id::ZyvShowRecordSize);

  layout.zmodemMethodCode = Code(Id::ZmodemTransferType);
  // Both conditions count: with a binary method the flag stays off even if character translation
  // is on.
  layout.zmodemAsciiTranslated = GetSettingAs<TransferMethod>(Id::ZmodemTransferType) == TransferMethod::Ascii &&
                                 IsSettingOn(Id::ZmodemTranslateCharacters);
  CopySetting(layout.zmodemRemoteReceive, Id::ZmodemReceiveStartupCommand);
  CopySetting(layout.zmodemRemoteSend, Id::ZmodemSendStartupCommand);
  layout.zmodemPacketSize = Word(Id::ZmodemPacketSize);
  layout.zmodemBits = Bits({Id::ZmodemEscapeControlChars, Id::ZmodemAutoDownload, Id::ZmodemDeleteCancelledReceives,
                            Id::ZmodemTranslateCharacters, Id::ZmodemTranslateFilenames});
  layout.ten = 10;
  layout.kermitMethodCode = Code(Id::KermitTransferType);
  layout.kermitChecksum = Word(Id::KermitChecksum);
  layout.kermitPacketSize = Word(Id::KermitPacketSize);
  layout.kermitWindowSize = Word(Id::KermitWindowSize);
  layout.kermitBits = Bits({Id::KermitTranslateCharacters, Id::KermitAutomaticServer, Id::KermitTranslateFilenames});
  layout.kermitSendStart = Word(Id::KermitSendStartCharacter);
  layout.kermitSendEnd = Word(Id::KermitSendEndCharacter);
  layout.kermitReceiveStart = Word(Id::KermitReceiveStartCharacter);
  layout.kermitReceiveEnd = Word(Id::KermitReceiveEndCharacter);
  CopySetting(layout.kermitRemoteReceive, Id::KermitReceiveStartupCommand);
  CopySetting(layout.kermitRemoteSend, Id::KermitSendStartupCommand);
  CopySetting(layout.kermitRemoteServer, Id::KermitServerStartupCommand);
  layout.xmodemMethodCode = Code(Id::XmodemTransferType);
  // The terminal keeps CRC in two settings, the layout in one field. XmodemExtension None with
  // XmodemCrc on gives Crc, while OneK stays OneK whatever XmodemCrc says.
  const auto extension = GetSettingAs<XmodemExtension>(Id::XmodemExtension);
  const bool crc =
      extension == XmodemExtension::Crc || (extension == XmodemExtension::None && IsSettingOn(Id::XmodemCrc));
  layout.xmodemExtension = static_cast<std::uint16_t>(extension == XmodemExtension::OneK ? XmodemExtension::OneK
                                                      : crc                              ? XmodemExtension::Crc
                                                                                         : XmodemExtension::None);
  layout.xmodemBits = Bits({Id::XmodemTranslateCharacters});
  CopySetting(layout.ftpUserName, Id::FtpUserName);
  CopySetting(layout.ftpPassword, Id::FtpPassword);
  CopySetting(layout.ftpHostName, Id::FtpHostName);
  layout.ftpAnonymous = GetSetting(Id::FtpAnonymous);
  layout.ftpUseSuiteClient = GetSetting(Id::FtpUseSuiteClient);
  layout.ftpTypeCode = Code(Id::FtpTransferType);
  layout.ftpBits = Bits({Id::FtpTranslateCharacters, Id::FtpUpdateHostDirectory});
  layout.savePasswords = GetSetting(Id::SavePasswords);
  layout.autoDetectDefault = static_cast<std::uint8_t>(GetSetting(Id::AutoDetectDefaultType));
  for (size_t i = 0; i < std::size(kExtensionLists); ++i) CopySetting(layout.extensionLists[i], kExtensionLists[i]);
  layout.allowReceive = GetSetting(Id::EnableFileTransferReceive);
  layout.allowSend = GetSetting(Id::EnableFileTransferSend);
  layout.disconnectWhenDone = GetSetting(Id::TransferDisconnectWhenDone);
  layout.change = Word(Id::TransferChange);
  // A lock word is 1 where the setting may not be changed. The words have no names, so the
  // position in kLockedSettings is all that ties a lock to its setting. The array's size is fixed
  // at kLockCount: a longer list does not compile, but a shorter one does, and its last entries
  // would stand for setting number 0.
  for (size_t i = 0; i < std::size(kLockedSettings); ++i)
    layout.locks[i] = IsSettingModifiable(kLockedSettings[i]) ? 0 : 1;
}

// Builds a complete block from the present settings; the caller owns it. The members set first are
// needed by InitTransferServiceBlock, and the corrections to single options come after the list is
// filled, as they change entries of it.
std::unique_ptr<TransferServiceBlock> NewTransferServiceBlock() {
  auto block = std::make_unique<TransferServiceBlock>();
  block->owner = MainWindow();
  block->services = &TerminalTransferServices();
  // A running script means that nobody may be there to answer; the flag ends up in record B and in
  // the layout.
  block->unattended = !Scripts().IsScriptIdle();
  block->setupDisabled = ConnectUp().IsCommandDisabled(ConnectCommand::FileTransferSetup);
  // Judged by the first character of the setting's text; an empty text counts as not seven bits.
  block->sevenBitLine = GetSettingString(Id::DataBitsParity).starts_with('7');
  base::CopyText(block->connectedHost, CurrentConnection().Text(vcom::Property::Host));
  block->toHost = ConversionFor(filk::Direction::ToHost);
  block->toLocal = ConversionFor(filk::Direction::ToLocal);
  for (const OptionGroup& group : kOptionGroups) {
    for (const Id id : group.ids) {
      // The block's array has a fixed size that is not checked here, so it has to have room for
      // all ids in kOptionGroups. The lock is noted now, and StoreTransferOptions goes by this
      // note later.
      block->options[block->optionCount++] = {id, group.category, IsTextSetting(id), !IsSettingModifiable(id),
                                              GetSetting(id)};
      if (IsTextSetting(id)) block->SetText(id, GetSettingString(id));
    }
  }
  InitTransferServiceBlock(*block, false);
  // Changes the block only. The setting stays OldZyv until StoreTransferOptions writes the block
  // back, which is why the dialogs ask about the old protocol first.
  if (block->As<TransferProtocol>(Id::TransferProtocol) == TransferProtocol::OldZyv)
    block->Set(Id::TransferProtocol, TransferProtocol::Zyv);
  // The same folding of two settings into one as in the layout's xmodemExtension, here for the
  // option list.
  if (!block->IsOn(Id::XmodemExtension) && IsSettingOn(Id::XmodemCrc))
    block->Set(Id::XmodemExtension, XmodemExtension::Crc);
  return block;
}

// Writes the options back in the order of kOptionGroups, and skips those that the libraries only
// read and those that were locked when the block was made. The layout and the records are not
// looked at, so a change made only there is not stored.
void StoreTransferOptions(const TransferServiceBlock& block) {
  // An extension may have moved from one list to another, and would be refused while the first still held it.
  for (const Id id : kExtensionLists) {
    // If "txt" moves from the ASCII to the binary list, both texts differ, so both settings are
    // emptied here and then filled by the loop below. Unchanged and locked lists keep their
    // entries. Find is used without a test, which relies on the four lists being in kOptionGroups.
    if (!SettingTextEquals(id, block.Text(id)) && !block.Find(id)->locked) SetSettingText(id, "");
  }
  for (const TransferOption& option : OptionsOf(block)) {
    if (option.category != kReadOnly && !option.locked) StoreOption(option);
  }
  // Otherwise XmodemCrc, which is not among the options, would make the next block turn an
  // extension of None back into Crc.
  if (!block.IsOn(Id::XmodemExtension)) SetSettingOff(Id::XmodemCrc);
  ApplyPendingSettings();
}

// Resets one category within the block; the settings follow when the block is stored, except for
// XmodemCrc, which ApplyPresetSideEffects may turn off at once. Locked options keep their values.
// The default download folder is the user's folder and not the setting's default text.
void ResetTransferCategory(TransferServiceBlock& block, Category category) {
  for (const TransferOption& option : OptionsOf(block)) {
    if (option.category != category || option.locked) continue;
    block.Set(option.id, GetSettingDefault(option.id));
    if (option.isText)
      block.SetText(option.id,
                    option.id == Id::TransferDownloadDirectory ? GetUserDirectory() : GetSettingDefaultText(option.id));
  }
  // Once all are back: the marks of the link win over the defaults of the marks themselves.
  for (const TransferOption& option : OptionsOf(block)) {
    // A locked option was not reset above, so it has no effects to pass on. Text options have no
    // form of their own in the records that would need to follow.
    if (option.category == category && !option.locked && !option.isText) ApplyPresetSideEffects(block, option.id);
  }
  // The loop has reset the option; this is the layout's own copy of it.
  if (category == Category::Ftp) block.layout.ftpAnonymous = 0;
  if (category != Category::BuiltIn) return;
  // The log-on that this block would keep for the next transfer starts afresh; what is kept now stays until the
  // library hands the block's back.
  for (auto& text : block.layout.logonTexts) text[0] = '\0';
  // Everything in record D is cleared except the pointer to the text buffer, which has to lead to
  // this block's own buffer again. The buffer itself is emptied separately.
  block.recordD = {.logonText = block.logonText};
  block.logonText[0] = '\0';
  // Replaces the whole word, including what ApplyPresetSideEffects put there for ZyvMpeFilenames,
  // so it has to stay after that loop.
  block.recordB.hostOptionBits = kDefaultHostOptionBits;
}

// Record A and B hold a few values in a form of their own, which follows the option when a preset or a default
// changes it.
void ApplyPresetSideEffects(TransferServiceBlock& block, SettingId changed) {
  // The value is read from the block, so the option has to be set before this is called; for a
  // text option the number has no use here.
  const int value = block.Number(changed);
  switch (changed) {
    case Id::ZyvHostSystem:
      block.recordA.hostKind = xfer::HostKindCode(value);
      return;
    case Id::ZyvMpeFilenames:
      // Hands over the present word, so the other host options in it are kept, whereas
      // FillTransferSetup rebuilds all of them.
      block.recordB.hostOptionBits = xfer::ToTransferValue(changed, value, block.recordB.hostOptionBits);
      return;
    case Id::TransferDisposition:
      block.recordB.dispositionCode = xfer::SecondDispositionCode(value);
      return;
    case Id::XmodemExtension:
      // Goes straight to the terminal's settings, without waiting for the block to be stored. A
      // CRC setting left on would make the next block turn None into Crc again.
      if (static_cast<XmodemExtension>(value) == XmodemExtension::None) SetSettingOff(Id::XmodemCrc);
      return;
    case Id::ZyvTransferLink:
      break;
    default:
      return;
  }
  // The option's value is used as an index without a check, so it has to be 0, 1 or 2. A value of
  // 1 sets the presentation 'A' and the characters 2 and 3; a value of 2 sets 'B' and returns at
  // the next test.
  const LinkMarks& marks = kLinkMarks[value];
  block.Set(Id::ZyvPresentation, marks.presentation);
  if (marks.start == 0) return;
  block.Set(Id::ZyvStartCharacter, marks.start);
  block.Set(Id::ZyvEndCharacter, marks.end);
}

bool IsExtensionList(SettingId id) { return std::ranges::count(kExtensionLists, id) != 0; }

// Tells whether `list` could become the text of the list `id`: each entry must be short enough,
// stand in none of the other lists and occur once, upper and lower case being the same. If the
// others hold "txt" and "exe", then "doc,zip" passes, while "doc,DOC", "TXT" and "html" fail. With
// a block, its texts are compared, which may not be stored yet; with null, the settings are.
bool MatchTransferFileType(std::string_view list, SettingId id, const TransferServiceBlock* block) {
  std::set<std::string, base::LessIgnoringCase> taken;
  for (const Id other : kExtensionLists) {
    const std::string entries = block ? block->Text(other) : GetSettingString(other);
    // The list's own earlier text does not count; otherwise a list that keeps any of its entries
    // would be refused.
    if (other == id) continue;
    for (const std::string_view entry : base::SplitWords(entries, ",")) taken.emplace(entry);
  }
  // The test also adds the entry to the set, so a second occurrence within the same list is found
  // as well. The length is looked at first, and an entry that is too long is not added.
  const auto isNew = [&](std::string_view entry) {
    return entry.size() <= kLongestExtension && taken.emplace(entry).second;
  };
  // MAX_PATH is 260, so a list may have at most 259 characters. The first entry that fails ends
  // the search.
  return list.size() < MAX_PATH && std::ranges::all_of(base::SplitWords(list, ","), isNew);
}

}  // namespace terminal
