/*
 * Saves sessions and key maps to real files, changes or resets the session and loads them again,
 * to see what a document carries and what it must leave alone. The session's maps, hotspots, menus
 * and toolbars are shared by the whole process, so a test sets a value that is neither the saved
 * nor the built-in one before it loads or resets. Tests with site defaults save a document, name
 * it in the SiteDefaults setting, call LoadSiteDefaults and empty the site's record at the end.
 */
#include "terminal/settings/documents/documents.h"

#include "base/scope_guard.h"
#include "base/win/handles.h"
#include "terminal/common/app_state.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/hotspots/hotspots.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/settings/documents/document_file.h"
#include "terminal/settings/documents/session_colors.h"
#include "terminal/settings/documents/session_parts.h"
#include "terminal/shell/frame/default_menus.h"
#include "terminal/shell/frame/default_toolbars.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

using Id = SettingId;

// The key the tests bind to tell one key map from another.
constexpr Key kKey{VK_F9};

class DocumentsTest : public SessionTest {
 protected:
  DocumentResult Save(const char* name, DocumentKind kind = DocumentKind::Session) const {
    return SaveDocumentFile(kind, folder_.WindowsPath(name), SaveOption::Quiet);
  }
  DocumentResult Load(const char* name) const {
    return LoadDocumentFile(DocumentKind::Session, folder_.WindowsPath(name), LoadOption::Quiet);
  }

  // A failed read is reported but does not end the test; the caller then gets whatever bytes there
  // are.
  base::ByteVector Contents(const char* name) const {
    base::ByteVector bytes;
    EXPECT_EQ(ReadDocumentBytes(folder_.WindowsPath(name), bytes), DocumentError::None);
    return bytes;
  }

  // The header must be read first, since the sections follow it in the same reader. A section's
  // items point into the given bytes, so these must outlive the result. Only for well-formed
  // documents: value() is taken without a check.
  static std::vector<Section> SectionsOf(base::ByteSpan bytes) {
    base::ByteReader in(bytes);
    FileHeader header;
    ReadFileHeader(in, header);
    return ReadSections(in).value();
  }

  static KeyAction Typing(const char* text) { return *MakeAction({ActionItem::Of(ActionItem::Kind::Text, text)}); }
  // An unbound key gives an empty action, so a comparison fails instead of following a null
  // pointer.
  static KeyAction Bound() {
    return CurrentKeyMap().FindKeyMapEntry(kKey) ? *CurrentKeyMap().FindKeyMapEntry(kKey) : KeyAction();
  }
};

TEST_F(DocumentsTest, ASavedSessionComesBackWhole) {
  SetSetting(Id::StartupAction, StartupAction::NoConnect);
  // A named printer keeps the load from falling back to printing to disk on a machine without one.
  SetSettingText(Id::DefaultPrinter, "Tester,winspool,FILE:");
  SetSetting(Id::DisplayRows, 36);
  SetSettingText(Id::Answerback, "here");
  CurrentConnection().SetText(vcom::Property::Type, "TELNET");
  CurrentConnection().SetText(vcom::Property::Host, "somewhere");
  PutTabStops({5, 50});
  CurrentKeyMap().SetKeyMapEntry(kKey, Typing("ls\r"));
  ToolbarData toolbar = DefaultStandardToolbar();
  // Two buttons and a name of its own set this toolbar apart from the default one, so finding it
  // later shows that the document brought it back.
  toolbar.buttons.resize(2);
  std::strcpy(toolbar.description.name, "Mine");
  PutToolbar(toolbar);
  MenuModel menu = DefaultMenuModel(MenuKind::Main);
  menu[1].caption = "Afresh";
  SetMenuModel(MenuKind::Main, menu);
  // Taken before the save, as the measure for the loaded settings; the reset below would wipe the
  // values.
  const auto saved = std::make_unique<SettingsRecord>(CurrentSettings());
  ASSERT_TRUE(Save("a.ksw"));
  EXPECT_FALSE(AnySettingsModified());

  ResetSessionToDefaults();
  // The reset must really have removed the changes, or the load would prove nothing.
  ASSERT_EQ(GetSetting(Id::DisplayRows), 24);
  ASSERT_FALSE(TbFindItem("Mine"));
  // The document names a TELNET host, and opening it here must not go on to connect. The guard
  // puts the flag back when the test ends.
  const base::ScopedValue offline(App().connectAfterOpen, false);
  ASSERT_TRUE(Load("a.ksw"));
  // Going through SettingOrder covers each setting listed there, so one added to it is compared
  // without a change here.
  for (const SettingId id : SettingOrder()) {
    EXPECT_TRUE(SettingsEqual(id, CurrentSettings(), *saved)) << static_cast<int>(id) << ": " << GetSettingString(id);
  }
  EXPECT_EQ(CurrentConnection().Text(vcom::Property::Host), "somewhere");
  EXPECT_EQ(TakeTabStops().columns, (std::vector{5, 50}));
  EXPECT_EQ(Bound(), Typing("ls\r"));
  ASSERT_TRUE(TbFindItem("Mine"));
  EXPECT_EQ(DataOf(TbFindItem("Mine")).buttons.at(1).smallPicture, toolbar.buttons[1].smallPicture);
  EXPECT_EQ(CustomMenuModel(MenuKind::Main), menu);
  EXPECT_FALSE(AnySettingsModified());

  const base::ByteVector bytes = Contents("a.ksw");
  std::vector<int> kinds;
  for (const Section& section : SectionsOf(bytes)) kinds.push_back(static_cast<int>(section.kind));
  // The kinds stand in the order of writing, which is not that of their numbers: 110 comes before
  // 109. An added, lost or moved section shows here even if loading still works.
  EXPECT_EQ(kinds, (std::vector{101, 108, 110, 109, 102, 103, 107, 111, 122, 119, 112}));
}

