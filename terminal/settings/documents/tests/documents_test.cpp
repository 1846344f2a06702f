/*
 * Sends session, key-map, toolbar and colour documents through real files and checks what the
 * session holds afterwards. Present-day documents come from saving the session or from a
 * DocumentWriter, some with bytes changed on the way; files of the older format are put together
 * record by record with OlderFile and its helpers. Settings, maps, palette and connection are
 * shared by the whole program, so many tests save, reset or change the session, and then load,
 * which leaves the file as the only source of what is found. Tests that touch state such as the
 * connection, the palette or the site's record put it back at the end.
 */
#include "terminal/settings/documents/documents.h"

#include <functional>

#include "base/win/files.h"
#include "base/win/handles.h"
#include "terminal/common/app_state.h"
#include "terminal/common/scrambler.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/palette.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/document_dialogs.h"
#include "terminal/settings/documents/document_file.h"
#include "terminal/settings/documents/session_colors.h"
#include "terminal/settings/documents/session_parts.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

using Id = SettingId;

// Gives the tests short names for files in the test folder, and saves and loads with the quiet
// option added, whatever other options a test asks for.
class SettingsDocumentTest : public SessionTest {
 protected:
  std::string Path(const char* name) const { return folder_.WindowsPath(name); }
  DocumentResult Save(const char* name, DocumentKind kind = DocumentKind::Session) const {
    return SaveDocumentFile(kind, Path(name), SaveOption::Quiet);
  }
  DocumentResult Load(const char* name, DocumentKind kind = DocumentKind::Session, LoadOptions options = {}) const {
    return LoadDocumentFile(kind, Path(name), options | LoadOption::Quiet);
  }

  // A session document of a terminal section with 40 rows and VT100 identity, then the sections that `more` writes.
  // `patch` may change the bytes before they are written.
  void WriteSession(const char* name, const std::function<void(DocumentWriter&)>& more,
                    const std::function<void(base::ByteVector&)>& patch = {}) const {
    // The values go into a record of its own that starts from the built-in defaults, so writing
    // the document leaves the running session untouched.
    const auto record = std::make_unique<SettingsRecord>(GetDefaultRecord(DefaultSet::BuiltIn));
    PutSettingValue(Id::DisplayRows, 40, *record, StoreFlag::Internal);
    PutSettingValue(Id::TerminalId, static_cast<int>(TerminalId::Vt100), *record, StoreFlag::Internal);
    DocumentWriter out(DocumentType::Session);
    WriteContents(out, *record);
    more(out);
    auto bytes = out.Finish();
    // A failed ASSERT leaves only this helper, which must return void for the macro to compile;
    // the calling test goes on and fails at its load.
    ASSERT_TRUE(bytes);
    if (patch) patch(*bytes);
    ASSERT_EQ(WriteDocumentBytes(Path(name), *bytes), DocumentError::None);
  }

  // Where the header of the first section of that kind begins.
  static size_t SectionAt(base::ByteSpan bytes, SectionKind kind) {
    constexpr size_t kHeaderSize = 16;
    for (size_t at = 0; at + kHeaderSize <= bytes.size();) {
      base::ByteReader header(bytes.subspan(at, kHeaderSize));
      header.Skip(4);
      const std::uint32_t length = header.U32();
      if (SectionKind{header.U16()} == kind) return at;
      at += kHeaderSize + length;
    }
    // Not found. A caller that uses the result as an index must have written the section itself.
    return bytes.size();
  }
};

TEST_F(SettingsDocumentTest, ASectionThatCannotBeReadCostsOnlyItself) {
  // The session's own stop at 3 differs from the 7 in the document, so the last check tells which
  // of them is in force.
  PutTabStops({3});
  constexpr size_t kVersionOffset = 14;
  WriteSession(
      "self.ksw",
      [&](DocumentWriter& out) {
        // The link names the very document that holds it, which is a session document and so has
        // no key map to offer as a file of its own.
        out.WriteLinkSection(SectionKind::KeyMap, Path("self.ksw"));
        WriteContents(out, TabStopContents{std::vector<int>{7}});
      },
      [](base::ByteVector& bytes) { bytes[SectionAt(bytes, SectionKind::TabStops) + kVersionOffset] = 0; });
  // The load as a whole succeeds, and the 40 rows show that the terminal section was taken in
  // spite of the two others.
  ASSERT_TRUE(Load("self.ksw"));
  EXPECT_EQ(GetSetting(Id::DisplayRows), 40);
  EXPECT_FALSE(IsSettingsPartLinked(SettingsPart::KeyMap));
  EXPECT_EQ(TakeTabStops().columns, std::vector<int>{3}) << "a tab-stop section of the first version";
}

