/*
 * Connects automation properties to terminal settings, so that a script's read or write of a
 * property becomes a read or write of a stored setting. BindSettingProperties pairs property rows
 * with settings, records each pair in boundSettings and installs one shared read handler and one
 * shared write handler, which find their setting again through that table. Enumerated values pass
 * through maps that turn stored numbers into script constants and back. Writes end in functions
 * that return 0 or an error number, which the handler then raises. DescribeSettingForScript goes
 * the other way, from a setting to the property name and value text that a script would use.
 * Members with handlers of their own have to be bound before BindSettingProperties runs, since it
 * passes over whatever is bound already.
 */
#include "terminal/automation/members/setting_properties.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/com/variant.h"
#include "terminal/automation/object/application.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"

namespace terminal::automation {
namespace {

// Ties a property to its value map. The span does not own its rows; it stays valid because the
// maps it views are constants at namespace scope and live as long as the program.
struct EnumeratedProperty {
  Member member;
  std::span<const EnumerationMap> map;
};

// In this and the following maps a row holds the constant that scripts use, the number the setting
// stores, and the constant's name. Here a script's 1 is stored as 0 and its 0 as 1, so swapping
// the two columns would still compile and quietly reverse the meaning.
constexpr EnumerationMap kTextFileCharacterSet[] = {{1, 0, "vcDOSCharacterSet"}, {0, 1, "vcWindowsCharacterSet"}};
constexpr EnumerationMap kConnectionIndicator[] = {{0, 0, "vcNone"}, {3, 1, "vcCTS"}, {2, 2, "vcDSR"}, {1, 3, "vcDCD"}};
constexpr EnumerationMap kCursorShape[] = {{4, 0, "vcBlock"}, {1, 1, "vcUnderline"}};
constexpr EnumerationMap kHostStatusLine[] = {
    {1, 0, "vcNoStatusLine"}, {2, 1, "vcIndicator"}, {3, 2, "vcHostWritable"}};
constexpr EnumerationMap kZYVTransferType[] = {
    {0, 0, "vcASCII"}, {1, 1, "vcBinary"}, {2, 2, "vcImage"}, {3, 3, "vcAutoDetect"}};
constexpr EnumerationMap kVTBackspaceSends[] = {{2, 0, "vcDeleteKey"}, {1, 1, "vcBackspaceKey"}};
// Two rows carry the same pair, 0 and 0, under different names. Numbers convert alike through
// either, but a lookup by stored number stops at the first row, so a stored 0 is named vcNone and
// not vcUSASCII.
constexpr EnumerationMap kNationalReplacementSet[] = {
    {0, 0, "vcNone"},           {24, 1, "vcDutch"},        {17, 2, "vcFinnish"}, {3, 3, "vcFrench"},
    {2, 4, "vcCanadianFrench"}, {4, 5, "vcGerman"},        {5, 6, "vcItalian"},  {6, 7, "vcNorwegian"},
    {12, 8, "vcPortuguese"},    {23, 9, "vcLatinSpanish"}, {7, 10, "vcSwedish"}, {9, 11, "vcSwissGerman"},
    {1, 12, "vcBritish"},       {0, 0, "vcUSASCII"}};
constexpr EnumerationMap kKermitChecksum[] = {{1, 0, "vcChecksum1Byte"}, {2, 1, "vcChecksum2Byte"}, {3, 2, "vcCRC"}};
// Stored 2 and stored 1 both read as constant 4. Writing 4 takes the first row that has it and so
// stores 2; putting the stored 1 row ahead would change what a write does, while reads would stay
// the same.
constexpr EnumerationMap kStartupAction[] = {{1, 5, "vcNoConnect"},           {54, 0, "vcAutoConnect"},
                                             {3, 3, "vcConnectionDirectory"}, {4, 2, "vcConnectionSetup"},
                                             {5, 4, "vcUseSavedConnection"},  {4, 1, "vcConnectionSetup"},
                                             {6, 6, "vcOpenSettings"}};
// The rows follow no numeric order and need none, because lookups scan from the top. Order counts
// only for the two rows of 135 and 34, where the earlier one gives the name for a stored 34.
constexpr EnumerationMap kHostCharacterSet[] = {{145, 45, "vcPC220_Spanish"},
                                                {102, 2, "vcPC437_English"},
                                                {134, 33, "vcPC437G_Greek"},
                                                {146, 46, "vcPC437T_Turkish"},
                                                {103, 3, "vcPC850_Multilingual"},
                                                {105, 5, "vcPC852_Slavic"},
                                                {106, 6, "vcPC855_Cyrillic"},
                                                {107, 7, "vcPC857_Turkish"},
                                                {108, 8, "vcPC860_Portuguese"},
                                                {109, 9, "vcPC861_Icelandic"},
                                                {138, 38, "vcPC862_Hebrew"},
                                                {110, 10, "vcPC863_CanadianFrench"},
                                                {111, 11, "vcPC864_Arabic"},
                                                {112, 12, "vcPC865_Nordic"},
                                                {113, 35, "vcPC866_Cyrillic"},
                                                {114, 13, "vcPC869_ModernGreek"},
                                                {101, 1, "vcISOLatin1"},
                                                {115, 14, "vcISOLatin2"},
                                                {116, 15, "vcISOLatin5"},
                                                {117, 16, "vcISOLatin6"},
                                                {118, 17, "vcISOLatin7"},
                                                {119, 18, "vcISOLatin8"},
                                                {120, 19, "vcISOLatin9"},
                                                {121, 20, "vcShiftJIS"},
                                                {122, 21, "vcJIS1990"},
                                                {123, 22, "vcJIS1983"},
                                                {124, 23, "vcJIS1978"},
                                                {125, 24, "vcDECKanji1983"},
                                                {126, 25, "vcDECKanji1978"},
                                                {127, 26, "vcEUCKanji"},
                                                {128, 27, "vcBig5"},
                                                {129, 28, "vcCCDC"},
                                                {130, 29, "vcGBChinese"},
                                                {131, 30, "vcKorean"},
                                                {132, 31, "vcHPGreek"},
                                                {104, 4, "vcHPRoman8"},
                                                {133, 32, "vcDECGreek"},
                                                {100, 0, "vcDECSupplemental"},
                                                {135, 34, "vcEastern_Europe_7bit"},
                                                {135, 34, "vcYUASCII"},
                                                {136, 36, "vcJISKatakana"},
                                                {137, 37, "vcNECN88"},
                                                {139, 39, "vcHPHebrew"},
                                                {140, 40, "vcDECHebrew"},
                                                {141, 41, "vc7BitHebrew"},
                                                {142, 42, "vcDECCyrillic"},
                                                {143, 43, "vcHPTurkish"},
                                                {144, 44, "vcDECTurkish"},
                                                {147, 47, "vcSBig5"},
                                                {148, 48, "vcThai988TISO"},
                                                {149, 49, "vcThaiTISO"},
                                                {150, 50, "vcThaiKU"},
                                                {151, 51, "vcThaiPrime"},
                                                {152, 52, "vcDGInternational"},
                                                {153, 53, "vcWindows1250"},
                                                {154, 54, "vcLatinGreek7"}};
constexpr EnumerationMap kZYVHostSystem[] = {
    {3, 1, "vcHP1000"}, {4, 0, "vcHP3000"}, {5, 2, "vcVMS"}, {6, 3, "vcUNIX"}, {7, 4, "vcOther"}};
constexpr EnumerationMap kDAResponse[] = {
    {201, 0, "vcVT100"},   {202, 1, "vcVT101"},  {203, 2, "vcVT102"}, {204, 3, "vcVT220"},  {209, 4, "vcVT320"},
    {212, 5, "vcVT420"},   {213, 6, "vcZYVID"},  {221, 7, "vcVT80"},  {222, 8, "vcVT100J"}, {223, 9, "vcVT102J"},
    {224, 10, "vcVT220J"}, {226, 11, "vcVT282"}, {228, 12, "vcVT382"}};
constexpr EnumerationMap kScrollOptimization[] = {{1, 0, "vcUseBitmap"}, {2, 1, "vcStandardScroll"}, {4, 2, "vcAuto"}};
constexpr EnumerationMap kVTCursorKeyMode[] = {{1, 0, "vcNormalMode"}, {3, 1, "vcApplicationMode"}};
constexpr EnumerationMap kVTKeypadMode[] = {{2, 0, "vcNumericMode"}, {3, 1, "vcApplicationMode"}};
// Stored 0 and stored 5 both read as constant 3, vcZYV. Writing 3 stores 0, the number in the
// first of the two rows, so a script that reads the property and writes the result back turns a
// stored 5 into 0.
constexpr EnumerationMap kTransferDefaultProtocol[] = {{3, 0, "vcZYV"},    {4, 2, "vcXmodem"}, {5, 1, "vcZmodem"},
                                                       {6, 3, "vcKermit"}, {7, 4, "vcFTP"},    {3, 5, "vcZYV"}};
constexpr EnumerationMap kTerminalClass[] = {{2, 0, "vcDEC"}};
// The stored number is a position in this list, not a count of rows: constant 16 is stored as 6,
// and 128 as 9. A constant between the listed ones, such as 3, has no row and is refused on
// writing.
constexpr EnumerationMap kJumpScrollSpeed[] = {
    {-1, 0, "vcUnlimitedScroll"}, {-2, 1, "vcScrollByPage"}, {1, 2, "vcScrollBy1"},   {2, 3, "vcScrollBy2"},
    {4, 4, "vcScrollBy4"},        {8, 5, "vcScrollBy8"},     {16, 6, "vcScrollBy16"}, {32, 7, "vcScrollBy32"},
    {64, 8, "vcScrollBy64"},      {128, 9, "vcScrollBy128"}};
constexpr EnumerationMap kZYVCompression[] = {{0, 0, "vcNone"}, {1, 1, "vcRLE"}, {2, 2, "vcHuffman"}};
constexpr EnumerationMap kZYVFastFileTransfer[] = {{2, 2, "vcAlways"}, {3, 0, "vcNever"}, {1, 1, "vcNegotiate"}};
constexpr EnumerationMap kZYVTransferLink[] = {{1, 0, "vc7BitLink"}, {2, 1, "vc8BitLink"}, {3, 2, "vcUserDefinedLink"}};
// Constants 0, 1 and 2 are all stored as 0, so they cannot be told apart afterwards. A script that
// writes 2 reads back 0, the constant of the first row with stored number 0.
constexpr EnumerationMap kTerminalSound[] = {
    {0, 0, "vcSimple"}, {1, 0, "vcDOSBeep"}, {2, 0, "vcWindowsBeep"}, {201, 1, "vcVT100"}, {204, 2, "vcVT220"}};
constexpr EnumerationMap kZmodemTransferType[] = {{0, 0, "vcASCII"}, {1, 1, "vcBinary"}};
constexpr EnumerationMap kZYVMPEFilenames[] = {
    {1, 0, "vcMPE"}, {3, 1, "vcPOSIX"}, {2, 2, "vcMPEOnly"}, {4, 3, "vcAuto"}};
constexpr EnumerationMap kTransferIfFileExistsDefault[] = {
    {2, 0, "vcAppend"},    {0, 1, "vcAskUser"}, {4, 2, "vcCancel"},     {5, 3, "vcDelete"},
    {1, 4, "vcOverwrite"}, {11, 5, "vcPurge"},  {6, 6, "vcRename"},     {9, 7, "vcResume"},
    {8, 8, "vcSkip"},      {7, 9, "vcUpdate"},  {10, 10, "vcUseRemote"}};
constexpr EnumerationMap kKermitTransferType[] = {{0, 0, "vcASCII"}, {1, 1, "vcBinary"}};
constexpr EnumerationMap kXmodemTransferType[] = {{0, 0, "vcASCII"}, {1, 1, "vcBinary"}};
constexpr EnumerationMap kTerminalType[] = {
    {200, 0, "vcVT52"},     {203, 1, "vcVT102"}, {210, 2, "vcVT400_7"}, {211, 3, "vcVT400_8"}, {218, 4, "vcANSIBBS"},
    {219, 5, "vcANSIUNIX"}, {229, 6, "vcADDS"},  {230, 7, "vcWYSE50"},  {231, 8, "vcWYSE60"},  {232, 9, "vcDG215"}};
constexpr EnumerationMap kDefaultScriptLanguage[] = {{1, 0, "vcNB"}, {2, 1, "vcYCL"}};
constexpr EnumerationMap kXmodemExtension[] = {{0, 0, "vcNone"}, {1, 1, "vcXmodemCRC"}, {2, 2, "vcXmodem1k"}};
constexpr EnumerationMap kTransfer8Dot3FilenameCase[] = {
    {1, 1, "vcUppercase"}, {2, 0, "vcLowercase"}, {3, 2, "vcPreserveCase"}};
constexpr EnumerationMap kSingleByteUPSS[] = {{100, 0, "vcDECSupplemental"}, {101, 1, "vcISOLatin1"}};
constexpr EnumerationMap kAnsiScreenColor[] = {{8, 0, "vcBlack"},  {3, 1, "vcBlue"}, {4, 2, "vcGreen"},
                                               {6, 3, "vcCyan"},   {2, 4, "vcRed"},  {7, 5, "vcMagenta"},
                                               {5, 6, "vcYellow"}, {0, 7, "vcWhite"}};
constexpr EnumerationMap kSaveChanges[] = {
    {-1, 2, "vcChangesAlways"}, {2, 1, "vcChangesAskUser"}, {0, 0, "vcChangesNever"}};
constexpr EnumerationMap kReceivedCR[] = {{0, 0, "vcWyseCR"}, {1, 1, "vcWyseCRLF"}};
constexpr EnumerationMap kWyseAttributeMode[] = {
    {0, 0, "vcAttributeCharacter"}, {1, 1, "vcAttributeLine"}, {2, 2, "vcAttributePage"}};
constexpr EnumerationMap kWyseBlockTerminator[] = {{0, 0, "vcUSCR"}, {1, 1, "vcCRETX"}};
constexpr EnumerationMap kWyseReturnKey[] = {{0, 0, "vcWyseCR"}, {1, 1, "vcWyseCRLF"}, {2, 2, "vcWyseTAB"}};
constexpr EnumerationMap kWyseEnterKey[] = {{0, 0, "vcWyseCR"}, {1, 1, "vcWyseCRLF"}, {2, 2, "vcWyseTAB"}};
constexpr EnumerationMap kWyseStatusLineDisplay[] = {
    {0, 0, "vcWyseStatusOff"}, {1, 1, "vcWyseStatusEdit"}, {2, 2, "vcWyseStatusStandard"}};
constexpr EnumerationMap kPrinterOrientation[] = {
    {0, 0, "vcDefaultOrientation"}, {1, 1, "vcPortraitOrientation"}, {2, 2, "vcLandscapeOrientation"}};
constexpr EnumerationMap kFTPTransferType[] = {{0, 0, "vcASCII"}, {1, 1, "vcBinary"}};
// Both rows with 2 convert identically; the first decides that a stored 2 is named vcLabels when a
// setting is turned into script text.
constexpr EnumerationMap kTransferAutoDetectDefaultType[] = {{1, 0, "vcBinary"}, {0, 1, "vcASCII"},
                                                             {2, 2, "vcLabels"}, {2, 2, "vcImage"},
                                                             {5, 3, "vcScan"},   {0, 4, "vcAskUser"}};
// The constants add up from 1, 2 and 4, and a combination has a sum as its name instead of a
// single constant. For a stored 5 the name is vcAlt+vcShift, which is 1 + 4.
constexpr EnumerationMap kHotspotsModifiers[] = {
    {0, 0, "vcNormalKey"}, {1, 1, "vcAlt"},         {2, 2, "vcCtrl"},         {3, 3, "vcAlt+vcCtrl"},
    {4, 4, "vcShift"},     {5, 5, "vcAlt+vcShift"}, {6, 6, "vcCtrl+vcShift"}, {7, 7, "vcCtrl+vcAlt+vcShift"}};
constexpr EnumerationMap kHotspotsChord[] = {{513, 0, "vcLeftButton"},
                                             {516, 1, "vcMiddleButton"},
                                             {514, 2, "vcRightButton"},
                                             {521, 3, "vcLeftButton_DoubleClick"},
                                             {524, 4, "vcMiddleButton_DoubleClick"},
                                             {522, 5, "vcRightButton_DoubleClick"}};
constexpr EnumerationMap kHostForDefaultSettings[] = {{6, 0, "vcUNIX"}, {5, 1, "vcOpenVMS"}};
// Constant and stored number are equal in these rows, yet the map still does work: it makes a
// write of 3 fail as an invalid value, and it supplies the names for script text. PutSettingNumber
// does not check the range of an enumeration itself.
constexpr EnumerationMap kWebSecurity[] = {
    {0, 0, "vcWebOpenAlways"}, {1, 1, "vcWebOpenNever"}, {2, 2, "vcWebOpenAskUser"}};

// A property is treated as enumerated because it has a row here, not because of its setting's
// type. Without a row, the handlers would pass the raw stored number to and from the script. A new
// map therefore needs both its array and an entry in this table.
constexpr EnumeratedProperty kEnumerated[] = {
    {Member::TextFileCharacterSet, kTextFileCharacterSet},
    {Member::ConnectionIndicator, kConnectionIndicator},
    {Member::CursorShape, kCursorShape},
    {Member::HostStatusLine, kHostStatusLine},
    {Member::ZYVTransferType, kZYVTransferType},
    {Member::VTBackspaceSends, kVTBackspaceSends},
    {Member::NationalReplacementSet, kNationalReplacementSet},
    {Member::KermitChecksum, kKermitChecksum},
    {Member::StartupAction, kStartupAction},
    {Member::HostCharacterSet, kHostCharacterSet},
    {Member::ZYVHostSystem, kZYVHostSystem},
    {Member::DAResponse, kDAResponse},
    {Member::ScrollOptimization, kScrollOptimization},
    {Member::VTCursorKeyMode, kVTCursorKeyMode},
    {Member::VTKeypadMode, kVTKeypadMode},
    {Member::TransferDefaultProtocol, kTransferDefaultProtocol},
    {Member::TerminalClass, kTerminalClass},
    {Member::JumpScrollSpeed, kJumpScrollSpeed},
    {Member::ZYVCompression, kZYVCompression},
    {Member::ZYVFastFileTransfer, kZYVFastFileTransfer},
    {Member::ZYVTransferLink, kZYVTransferLink},
    {Member::TerminalSound, kTerminalSound},
    {Member::ZmodemTransferType, kZmodemTransferType},
    {Member::ZYVMPEFilenames, kZYVMPEFilenames},
    {Member::TransferIfFileExistsDefault, kTransferIfFileExistsDefault},
    {Member::KermitTransferType, kKermitTransferType},
    {Member::XmodemTransferType, kXmodemTransferType},
    {Member::TerminalType, kTerminalType},
    {Member::DefaultScriptLanguage, kDefaultScriptLanguage},
    {Member::XmodemExtension, kXmodemExtension},
    {Member::Transfer8Dot3FilenameCase, kTransfer8Dot3FilenameCase},
    {Member::SingleByteUPSS, kSingleByteUPSS},
    {Member::AnsiScreenColor, kAnsiScreenColor},
    {Member::SaveChanges, kSaveChanges},
    {Member::ReceivedCR, kReceivedCR},
    {Member::WyseAttributeMode, kWyseAttributeMode},
    {Member::WyseBlockTerminator, kWyseBlockTerminator},
    {Member::WyseReturnKey, kWyseReturnKey},
    {Member::WyseEnterKey, kWyseEnterKey},
    {Member::WyseStatusLineDisplay, kWyseStatusLineDisplay},
    {Member::PrinterOrientation, kPrinterOrientation},
    {Member::FTPTransferType, kFTPTransferType},
    {Member::TransferAutoDetectDefaultType, kTransferAutoDetectDefaultType},
    {Member::HotspotsModifiers, kHotspotsModifiers},
    {Member::HotspotsChord, kHotspotsChord},
    {Member::HostForDefaultSettings, kHostForDefaultSettings},
    {Member::WebSecurity, kWebSecurity},
};
// The setting behind each property, indexed by the member's number. BindSettingProperties fills
// it; the handlers, SettingOfProperty and ScriptConstantName read it. Members which that function
// passes over keep the zero value they start with.
std::array<SettingId, kMemberCount> boundSettings{};

// This flag belongs to the setting and is tested at each write. It is separate from the access of
// the member row, which decides at binding time whether the property gets a write handler at all.
bool IsWritable(const SettingItem& item) { return item.flags.Has(SettingFlag::Changeable); }

// Properties whose setting is known by another name.
struct NamedSetting {
  Member member;
  SettingId id;
};
// These pairs take precedence over the lookup by name. PrinterBottomMargin, for one, leads to
// PrinterSkipLines, although there is also a separate setting called PrinterMarginBottom.
constexpr NamedSetting kNamedSettings[] = {
    {Member::BlockTerminator, SettingId::BlockTerminator},
    {Member::PrinterBottomMargin, SettingId::PrinterSkipLines},
    {Member::ProportionalFonts, SettingId::ProportionalFonts},
    {Member::TQLActivityTimeout, SettingId::TqlActivityTimeout},
    {Member::TQLStartupCommand, SettingId::TqlStartupCommand},
    {Member::TransferDisconnectWhenDone, SettingId::TransferDisconnectWhenDone},
};

// Tries the exceptions first and only then the row's own name. The result can be SettingId::None,
// which BindSettingProperties takes to mean that the member is not a setting.
SettingId SettingNamed(const MemberRow& row) {
  const auto named = std::ranges::find(kNamedSettings, row.member, &NamedSetting::member);
  return named != std::end(kNamedSettings) ? named->id : FindSettingByName(row.name);
}

// File and folder settings are written as text like the others, though KindOf reports them to the
// script layer as Other.
bool IsTextType(SettingType type) {
  return type == SettingType::Character || type == SettingType::Text || type == SettingType::CountedText ||
         type == SettingType::File || type == SettingType::Folder;
}

// The order of the tests matters. The declared type of the property settles text first, then a
// value map takes precedence over the setting's own type, and only what is left is answered as a
// boolean or a plain number.
void ReadSettingProperty(Call& call) {
  const SettingId id = SettingOfProperty(call.Row().member);
  const SettingItem& item = GetSettingItem(id);
  const int stored = GetSetting(id);
  if (call.Row().type == ValueType::String) return call.ReturnText(GetSettingString(id));
  if (const auto map = EnumerationOf(call.Row().member); !map.empty()) {
    // A stored number without a row raises the error and is also returned as it stands. With the
    // cursor shape, a stored 0 answers 4, while a stored 7 would raise and answer 7.
    const auto constant = ConstantOfStored(map, stored);
    if (!constant) call.Raise(AutomationError::ResultNotRepresentable);
    return call.ReturnInteger(constant.value_or(stored));
  }
  if (item.type == SettingType::Boolean) {
    const bool on = stored != 0;
    // For a setting with the inverse flag the property says the opposite of what is stored: a
    // stored 1 answers false. WriteSettingProperty turns the value round in the same way, and the
    // two must stay in step or a value read and written back would flip.
    return call.ReturnBool(item.flags.Has(SettingFlag::InverseKeyword) ? !on : on);
  }
  if (call.Row().type == ValueType::Long) return call.ReturnLong(stored);
  call.ReturnInteger(stored);
}

// The value is checked as it is stored; display memory then takes that many blocks, or as many as it can get, and the
// setting holds the number in use. A shortfall is the memory's to report, not the property's.
int PutDisplayMemoryBlocks(int value) {
  constexpr SettingId kBlocks = SettingId::DisplayMemoryBlocks;
  const SettingItem& item = GetSettingItem(kBlocks);
  if (!IsWritable(item)) return static_cast<int>(AutomationError::ReadOnlyProperty);
  // The limits apply unconditionally here, whereas PutSettingNumber takes a minimum and maximum of
  // 0 to mean that there are none.
  if (value < item.minimum || value > item.maximum) return static_cast<int>(AutomationError::PutPropertyFailed);
  PutSettingValue(kBlocks, value, CurrentSettings(), StoreFlag::Internal);
  // The comparison has to come before the setting is reapplied. Reapplying may lower the number to
  // what memory could be had, and comparing afterwards would report that shortfall as a failed
  // write.
  if (GetSetting(kBlocks) != value) return static_cast<int>(AutomationError::PutPropertyFailed);
  ReapplySetting(kBlocks);
  return 0;
}

// The new text of a write; none when it cannot be converted, which refuses the write rather than failing the call.
std::optional<std::string> NewTextOf(const Call& call) {
  const BSTR text = V_BSTR(&call.NewValue());
  std::string ansi = com::BstrText(text);
  // An empty result has two causes, told apart by the length of the source. A null or empty BSTR
  // has length 0 and is a valid write of empty text; a source with characters that yields nothing
  // could not be converted.
  if (ansi.empty() && SysStringLen(text) != 0) return std::nullopt;
  return ansi;
}

// Chooses the conversion by the same order of tests as the read handler, so that a value is
// converted back along the path by which it was read. The helpers only return error numbers;
// raising them is left to this function.
void WriteSettingProperty(Call& call) {
  const SettingId id = SettingOfProperty(call.Row().member);
  // The block count leaves before the general path, because storing the number is not enough: the
  // setting has to be reapplied for display memory to change its size.
  if (id == SettingId::DisplayMemoryBlocks) {
    if (const int error = PutDisplayMemoryBlocks(call.NewInteger())) call.Raise(error);
    return;
  }
  const SettingItem& item = GetSettingItem(id);
  int error = 0;
  if (call.Row().type == ValueType::String) {
    const auto text = NewTextOf(call);
    error = text ? PutSettingFromText(id, *text) : static_cast<int>(AutomationError::PutPropertyFailed);
  } else if (const auto map = EnumerationOf(call.Row().member); !map.empty()) {
    // The constant is translated before anything is stored, so a number without a row leaves the
    // setting untouched. For the startup action, 54 is stored as 0, while 2 has no row and raises
    // InvalidPropertyValue.
    const auto stored = StoredOfConstant(map, call.NewInteger());
    if (!stored) return call.Raise(AutomationError::InvalidPropertyValue);
    error = PutSettingNumber(id, *stored);
  } else if (item.type == SettingType::Boolean && item.flags.Has(SettingFlag::InverseKeyword)) {
    // Any nonzero value counts as true and is stored as 0; zero is stored as 1. The result is
    // already 0 or 1, so the check after storing compares like with like.
    error = PutSettingNumber(id, call.NewInteger() == 0 ? 1 : 0);
  } else {
    // Ordinary booleans come this way too, with whatever nonzero number the script used for true;
    // PutSettingNumber reduces it to 1.
    error = PutSettingNumber(id, call.Row().type == ValueType::Long ? call.NewLong() : call.NewInteger());
  }
  if (error) call.Raise(error);
}

}  // namespace

// An empty span means that the property is not enumerated, and both handlers test for exactly
// that. It cannot be confused with a real map, since each map above has at least one row.
std::span<const EnumerationMap> EnumerationOf(Member member) {
  const auto found = std::ranges::find(kEnumerated, member, &EnumeratedProperty::member);
  return found == std::end(kEnumerated) ? std::span<const EnumerationMap>{} : found->map;
}

// The first row with the stored number wins, which settles the maps where several constants share
// one. No value means that no constant stands for the number, and the caller decides what to do
// about it.
std::optional<int> ConstantOfStored(std::span<const EnumerationMap> map, int stored) {
  const auto row = std::ranges::find(map, stored, &EnumerationMap::stored);
  if (row == map.end()) return std::nullopt;
  return row->constant;
}

// The reverse lookup, again taking the first match. It does not always undo ConstantOfStored: a
// startup action stored as 1 gives constant 4, and 4 leads back to 2.
std::optional<int> StoredOfConstant(std::span<const EnumerationMap> map, int constant) {
  const auto row = std::ranges::find(map, constant, &EnumerationMap::constant);
  if (row == map.end()) return std::nullopt;
  return row->stored;
}

// Stores a number and returns 0, or the error for the caller to raise. The value must already be
// in stored form, with constants translated and inverse booleans turned round, because neither is
// done here.
int PutSettingNumber(SettingId id, int value) {
  // This test has to precede the lookup below it, so that no table entry is asked for on behalf of
  // a property that has no setting.
  if (id == SettingId::None) return static_cast<int>(AutomationError::PutPropertyFailed);
  const SettingItem& item = GetSettingItem(id);
  if (!IsWritable(item)) return static_cast<int>(AutomationError::ReadOnlyProperty);
  switch (item.type) {
    case SettingType::Boolean:
      // Reduces true to 1 before storing. A script's true may arrive as -1, and the comparison at
      // the end would then depend on how the setting keeps it.
      value = value != 0;
      break;
    case SettingType::Enumeration:
      // No limits are checked for enumerations. WriteSettingProperty only passes numbers taken
      // from a map; any other caller has to bring a valid stored number itself.
      break;
    case SettingType::Byte:
    case SettingType::Short:
    case SettingType::Long:
      // Limits that are both 0 mean that the setting has none, so 500 passes. With limits of 0 and
      // 10 the maximum is nonzero, the test applies, and 11 is refused before anything is stored.
      if ((item.minimum || item.maximum) && (value < item.minimum || value > item.maximum))
        return static_cast<int>(AutomationError::PutPropertyFailed);
      break;
    default:
      return static_cast<int>(AutomationError::PutPropertyFailed);
  }
  PutSettingValue(id, value, CurrentSettings(), StoreFlag::Unmarked | StoreFlag::Quiet);
  // Reading the value back is how a store that did not take, or that changed the number, is
  // noticed, since the result of the call above is not used.
  return GetSetting(id) == value ? 0 : static_cast<int>(AutomationError::PutPropertyFailed);
}

// The text counterpart of PutSettingNumber, with the same contract: 0 for success, otherwise an
// error number to raise. Settings of a numeric type are refused instead of having the text parsed.
int PutSettingFromText(SettingId id, std::string_view text) {
  if (id == SettingId::None) return static_cast<int>(AutomationError::PutPropertyFailed);
  const SettingItem& item = GetSettingItem(id);
  if (!IsWritable(item)) return static_cast<int>(AutomationError::ReadOnlyProperty);
  if (!IsTextType(item.type)) return static_cast<int>(AutomationError::PutPropertyFailed);
  if (item.type == SettingType::Character) {
    // The cast keeps characters above 127 positive: byte 0xE9 is compared as 233, where a signed
    // char would give -23 and fall below a minimum of 0. Empty text counts as character 0, so it
    // passes only if the limits admit 0.
    const int character = text.empty() ? 0 : static_cast<unsigned char>(text.front());
    if (character < item.minimum || character > item.maximum)
      return static_cast<int>(AutomationError::PutPropertyFailed);
  }
  // A failure reported by the settings layer is passed on under its own number, so the result may
  // come from SettingError as well as from AutomationError.
  if (const SettingError error = PutSettingText(id, text, CurrentSettings(), StoreFlag::Unmarked | StoreFlag::Quiet);
      error != SettingError::None)
    return static_cast<int>(error);
  // As with numbers, success is claimed only once the stored text matches what was asked for.
  return SettingTextEquals(id, text) ? 0 : static_cast<int>(AutomationError::PutPropertyFailed);
}

// Gives a meaningful answer only after BindSettingProperties has run, and only for members that it
// bound.
SettingId SettingOfProperty(Member member) { return boundSettings[static_cast<size_t>(member)]; }

// Works backwards from a setting to the properties bound to it. If a map lacks the number, the
// search moves on, as another enumerated property may be bound to the same setting. Empty text
// means that no name was found, which is also the result for settings that are not enumerated.
std::string ScriptConstantName(SettingId id, int stored) {
  for (const EnumeratedProperty& property : kEnumerated) {
    if (SettingOfProperty(property.member) != id) continue;
    const auto row = std::ranges::find(property.map, stored, &EnumerationMap::stored);
    if (row != property.map.end()) return row->name;
  }
  return {};
}

namespace {

// The settings whose boolean holds the opposite of what their property says.
constexpr SettingId kInvertedProperties[] = {SettingId::DisableInterrupt, SettingId::DisableTranslation,
                                             SettingId::DisableMessages,  SettingId::QuietDisplay,
                                             SettingId::QuietStatus,      SettingId::DisablePrinterTranslation};

// The settings that a script knows by a property name: the recorder and GetPropertyInformation name these, and no
// other. A few more settings share a member's name (ZYVHostErrorMessage, ConnectionError, ConnectionType and others)
// but are properties with behaviour of their own, which a recorded script must not write as a setting.
constexpr SettingId kScriptNamedSettings[] = {
    SettingId::Answerback,
    SettingId::TextFileCharacterSet,
    SettingId::ConnectionIndicator,
    SettingId::AutoAnswerback,
    SettingId::AutoFormFeed,
    SettingId::AutoLineFeed,
    SettingId::MarginBell,
    SettingId::BreakEnabled,
    SettingId::BreakLength,
    SettingId::CapsLock,
    SettingId::CompressBlankLines,
    SettingId::CursorBlink,
    SettingId::NewPageOnClear,
    SettingId::ConvertEolToSeparator,
    SettingId::CursorShape,
    SettingId::ReadCtrlZAsEof,
    SettingId::DdeServerEnable,
    SettingId::DdeServerName,
    SettingId::DdeTimeout,
    SettingId::AutoRepeat,
    SettingId::EndOfLineWrap,
    SettingId::UseNrc,
    SettingId::HostStatusLine,
    SettingId::CursorVisible,
    SettingId::ZyvTransferType,
    SettingId::VtBackspaceSends,
    SettingId::ZyvRemoveExtension,
    SettingId::DisableInterrupt,
    SettingId::DisplayMemoryBlocks,
    SettingId::DisplayRows,
    SettingId::DisableTranslation,
    SettingId::BlinkCharacters,
    SettingId::ShowControlCharacters,
    SettingId::EnqAck,
    SettingId::HostTriggerCharacter,
    SettingId::InsertMode,
    SettingId::ConvertNrcToMcs,
    SettingId::NationalReplacementSet,
    SettingId::KermitChecksum,
    SettingId::KermitReceiveEndCharacter,
    SettingId::KermitReceiveStartCharacter,
    SettingId::KermitSendEndCharacter,
    SettingId::KermitSendStartCharacter,
    SettingId::LocalEcho,
    SettingId::PrinterLogging,
    SettingId::SaveFromScrollingRegion,
    SettingId::MultiplePageTerminal,
    SettingId::NumLock,
    SettingId::StartupConnection,
    SettingId::PrinterColumns,
    SettingId::PrintFile,
    SettingId::PrinterRows,
    SettingId::PrinterSkipLines,
    SettingId::ConvertMcsToNrc,
    SettingId::ZyvHostRecordSize,
    SettingId::Online,
    SettingId::TransferRetryLimit,
    SettingId::TransferReceiveTimeout,
    SettingId::SaveWindowPosition,
    SettingId::ConvertSeparatorToEol,
    SettingId::SmoothScroll,
    SettingId::WriteSpacesAsTab,
    SettingId::SpacesPerTab,
    SettingId::TransferStartTimeout,
    SettingId::StartupAction,
    SettingId::HostCharacterSet,
    SettingId::ZyvHostSystem,
    SettingId::ReadTabAsSpaces,
    SettingId::TerminalId,
    SettingId::DeleteTrailingSpaces,
    SettingId::ScrollOptimization,
    SettingId::UserFeaturesLocked,
    SettingId::Bell,
    SettingId::WriteCtrlZAsEof,
    SettingId::InverseVideo,
    SettingId::CursorKeyMode,
    SettingId::KeypadMode,
    SettingId::DisableMessages,
    SettingId::KeyboardLocked,
    SettingId::TransferProtocol,
    SettingId::QuietDisplay,
    SettingId::QuietStatus,
    SettingId::TerminalClass,
    SettingId::WeakDcs,
    SettingId::UserDefinedKeysLocked,
    SettingId::BypassPrinterDriver,
    SettingId::JumpScrollSpeed,
    SettingId::TqlStartupCommand,
    SettingId::TqlActivityTimeout,
    SettingId::ZyvStartupCommand,
    SettingId::ZyvCompression,
    SettingId::ZyvFastFileTransfer,
    SettingId::ZyvStartCharacter,
    SettingId::ZyvEndCharacter,
    SettingId::ZyvExtraCharacters,
    SettingId::ZyvFrameSize,
    SettingId::ZyvFrameTerminator,
    SettingId::ZyvWindowSize,
    SettingId::ZyvTransferLink,
    SettingId::PreserveNrc,
    SettingId::DisablePrinterTranslation,
    SettingId::ClosePrinterManually,
    SettingId::ZyvUseCtermFrameSize,
    SettingId::TerminalSound,
    SettingId::UnderlineCharacters,
    SettingId::ShowTerminalKeyboard,
    SettingId::PrinterPassThroughConversion,
    SettingId::ZmodemReceiveStartupCommand,
    SettingId::ZmodemSendStartupCommand,
    SettingId::ZmodemAutoDownload,
    SettingId::ZmodemPacketSize,
    SettingId::ZmodemTranslateCharacters,
    SettingId::ZmodemDeleteCancelledReceives,
    SettingId::ZmodemTransferType,
    SettingId::DefaultPrinter,
    SettingId::ForceAutoRepeat,
    SettingId::ZyvMpeFilenames,
    SettingId::ZyvMpeStream,
    SettingId::Caption,
    SettingId::ShowToolbar,
    SettingId::FontName,
    SettingId::SettingsTitle,
    SettingId::SettingsAuthor,
    SettingId::SettingsComments,
    SettingId::VerticalCoupling,
    SettingId::HorizontalCoupling,
    SettingId::PageCoupling,
    SettingId::DisplayColumns,
    SettingId::ShowTerminalFrame,
    SettingId::TransferDisposition,
    SettingId::TransferDownloadDirectory,
    SettingId::ZyvPreserveDate,
    SettingId::KermitTransferType,
    SettingId::KermitPacketSize,
    SettingId::KermitWindowSize,
    SettingId::KermitTranslateCharacters,
    SettingId::KermitAutomaticServer,
    SettingId::KermitReceiveStartupCommand,
    SettingId::KermitSendStartupCommand,
    SettingId::KermitServerStartupCommand,
    SettingId::XmodemTransferType,
    SettingId::FontSize,
    SettingId::PrinterFontName,
    SettingId::ZyvQeditFormat,
    SettingId::ZyvSendSpooled,
    SettingId::ZyvShowHidden,
    SettingId::ZyvSubmitPrint,
    SettingId::ZyvSubmitBatch,
    SettingId::ZyvKeepFile,
    SettingId::ZyvPreserveCounts,
    SettingId::ZyvUseBlockReads,
    SettingId::ZyvTranslateCctl,
    SettingId::AutoFontSize,
    SettingId::UseDefaultPrinterFont,
    SettingId::TerminalType,
    SettingId::DefaultScriptLanguage,
    SettingId::TransmitXonXoff,
    SettingId::PrinterTimeout,
    SettingId::OnDemandFonts,
    SettingId::BoldCharacters,
    SettingId::XmodemExtension,
    SettingId::ZyvTransferWithAttributes,
    SettingId::PasteDelay,
    SettingId::SavePasswords,
    SettingId::Transfer8Dot3FilenameCase,
    SettingId::TransferUnderscoresToSpaces,
    SettingId::TransferSpacesToUnderscores,
    SettingId::XmodemTranslateCharacters,
    SettingId::SingleByteUpss,
    SettingId::PasteBufferSize,
    SettingId::ProcessDataComm,
    SettingId::PrinterInverseFont,
    SettingId::UseAnsiColor,
    SettingId::AnsiScreenColor,
    SettingId::ColumnsPerScroll,
    SettingId::OleServerName,
    SettingId::KatakanaDisplay,
    SettingId::PrinterPassEscape,
    SettingId::TransferReceiveAs8Dot3,
    SettingId::ZmodemTranslateFilenames,
    SettingId::KermitTranslateFilenames,
    SettingId::GlobalCapsLock,
    SettingId::GlobalNumLock,
    SettingId::ZyvShowRecordSize,
    SettingId::ProportionalFonts,
    SettingId::JisRomanG0,
    SettingId::CompensateFrameSpaces,
    SettingId::GlobalScrollLock,
    SettingId::ForceC1Controls,
    SettingId::MinimizeCpuUsage,
    SettingId::SaveChanges,
    SettingId::ZyvFastCompression,
    SettingId::ShowMenuBar,
    SettingId::ShowStatusBar,
    SettingId::ShowVerticalScrollBar,
    SettingId::ScriptFolder,
    SettingId::AutoScroll,
    SettingId::RecognizeDel,
    SettingId::ReceivedCr,
    SettingId::WyseProtectMode,
    SettingId::WyseBlockMode,
    SettingId::WyseAttributeMode,
    SettingId::WyseBlockTerminator,
    SettingId::WyseAcceptNulls,
    SettingId::TransferDisconnectWhenDone,
    SettingId::WyseReturnKey,
    SettingId::WyseEnterKey,
    SettingId::WordBoundaryInclusive,
    SettingId::WordBoundaryExclusive,
    SettingId::AllowJis,
    SettingId::ToolbarIncludeLabels,
    SettingId::ToolbarFlatLook,
    SettingId::HostsFile,
    SettingId::FlashWindowOnDisconnect,
    SettingId::ShowTitleBar,
    SettingId::WyseLabelLines,
    SettingId::WyseStatusLineDisplay,
    SettingId::La210Emulation,
    SettingId::PrinterOrientation,
    SettingId::ConfirmExit,
    SettingId::FtpHostName,
    SettingId::FtpPassword,
    SettingId::FtpTranslateCharacters,
    SettingId::FtpUserName,
    SettingId::FtpTransferType,
    SettingId::AutoDetectDefaultType,
    SettingId::AutoDetectAsciiList,
    SettingId::AutoDetectBinaryList,
    SettingId::AutoDetectImageList,
    SettingId::AutoDetectScanList,
    SettingId::PrinterMarginBottom,
    SettingId::PrinterMarginLeft,
    SettingId::PrinterMarginRight,
    SettingId::PrinterMarginTop,
    SettingId::HotspotRow,
    SettingId::HotspotColumn,
    SettingId::HotspotText,
    SettingId::HotspotLength,
    SettingId::HotspotsEnabled,
    SettingId::HotspotsVisible,
    SettingId::HotspotsModifiers,
    SettingId::HotspotsChord,
    SettingId::PrintAnsiColorBackground,
    SettingId::WidthChangeClear,
    SettingId::HostForDefaultSettings,
    SettingId::UseModemDialerV5,
    SettingId::ShortcutFolder,
    SettingId::CreateShortcut,
    SettingId::SiteDefaults,
    SettingId::PrinterFitFontToPage,
    SettingId::WebSecurity,
};

// The explicit list decides, not the binding table, so a newly bound setting stays unknown to
// recorded scripts until it is added above.
bool HasScriptName(SettingId id) {
  return std::ranges::find(kScriptNamedSettings, id) != std::end(kScriptNamedSettings);
}

SettingScriptText::Kind KindOf(SettingType type) {
  using Kind = SettingScriptText::Kind;
  switch (type) {
    case SettingType::Boolean:
      return Kind::Boolean;
    case SettingType::Enumeration:
      return Kind::Enumeration;
    case SettingType::Character:
    case SettingType::Text:
    case SettingType::CountedText:
      return Kind::Text;
    case SettingType::Byte:
    case SettingType::Short:
    case SettingType::Long:
      return Kind::Integer;
    default:
      return Kind::Other;
  }
}

}  // namespace

// Takes the value as an argument so that a number other than the current one can be put into
// words; only isDefault looks at the setting itself.
SettingScriptText DescribeSettingForScript(SettingId id, int value) {
  const SettingItem& item = GetSettingItem(id);
  SettingScriptText described;
  // Both conditions leave the description as constructed, without a name, so callers must be ready
  // for an answer that describes nothing.
  if (!HasScriptName(id) || item.PlainName().empty()) return described;
  described.name = item.PlainName();
  // For a plain number or a text setting this stays empty, and the caller has to write the value
  // out itself, guided by the kind set below.
  described.valueText = ScriptConstantName(id, value);
  if (item.type == SettingType::Boolean) {
    const bool inverted = std::ranges::find(kInvertedProperties, id) != std::end(kInvertedProperties);
    // Comparing the two booleans for inequality flips the value for the listed settings.
    // DisableInterrupt with value 1 gives 1 != 1, hence False; an ordinary setting with value 1
    // gives True.
    described.valueText = (value != 0) != inverted ? "True" : "False";
  }
  described.kind = KindOf(item.type);
  described.minimum = item.minimum;
  described.maximum = item.maximum;
  described.size = item.size;
  described.writable = IsWritable(item);
  // Whatever value is described, this tells of the setting as it stands.
  described.isDefault =
      IsTextSetting(id) ? GetSettingString(id) == GetSettingDefaultText(id) : GetSetting(id) == GetSettingDefault(id);
  return described;
}

// Walks the table of members and binds the properties that turn out to be settings. It fills
// boundSettings as it goes, so the table is complete before the handlers that read it are
// registered.
void BindSettingProperties() {
  std::vector<MemberBinding> bound;
  for (const MemberRow& row : MemberRows()) {
    // A property that already has a handler keeps it. This is how properties with behaviour of
    // their own stay out of the generic handlers, and why they must be bound earlier.
    if (row.kind != MemberKind::Property || FindBinding(row.member)) continue;
    const SettingId id = SettingNamed(row);
    if (id == SettingId::None) continue;
    boundSettings[static_cast<size_t>(row.member)] = id;
    // A property that is not read-write gets an empty write handler, whatever the setting's own
    // flag says.
    bound.push_back(
        {row.member, ReadSettingProperty, row.access == Access::ReadWrite ? WriteSettingProperty : MemberHandler{}});
  }
  // Registering after the loop means that the FindBinding test above sees only what was bound
  // before this call.
  BindMembers(bound);
}

}  // namespace terminal::automation