TEST_F(DocumentsTest, ALinkedKeyMapIsReadAnewWithItsSession) {
  ASSERT_TRUE(Save("keys.kkm", DocumentKind::KeyMap));
  SetSettingText(Id::LinkedKeymap, folder_.WindowsPath("keys.kkm"));
  ASSERT_TRUE(Save("a.ksw"));
  ResetSessionToDefaults();
  // The key map file is rewritten after the session was saved. The load must therefore give
  // "later", which only the linked file holds, and not the keys as they were at the session's
  // save.
  CurrentKeyMap().SetKeyMapEntry(kKey, Typing("later"));
  ASSERT_TRUE(Save("keys.kkm", DocumentKind::KeyMap));

  ResetSessionToDefaults();
  ASSERT_TRUE(Load("a.ksw"));
  EXPECT_EQ(Bound(), Typing("later"));
  EXPECT_TRUE(IsSettingsPartLinked(SettingsPart::KeyMap));
  // The session links to keys.kkm, so saving the session under that name would make the document
  // link to itself.
  EXPECT_EQ(Save("keys.kkm").error, DocumentError::CircularLink);
}

TEST_F(DocumentsTest, ATruncatedDocumentChangesNothing) {
  SetSetting(Id::DisplayRows, 36);
  ASSERT_TRUE(Save("a.ksw"));
  const base::ByteVector bytes = Contents("a.ksw");
  // 30 is neither the saved 36 nor the default 24, so a partly applied document and a reset would
  // both show.
  SetSetting(Id::DisplayRows, 30);
  for (const Section& section : SectionsOf(bytes)) {
    // Cuts the file right behind a section's items, once for each section. What remains ends on a
    // clean section boundary, and even the cut behind the last section has to be refused.
    folder_.Write("cut.ksw", base::AsText(base::ByteSpan(bytes.data(), section.items.data() + section.items.size())));
    EXPECT_NE(Load("cut.ksw").error, DocumentError::None);
    EXPECT_EQ(GetSetting(Id::DisplayRows), 30);
    EXPECT_TRUE(AnySettingsModified());
  }
}