// After a terminal section that cannot be read, the settings as last saved or read are no longer known.
TEST_F(SettingsDocumentTest, ATerminalSectionThatCannotBeReadForgetsTheSavedSettings) {
  ASSERT_TRUE(Save("good.ksw"));
  ASSERT_TRUE(Load("good.ksw"));
  // Makes sure that there is a saved record to forget; without this the last check could pass for
  // nothing.
  ASSERT_TRUE(SavedSettingsRecord());
  DocumentWriter out(DocumentType::Session);
  out.WriteSectionHeader(SectionKind::Terminal);
  base::ByteWriter tooLong;
  // The item is a setting's id, a length byte of 40 and forty letters, a text that the setting
  // does not take. The file around it is well formed, so the load below still succeeds.
  tooLong.I16(static_cast<std::int16_t>(Id::Answerback)).U8(40).Text(std::string(40, 'a'));
  out.WriteSectionItem(ItemId::Setting, tooLong.View());
  out.WriteEndItem();
  out.WriteSectionEnd();
  ASSERT_EQ(WriteDocumentBytes(Path("bad.ksw"), out.Finish().value()), DocumentError::None);
  ASSERT_TRUE(Load("bad.ksw"));
  EXPECT_FALSE(SavedSettingsRecord());
}

TEST_F(SettingsDocumentTest, TheTerminalIdentityOfTheFourthGenerationIsNotTakenOver) {
  // The offset of the generation in the file: the first byte after the 16 that begin it. The two
  // documents differ in this byte alone.
  constexpr size_t kGeneration = 16;
  WriteSession(
      "third.ksw", [](DocumentWriter&) {}, [](base::ByteVector& bytes) { bytes[kGeneration] = 3; });
  WriteSession(
      "fourth.ksw", [](DocumentWriter&) {}, [](base::ByteVector& bytes) { bytes[kGeneration] = 4; });
  ASSERT_TRUE(Load("third.ksw"));
  EXPECT_EQ(GetSettingAs<TerminalId>(Id::TerminalId), TerminalId::Vt100);
  // Without the reset, the VT100 identity from the first document would still be there and hide
  // the difference.
  ResetSessionToDefaults();
  ASSERT_TRUE(Load("fourth.ksw"));
  // The rows come from the same section as the identity, so they show that the section was read
  // and only the identity passed over.
  EXPECT_EQ(GetSetting(Id::DisplayRows), 40);
  EXPECT_EQ(GetSetting(Id::TerminalId), GetSettingDefault(Id::TerminalId, DefaultSet::Site));
}

TEST_F(SettingsDocumentTest, SiteDefaultsMustBeASessionDocument) {
  ASSERT_TRUE(Save("keys.kkm", DocumentKind::KeyMap));
  // The file is sound and of a known kind. It is refused because of what it is to be used for, and
  // has an error of its own for that.
  EXPECT_EQ(Load("keys.kkm", DocumentKind::Session, LoadOption::SiteDefaults).error, DocumentError::NotSiteDefaults);
}

TEST_F(SettingsDocumentTest, TheSystemsErrorComesWithTheDocumentsError) {
  // The folder "none" does not exist, so the system reports a missing path and not a missing file.
  const DocumentResult saved = SaveDocumentFile(DocumentKind::Session, Path("none\\such.ksw"), SaveOption::Quiet);
  EXPECT_EQ(saved.error, DocumentError::CannotCreate);
  EXPECT_EQ(saved.systemError, static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
  ASSERT_TRUE(Save("held.ksw"));
  // A share mode of 0 keeps out other attempts to open the file, even for reading. The handle must
  // stay open until the load has been tried, so it is a named variable and not a temporary.
  const win::Handle held{CreateFileA(Path("held.ksw").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
  const DocumentResult loaded = Load("held.ksw");
  EXPECT_EQ(loaded.error, DocumentError::CannotOpen);
  EXPECT_EQ(loaded.systemError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
}

TEST_F(SettingsDocumentTest, ASavedFtpPasswordComesBackOnlyWhenPasswordsAreSaved) {
  SetSetting(Id::SavePasswords, true);
  // The setting holds the password in scrambled form, so the check after loading has to unscramble
  // it before comparing.
  SetSettingText(Id::FtpPassword, ScrambleSessionPassword("secret"));
  ASSERT_TRUE(Save("with.ksw"));
  // Only SavePasswords changes between the two saves; the password itself is still set in the
  // session when the second file is written.
  SetSetting(Id::SavePasswords, false);
  ASSERT_TRUE(Save("without.ksw"));

  ResetSessionToDefaults();
  // Proves that the reset has emptied the password, so that the text found after the load can only
  // come from the file.
  ASSERT_EQ(GetSettingString(Id::FtpPassword), "");
  ASSERT_TRUE(Load("with.ksw"));
  EXPECT_EQ(UnscrambleSessionPassword(GetSettingString(Id::FtpPassword)), "secret");
  ResetSessionToDefaults();
  ASSERT_TRUE(Load("without.ksw"));
  EXPECT_EQ(GetSettingString(Id::FtpPassword), "");
}

TEST_F(SettingsDocumentTest, AKeyThatTypesALongTextIsSavedAndComesBack) {
  const Key key{VK_F9};
  // 3000 characters are far more than a length of one byte can count, which ends at 255.
  const KeyAction typing = *MakeAction({ActionItem::Of(ActionItem::Kind::Text, std::string(3000, 'x'))});
  CurrentKeyMap().SetKeyMapEntry(key, typing);
  ASSERT_TRUE(Save("long.ksw"));
  ResetSessionToDefaults();
  ASSERT_TRUE(Load("long.ksw"));
  // Stops the test before the next line would follow a null pointer.
  ASSERT_TRUE(CurrentKeyMap().FindKeyMapEntry(key));
  EXPECT_EQ(*CurrentKeyMap().FindKeyMapEntry(key), typing);
}

TEST_F(SettingsDocumentTest, ButtonRecordsCarryTheSystemsButtonColours) {
  ASSERT_TRUE(Save("bars.ktb", DocumentKind::Toolbars));
  base::ByteVector bytes;
  ASSERT_EQ(ReadDocumentBytes(Path("bars.ktb"), bytes), DocumentError::None);
  const std::string_view text = base::AsText(bytes);
  // The view is given its length of 4 because the pattern contains zero bytes, at which a plain C
  // string would end.
  const size_t record = text.find(std::string_view("\xF1\0\x1C\0", 4));
  ASSERT_NE(record, std::string_view::npos) << "a button record";
  // Skips the 4 bytes of the pattern and 6 more; the 8 bytes after them are two colours of 32
  // bits, the face before the text.
  base::ByteReader colours(base::ByteSpan(bytes).subspan(record + 4 + 6, 8));
  EXPECT_EQ(colours.U32(), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(colours.U32(), GetSysColor(COLOR_BTNTEXT));
}

TEST_F(SettingsDocumentTest, AnEmbeddedSessionStoresTheFrameThatItWasTakenInWith) {
  const WindowPlace taken{10, 20, 300, 200, ShowState::Maximized};
  EmbeddingFramePlace() = taken;
  App().mode.Set(AppMode::Embedded);
  const DocumentResult saved = Save("embedded.ksw");
  // The mode and the place are put back before the first ASSERT, since a failing one leaves the
  // test at once and would hand the embedded mode on to later tests.
  App().mode.Clear(AppMode::Embedded);
  EmbeddingFramePlace() = {};
  ASSERT_TRUE(saved);
  base::ByteVector bytes;
  ASSERT_EQ(ReadDocumentBytes(Path("embedded.ksw"), bytes), DocumentError::None);
  base::ByteReader in(bytes);
  FileHeader header;
  // The header has to be read first: it moves the reader on to where the sections begin.
  ASSERT_EQ(ReadFileHeader(in, header), DocumentError::None);
  const auto sections = ReadSections(in).value();
  const auto placement = std::ranges::find(sections, SectionKind::WindowPlacement, &Section::kind);
  ASSERT_NE(placement, sections.end());
  PlacementContents contents;
  ASSERT_EQ(ReadContents(*placement, contents), DocumentError::None);
  EXPECT_EQ(contents.placement->main, taken);
}

// A save that fails leaves the earlier file, and the settings that it holds stay the ones saved; so does a copy.
TEST_F(SettingsDocumentTest, AFailedSaveKeepsTheEarlierFileAndItsSettings) {
  SetSetting(Id::DisplayRows, 30);
  ASSERT_TRUE(Save("keep.ksw"));
  SetSetting(Id::DisplayRows, 31);
  {
    // Others may read the file while this handle is open, but not write to it or replace it, so
    // the save fails. The block closes the handle before the file is needed again.
    const win::Handle held{
        CreateFileA(Path("keep.ksw").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
    EXPECT_EQ(Save("keep.ksw").error, DocumentError::WriteFailed);
  }
  // The copy holds 31 rows, but it does not become the saved state: the record still says 30, and
  // the session still counts as modified.
  ASSERT_TRUE(SaveDocumentFile(DocumentKind::Session, Path("copy.ksw"), SaveOption::Quiet | SaveOption::Copy));
  ASSERT_TRUE(SavedSettingsRecord());
  EXPECT_EQ(SavedSettingsRecord()->Number(Id::DisplayRows), 30);
  EXPECT_TRUE(AnySettingsModified());
  ResetSessionToDefaults();
  ASSERT_TRUE(Load("keep.ksw"));
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30);
}

// A dot in a folder's name does not keep the extension off.
TEST_F(SettingsDocumentTest, TheExtensionIsAddedToANameWithoutOne) {
  ASSERT_TRUE(CreateDirectoryA(Path("v1.2").c_str(), nullptr));
  // A search for the last dot in the whole path would find ".2\plain" and take it for an
  // extension; only the last part of the path may be searched.
  ASSERT_TRUE(SaveDocumentFile(DocumentKind::KeyMap, Path("v1.2\\plain"), SaveOption::Quiet));
  EXPECT_TRUE(win::FileExists(Path("v1.2\\plain.kkm")));
}

// A document's colours come into the palette palette-relative, its middle grey as the deep display's grey; saved
// again, the document holds the plain colours.
TEST_F(SettingsDocumentTest, DocumentColoursArePaletteRelativeAndTheirFileKeepsItsBytes) {
  SetSetting(Id::UseAnsiColor, 0);
  SetPaletteEntry(3, RGB(0x12, 0x34, 0x56));
  SetPaletteEntry(7, RGB(128, 128, 128));
  ASSERT_TRUE(Save("colours.kcl", DocumentKind::Colors));
  UseBuiltInColors();
  ASSERT_TRUE(Load("colours.kcl", DocumentKind::Colors));
  // Entry 3 comes back with its colour unchanged and the palette-relative flag added, while the
  // grey of 128 comes back as a plain 110.
  EXPECT_EQ(Colors().sessionPalette[3], RGB(0x12, 0x34, 0x56) | kPaletteRelative);
  EXPECT_EQ(Colors().sessionPalette[7], RGB(110, 110, 110));
  // Entry 7 is set to the plain grey again. Entry 3 stays as it was loaded, flag included, so its
  // number in the second file shows that saving drops the flag.
  SetPaletteEntry(7, RGB(128, 128, 128));
  ASSERT_TRUE(Save("again.kcl", DocumentKind::Colors));
  const std::string again = folder_.Read("again.kcl").value_or("");
  // The commas on both sides make the match a whole number of the list, not the digits of a longer
  // one.
  EXPECT_NE(again.find(",5649426,"), std::string::npos);  // 0x563412, as the first file holds it
  EXPECT_NE(again.find(",8421504,"), std::string::npos);
  UseBuiltInColors();
}

// A part that cannot be read keeps the session's own, and the changes to it are still known.
TEST_F(SettingsDocumentTest, AKeyMapThatCannotBeReadKeepsTheSessionsMaps) {
  const Key key{VK_F9};
  CurrentKeyMap().SetKeyMapEntry(key, KeyAction(CommandId::NewSession));
  // The mark is set by hand so that the last check can tell whether the failed load cleared it.
  SetSettingsModified(SettingsPart::KeyMap);
  DocumentWriter out(DocumentType::KeyMap);
  // The base table is the session's own, so the table as such fits; the entry for A carries an
  // action of a single byte that cannot be read as one.
  const StoredKeyTable damaged{
      static_cast<std::uint16_t>(CurrentKeyMap().BaseTable()), 1, {{.code = 'A', .action = {1}}}};
  WriteContents(out, KeyMapContents{damaged, {}});
  ASSERT_EQ(WriteDocumentBytes(Path("damaged.kkm"), out.Finish().value()), DocumentError::None);
  // The key map is all that this document is for, so the load itself fails. In a session document
  // a section that cannot be read leaves the load successful.
  EXPECT_EQ(Load("damaged.kkm", DocumentKind::KeyMap).error, DocumentError::SectionFailed);
  ASSERT_TRUE(CurrentKeyMap().FindKeyMapEntry(key));
  EXPECT_EQ(*CurrentKeyMap().FindKeyMapEntry(key), KeyAction(CommandId::NewSession));
  EXPECT_TRUE(IsSettingsPartModified(SettingsPart::KeyMap));
}

// What a document leaves out, its writer had at the default; the session's own bindings and strings give way.
TEST_F(SettingsDocumentTest, ADocumentsMouseMapAndFunctionKeysReplaceTheSessions) {
  // Saved while the mouse map and the function keys are at their defaults; both are changed only
  // afterwards, so the file knows nothing of them.
  ASSERT_TRUE(Save("plain.ksw"));
  const MouseEvent middle{Modifier::Ctrl, MouseButton::Middle, false};
  CurrentMouseMap().SetMouseAction(middle, KeyAction(CommandId::NewSession));
  Engine().functionKeys.SetFunctionKeyString(5, "own", KeyDirection::Normal);
  ASSERT_TRUE(Load("plain.ksw"));
  EXPECT_EQ(CurrentMouseMap().GetMouseAction(middle), DefaultMouseAction(middle));
  EXPECT_TRUE(Engine().functionKeys.GetFunctionKeyString(5).isDefault);
}

// The site's mouse map is taken only when its document held one as the session started.
TEST_F(SettingsDocumentTest, TheSitesMouseMapIsTakenOnlyWhenItHadOne) {
  const MouseEvent middle{Modifier::Ctrl, MouseButton::Middle, false};
  // The two rounds differ only in whether the binding is there at the first save, which is the one
  // that LoadSiteDefaults sees.
  for (const bool hadOne : {true, false}) {
    ResetSessionToDefaults();
    if (hadOne) CurrentMouseMap().SetMouseAction(middle, KeyAction(CommandId::NewSession));
    ASSERT_TRUE(Save("site.ksw"));
    PutSettingText(Id::SiteDefaults, Path("site.ksw"), CurrentSettings(), StoreFlag::Internal);
    LoadSiteDefaults();
    // A mouse map that the document gains later is not looked for.
    CurrentMouseMap().SetMouseAction(middle, KeyAction(CommandId::NewSession));
    ASSERT_TRUE(Save("site.ksw"));
    // Clears the binding first, so that one found after ResetMouseMap was taken from the site's
    // document and is not a leftover.
    CurrentMouseMap() = MouseMap();
    ResetMouseMap();
    EXPECT_EQ(CurrentMouseMap().GetMouseAction(middle),
              hadOne ? KeyAction(CommandId::NewSession) : DefaultMouseAction(middle));
    // Without this the second round and the reset after the loop would still work with the site of
    // the round before.
    SiteDefaultsRecord().reset();
  }
  ResetMouseMap();
}

// Button by button, within a button by modifiers, and single clicks before double ones.
TEST_F(SettingsDocumentTest, MouseBindingsAreWrittenButtonByButton) {
  // The list is in the order expected in the file. The plain double click on the left button
  // stands before the single click with Alt, so modifiers weigh more than the number of clicks.
  const MouseEvent events[] = {{{}, MouseButton::Left, true},
                               {Modifier::Alt, MouseButton::Left, false},
                               {Modifier::Alt, MouseButton::Left, true},
                               {{}, MouseButton::Middle, false}};
  // Set from last to first, so that an order of writing that merely follows the order of setting
  // would fail.
  for (auto event = std::rbegin(events); event != std::rend(events); ++event)
    CurrentMouseMap().SetMouseAction(*event, KeyAction(CommandId::NewSession));
  const base::ByteVector marked = ActionToBinary(KeyAction(CommandId::NewSession));
  std::vector<MouseEvent> written;
  // The map may hold other bindings as well; only those with the action set above are compared.
  for (const StoredMouseBinding& binding : TakeKeyMap().mouse) {
    if (binding.action == marked)
      written.push_back({Modifiers::FromBits(static_cast<std::uint8_t>(binding.modifiers)), MouseButton{binding.button},
                         binding.doubleClick});
  }
  CurrentMouseMap() = MouseMap();
  EXPECT_EQ(written, std::vector<MouseEvent>(std::begin(events), std::end(events)));
}

// An older settings file: the version record, then the records that `records` writes, then the end tag.
base::ByteVector OlderFile(int format, const std::function<void(base::ByteWriter&)>& records) {
  constexpr std::uint8_t kCurrentProduct = 6;
  base::ByteWriter out;
  // A record is a tag byte, a length of 16 bits and that many bytes of data. Here tag 1 with
  // length 3 carries the product, a zero and the format.
  out.U8(1).U16(3).U8(kCurrentProduct).U8(0).U8(static_cast<std::uint8_t>(format));
  records(out);
  // The end is the tag 0 alone, with no length after it.
  return out.U8(0).Take();
}

// The length of 3 is made up of 2 bytes for the id and 1 for the value, so this helper serves only
// for values up to 255.
void SettingRecord(base::ByteWriter& out, SettingId id, std::uint8_t value) {
  out.U8(3).U16(3).U16(static_cast<std::uint16_t>(id)).U8(value);
}

TEST_F(SettingsDocumentTest, AnOlderSessionFileBringsItsSettingsTabStopsToolbarAndRestrictions) {
  constexpr std::uint8_t kBuiltInButton = 16;
  const base::ByteVector older = OlderFile(6, [](base::ByteWriter& out) {
    // Three records, because fewer would leave the settings of the file unused.
    SettingRecord(out, Id::DisplayRows, 33);
    SettingRecord(out, Id::MarginBell, 1);
    SettingRecord(out, Id::AutoLineFeed, 1);
    out.U8(10).U16(2).U16(static_cast<std::uint16_t>(CommandId::FileSendMail));
    // A toolbar without a name is the standard one; it holds one button that starts a new session.
    out.U8(7).U16(0);
    base::ByteWriter description;
    // The description has 14 + 2 + 32 + 2 = 50 bytes. Its record takes the length from the writer,
    // so the two cannot drift apart.
    description.Zeros(14).U16(1).Zeros(32).U16(6);
    out.U8(1).U16(static_cast<std::uint16_t>(description.Size())).Bytes(description.View());
    // Between the start of the toolbar and the 255 that closes it, tags have meanings of their
    // own: 1, 2 and 3 are not the version and setting records here. The length of 28 is 14 + 2 +
    // 12.
    out.U8(2).U16(28).Zeros(14).U16(kBuiltInButton).Zeros(12);
    // Lengths of texts count the ending zero: 10 letters and a zero make 11, and the "New" below
    // makes 4.
    out.U8(3).U16(11).Text("NewSession").U8(0);
    out.U8(8).U16(4).Text("New").U8(0);
    out.U8(255);
    // Back among the records of the file, tag 4 holds the tab stops, one byte for each column.
    out.U8(4).U16(2).U8(4).U8(12);
  });
  // Older files are plain files.
  folder_.Write("older.ksw", std::string(base::AsText(older)));
  ASSERT_TRUE(Load("older.ksw"));
  EXPECT_EQ(GetSetting(Id::DisplayRows), 33);
  EXPECT_TRUE(IsSettingOn(Id::MarginBell));
  EXPECT_EQ(TakeTabStops().columns, (std::vector<int>{4, 12}));
  EXPECT_FALSE(FindCommandDescriptor(CommandId::FileSendMail).switchedOn);
  const ToolbarData standard = DataOf(TbFindItem(LoadLangString(IDS_STANDARD_TOOLBAR)));
  ASSERT_EQ(standard.buttons.size(), 1u);
  EXPECT_EQ(standard.buttons[0].text, "New");
  // The file names the command as text; in the session the button holds the same bytes as the
  // action made from its command id.
  EXPECT_EQ(standard.buttons[0].action, ActionToBinary(KeyAction(CommandId::NewSession)));
}

TEST_F(SettingsDocumentTest, AnOlderFileThatIsRefusedChangesNothing) {
  SetSetting(Id::DisplayRows, 30);
  // Format 7 is one above the 6 that the other tests load, and is enough to have the whole file
  // refused.
  const base::ByteVector newer = OlderFile(7, [](base::ByteWriter& out) {
    SettingRecord(out, Id::DisplayRows, 33);
    out.U8(4).U16(1).U8(4);
  });
  folder_.Write("newer.ksw", std::string(base::AsText(newer)));
  EXPECT_FALSE(Load("newer.ksw"));
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30);
}

// A key-map file holds a record of settings of its own; settings count only from the third record on.
TEST_F(SettingsDocumentTest, AnOlderFileWithFewerThanThreeSettingRecordsLeavesTheSettings) {
  SetSetting(Id::DisplayRows, 30);
  const auto threeInOne = [](base::ByteWriter& out) {
    // One record with three settings of 3 bytes each, 9 in all. Records are counted and not the
    // settings in them, so this makes one and falls short of three.
    out.U8(2).U16(9);
    for (const SettingId id : {Id::DisplayRows, Id::MarginBell, Id::AutoLineFeed})
      out.U16(static_cast<std::uint16_t>(id)).U8(id == Id::DisplayRows ? 33 : 1);
    out.U8(4).U16(1).U8(8);
  };
  folder_.Write("fewer.ksw", std::string(base::AsText(OlderFile(6, threeInOne))));
  // Too few records are no error: the load succeeds, and only the settings are left out.
  ASSERT_TRUE(Load("fewer.ksw"));
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30);
  EXPECT_FALSE(IsSettingOn(Id::MarginBell));
}

// An older file's connection goes over the session's: its single settings keep the others, and a settings text that
// cannot be taken changes nothing.
TEST_F(SettingsDocumentTest, AnOlderFilesConnectionGoesOverTheSessions) {
  constexpr std::uint16_t kPort = 2323;
  // A copy, so that the changes to the running connection can be undone in the last line.
  const vcom::Connection before = CurrentConnection();
  vcom::Connection& connection = CurrentConnection();
  ASSERT_EQ(vcom::SetConnectionType(connection, "telnet"), vcom::Error::None);
  ASSERT_EQ(vcom::ApplySettings(connection, "Host alpha"), vcom::Error::None);
  // "Host beta" could be taken by itself, but the unknown setting after it has the whole text
  // refused, so the host stays alpha.
  const std::string text = "Host beta NoSuchSetting 5";
  folder_.Write("older.ksw", std::string(base::AsText(OlderFile(6, [&](base::ByteWriter& out) {
                  SettingRecord(out, Id::MarginBell, 1);
                  SettingRecord(out, Id::AutoLineFeed, 1);
                  // Written out by hand because 2323 does not fit in the one byte of
                  // SettingRecord: 2 bytes of id and 2 of value make the length 4.
                  out.U8(3).U16(4).U16(static_cast<std::uint16_t>(Id::TelnetPort)).U16(kPort);
                  // Older files knew no echo setting: one that a file names anyway is not taken.
                  SettingRecord(out, Id::TelnetEcho, 1);
                  out.U8(11).U16(static_cast<std::uint16_t>(text.size())).Text(text);
                  out.U8(4).U16(1).U8(8);
                }))));
  ASSERT_TRUE(Load("older.ksw"));
  EXPECT_TRUE(IsSettingOn(Id::MarginBell));
  EXPECT_EQ(CurrentConnection().Text(vcom::Property::Host), "alpha");
  // The port comes from a single setting record, which is taken although the settings text of the
  // same file is refused.
  EXPECT_EQ(GetConnectionSettingValue(CurrentConnection(), Id::TelnetPort), kPort);
  EXPECT_EQ(GetConnectionSettingValue(CurrentConnection(), Id::TelnetEcho), 0);
  CurrentConnection() = before;
}

// The length covers the id, the text and its ending zero: "Standard" gives 2 + 8 + 1 = 11.
void TextRecord(base::ByteWriter& out, SettingId id, std::string_view text) {
  out.U8(3).U16(static_cast<std::uint16_t>(2 + text.size() + 1)).U16(static_cast<std::uint16_t>(id)).Text(text).U8(0);
}

// Earlier generations named the colours a session file held "Standard". With no scheme of that name they are applied
// as the session's own colours, and named so.
TEST_F(SettingsDocumentTest, AnOlderFilesStandardSchemeBringsTheFilesColours) {
  std::string palette;
  // Sixteen greys, each different, with a comma after each: the first is 0x010101 and the last
  // 0x101010, so checking both ends also shows that the order is kept.
  for (int color = 1; color <= 16; ++color) palette += std::to_string(color * 0x010101) + ",";
  folder_.Write("older.ksw", std::string(base::AsText(OlderFile(6, [&](base::ByteWriter& out) {
                  // Besides the two texts, this record is needed to bring the number of setting
                  // records to three.
                  SettingRecord(out, Id::MarginBell, 1);
                  TextRecord(out, Id::ColorSchemeName, "Standard");
                  TextRecord(out, Id::PaletteText, palette);
                  out.U8(4).U16(1).U8(8);
                }))));
  ASSERT_TRUE(Load("older.ksw"));
  EXPECT_EQ(GetSettingString(Id::ColorSchemeName), LoadLangString(IDS_SESSION_SCHEME));
  const ColorContents colors = TakeColors();
  ASSERT_TRUE(colors.palette);
  EXPECT_EQ((*colors.palette)[0], 0x010101u);
  EXPECT_EQ((*colors.palette)[15], 0x101010u);
  UseBuiltInColors();
}

TEST_F(SettingsDocumentTest, AnOlderFileKeepsToTheSitesLocks) {
  // Keeps the item as it was before the lock, to be put back at the end.
  const SettingItem unlocked = GetSettingItem(Id::DisplayRows);
  SetSetting(Id::DisplayRows, 30);
  // The second list names the settings to be locked; the site's document is saved with this lock
  // in it.
  PutRestrictions({{}, {Id::DisplayRows}}, false);
  ASSERT_TRUE(Save("site.ksw"));
  ResetSessionToDefaults();
  PutSettingText(Id::SiteDefaults, Path("site.ksw"), CurrentSettings(), StoreFlag::Internal);
  LoadSiteDefaults();
  // Shows that the 30 rows now come from the site, since the reset before has taken away the
  // session's own.
  ASSERT_EQ(GetSetting(Id::DisplayRows), 30);

  folder_.Write("older.ksw", std::string(base::AsText(OlderFile(6, [](base::ByteWriter& out) {
                  SettingRecord(out, Id::DisplayRows, 33);
                  SettingRecord(out, Id::MarginBell, 1);
                  SettingRecord(out, Id::AutoLineFeed, 1);
                  out.U8(4).U16(1).U8(8);
                }))));
  ASSERT_TRUE(Load("older.ksw"));
  // Another setting of the same file is taken, so the rows were held back by the lock and not
  // because the file was passed over.
  EXPECT_TRUE(IsSettingOn(Id::MarginBell));
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30);

  SiteDefaultsRecord().reset();
  // The lock sits in the setting's item and would otherwise stay for the tests that follow.
  GetSettingItem(Id::DisplayRows) = unlocked;
}

// The name that the save dialog proposes for a new session: the connect script, the host, the number that a modem
// dials, or the line and its speed, in that order.
TEST_F(SettingsDocumentTest, ANewSessionIsNamedAfterItsConnection) {
  const struct {
    const char* type;
    const char* settings;
    const char* name;
  } cases[] = {
      {"telnet", "Host alpha ConnectScript \"C:\\scripts\\log in.ycl\"", "log in"},
      {"telnet", "Host alpha", "alpha"},
      {"com1", "ModemPhoneNumber 5551234 Baud 2400", "5551234"},
      {"com1", "Baud 2400", "COM1 at 2400"},
      {"NONE", "", ""},
  };
  const vcom::Connection before = CurrentConnection();
  for (const auto& [type, settings, name] : cases) {
    vcom::Connection& connection = CurrentConnection();
    // Starts each case from an empty connection; otherwise the script of the first case would
    // still name the second, which has the same type.
    connection = vcom::Connection{};
    ASSERT_EQ(vcom::SetConnectionType(connection, type), vcom::Error::None) << type;
    ASSERT_EQ(vcom::ApplySettings(connection, settings), vcom::Error::None) << settings;
    EXPECT_EQ(DefaultDocumentName(), name) << settings;
  }
  CurrentConnection() = before;
}
}  // namespace
}  // namespace terminal