TEST_F(DocumentsTest, AFailedSaveLeavesTheOldFileAndTheModifiedMark) {
  ASSERT_TRUE(Save("a.ksw"));
  const auto before = folder_.Read("a.ksw");
  SetSetting(Id::DisplayRows, 30);
  {
    // Share mode 0 keeps others from opening the file while the handle lives. The block ends
    // before the file is read again, as that read would be shut out too.
    const win::Handle held{
        CreateFileA(folder_.WindowsPath("a.ksw").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
    EXPECT_NE(Save("a.ksw").error, DocumentError::None);
  }
  EXPECT_EQ(folder_.Read("a.ksw"), before);
  EXPECT_TRUE(AnySettingsModified());
}

// The Defaults command gives the mouse the site's map where the site has one, and the built-in one otherwise.
TEST_F(DocumentsTest, TheDefaultsCommandTakesTheSitesMouseMap) {
  constexpr MouseEvent kMiddle{{}, MouseButton::Middle};
  CurrentMouseMap().SetMouseAction(kMiddle, KeyAction{CommandId::EditPaste});
  ASSERT_TRUE(Save("site.ksw"));
  ResetSessionToDefaults();
  EXPECT_EQ(CurrentMouseMap().GetMouseAction(kMiddle).Command(), CommandId::MouseSelect);

  PutSettingText(Id::SiteDefaults, folder_.WindowsPath("site.ksw"), CurrentSettings(), StoreFlag::Internal);
  LoadSiteDefaults();
  // EditCopy is neither the site's action nor the built-in one, so the result of the reset tells
  // which map was taken.
  CurrentMouseMap().SetMouseAction(kMiddle, KeyAction{CommandId::EditCopy});
  ResetSessionToDefaults();
  EXPECT_EQ(CurrentMouseMap().GetMouseAction(kMiddle).Command(), CommandId::EditPaste);
  EXPECT_EQ(CurrentConnection().Text(vcom::Property::Type), "NONE");
  // The record is shared state; emptied here, it no longer supplies the defaults of later resets.
  SiteDefaultsRecord().reset();
}

// Default hotspots are the site's where its document holds some; a site without a key map leaves the built-in keys.
TEST_F(DocumentsTest, DefaultHotspotsAreTheSitesOnes) {
  Hotspot site;
  site.text = "SITE";
  // The list is emptied first so that the site's document holds exactly one hotspot.
  CurrentHotspots() = {};
  CurrentHotspots().AddHotspot(site);
  ASSERT_TRUE(Save("site.ksw"));
  CreateDefaultHotspots(DefaultHotspotsPart::List);
  const size_t builtIn = CurrentHotspots().GetHotspotCount();
  // More than one built-in hotspot is needed to tell that list from the site's single one by its
  // count.
  EXPECT_GT(builtIn, 1u);

  PutSettingText(Id::SiteDefaults, folder_.WindowsPath("site.ksw"), CurrentSettings(), StoreFlag::Internal);
  LoadSiteDefaults();
  CreateDefaultHotspots(DefaultHotspotsPart::List);
  ASSERT_EQ(CurrentHotspots().GetHotspotCount(), 1u);
  EXPECT_EQ(CurrentHotspots().Records().front().text, "SITE");
  SiteDefaultsRecord().reset();
  CreateDefaultHotspots(DefaultHotspotsPart::List);
  EXPECT_EQ(CurrentHotspots().GetHotspotCount(), builtIn);
}

TEST_F(DocumentsTest, WhatTheSiteLocksSurvivesDocumentsAndResets) {
  // Keeps the whole item with its flags, because the lock set below outlasts a reset and has to be
  // undone by hand.
  const SettingItem unlocked = GetSettingItem(Id::DisplayRows);
  SetSetting(Id::DisplayRows, 40);
  ASSERT_TRUE(Save("own.ksw"));
  SetSetting(Id::DisplayRows, 30);
  // Locked only after own.ksw was written: that document holds 40 rows, and site.ksw holds 30 with
  // the lock. After the site is loaded, 30 must win over the document, the reset and the script.
  PutRestrictions({{}, {Id::DisplayRows}}, false);
  ASSERT_TRUE(Save("site.ksw"));
  ResetSessionToDefaults();

  PutSettingText(Id::SiteDefaults, folder_.WindowsPath("site.ksw"), CurrentSettings(), StoreFlag::Internal);
  LoadSiteDefaults();
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30);
  ASSERT_TRUE(Load("own.ksw"));
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30);
  ResetSessionToDefaults();
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30);
  EXPECT_FALSE(GetSettingItem(Id::DisplayRows).flags.Has(SettingFlag::Changeable));
  SetSettingInternal(Id::EnableYcl, true);
  ycl::RunCommandLine("CONTINUE\rSET DISPLAY-ROWS 50\rLET V1 = ERROR-CODE");
  EXPECT_EQ(GetSetting(Id::DisplayRows), 30) << "a script cannot change a locked setting";
  ycl::RunCommandLine("SET DISPLAY-COLUMNS 132");
  EXPECT_EQ(GetSetting(Id::DisplayColumns), 132) << "nor is it kept from the others";

  // Nothing else lifts the site's locks.
  SiteDefaultsRecord().reset();
  GetSettingItem(Id::DisplayRows) = unlocked;
}

}  // namespace
}  // namespace terminal
