#include <algorithm>
#include <cstdlib>

#include "terminal/companions/kmpk6x/layouts/keyboard_layouts.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/resources/keymap_editor_ids.h"
#include "terminal/resources/services_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

// The editor's codes of the keys that the tests click: virtual keys of Windows.
constexpr kmp::KeyCodeValue kTabKey = 0x09;
constexpr kmp::KeyCodeValue kF6Key = 0x75;
constexpr kmp::KeyCodeValue kF7Key = 0x76;
constexpr kmp::KeyCodeValue kF11Key = 0x7A;
// The type list of the system's file dialogs, and the notification with which it takes a chosen type.
constexpr int kFileTypeList = 0x470;
constexpr int kWmCommand = 0x111;
constexpr int kSelectionEndOk = 9;
// The keyboard's own colours of a raised key's edge and of a typing key's face.
constexpr testing::Rgb kRaisedKeyEdge = 0x404040;
constexpr testing::Rgb kTypingKeyFace = 0xF4F2EC;

// KEYMAP_SCREENSHOT names a folder that gets pictures of the windows.
void Photograph(const std::string& name) {
  if (const char* folder = std::getenv("KEYMAP_SCREENSHOT"))
    Desktop::Screenshot().SavePng(std::string{folder} + "/" + name);
}

// The middle of a key of the layout, as the picture of that client size draws it.
testing::Point KeyOnPicture(const Window& picture, std::string_view layoutName, kmp::KeyCodeValue code) {
  const kmp::KeyboardLayout& layout = kmp::FindKeyboardLayout(layoutName);
  const testing::Rect client = picture.ClientArea();
  const kmp::PictureFit fit = kmp::FitPicture(layout, client.width, client.height);
  const kmp::KeyPlace place = kmp::FindKeyPlace(layout, fit.unit, code);
  EXPECT_NE(place.key, nullptr) << code;
  return picture.ToScreen({fit.left + (place.left + place.right) / 2, fit.top + (place.top + place.bottom) / 2});
}

class KeyMapEditorTest : public TerminalTest {
 protected:
  static Window OpenEditor(const TerminalProgram& terminal) {
    terminal.Run(CommandId::KeyboardMapSetup);
    return Desktop::WaitForDialog("Keyboard Mapping");
  }

  // Saves or opens a key-map document through the File menu's dialog; an opened one may be linked.
  static void KeyMapDocument(const TerminalProgram& terminal, CommandId command, const std::string& name, bool link) {
    terminal.Run(command);
    const Window dialog = Desktop::WaitForDialog(command == CommandId::FileOpen ? "Open" : "Save");
    const Window types = dialog.Item(kFileTypeList);
    for (const std::string& type : types.Items()) {
      if (type.find("Keyboard") == std::string::npos) continue;
      types.Select(type);
      types.Parent().Send(kWmCommand, (kSelectionEndOk << 16) | kFileTypeList, types.Handle());
    }
    if (link) dialog.Item(IDC_OPEN_LINK).SetChecked(true);
    dialog.Child({.className = "Edit"}).SetText(name);
    dialog.Command(testing::kIdOk);
    dialog.WaitUntilGone();
  }

  static void BindText(const Window& editor, kmp::KeyCodeValue key, const std::string& name, const std::string& text) {
    ChooseKey(editor, key, name);
    editor.Item(IDC_CHOOSER_TEXT_KIND).Click();
    editor.Item(IDC_CHOOSER_FIELD).SetText(text);
    WaitFor([&] { return editor.Item(IDC_KEYMAP_SET).Enabled(); }, "Set to follow the composed action");
    editor.Item(IDC_KEYMAP_SET).Click();
    WaitFor([&] { return !editor.Item(IDC_KEYMAP_SET).Enabled(); }, "the action to be stored");
  }

  static void ChooseKey(const Window& editor, kmp::KeyCodeValue code, const std::string& name) {
    Desktop::Click(KeyOnPicture(editor.Item(IDC_KEYMAP_PICTURE), "kbpcus01", code));
    WaitFor([&] { return editor.Item(IDC_KEYMAP_STATE).Text().starts_with(name + ":"); }, name);
  }
};

TEST_F(KeyMapEditorTest, CtrlF11BoundToATextSendsItAndAltTabIsRefused) {
  auto [terminal, host] = StartWithHost();
  const Window editor = OpenEditor(terminal);

  // Windows keeps Alt+Tab: the editor says so and offers nothing to store.
  editor.Item(IDC_KEYMAP_ALT).SetChecked(true);
  ChooseKey(editor, kTabKey, "Alt+Tab");
  EXPECT_NE(editor.Item(IDC_KEYMAP_STATE).Text().find("cannot be mapped"), std::string::npos);
  editor.Item(IDC_CHOOSER_TEXT_KIND).Click();
  editor.Item(IDC_CHOOSER_FIELD).SetText("x");
  EXPECT_FALSE(editor.Item(IDC_KEYMAP_SET).Enabled());
  EXPECT_FALSE(editor.Item(IDC_KEYMAP_DEFAULT).Enabled());

  // A click on the picture's Alt lets go of it, and the one on Ctrl holds it.
  Desktop::Click(
      KeyOnPicture(editor.Item(IDC_KEYMAP_PICTURE), "kbpcus01", static_cast<kmp::KeyCodeValue>(kmp::ModifierKey::Alt)));
  WaitFor([&] { return !editor.Item(IDC_KEYMAP_ALT).Checked(); }, "Alt to be let go");
  Desktop::Click(KeyOnPicture(editor.Item(IDC_KEYMAP_PICTURE), "kbpcus01",
                              static_cast<kmp::KeyCodeValue>(kmp::ModifierKey::Ctrl)));
  WaitFor([&] { return editor.Item(IDC_KEYMAP_CTRL).Checked(); }, "Ctrl to be held");
  ChooseKey(editor, kF11Key, "Ctrl+F11");
  editor.Item(IDC_CHOOSER_TEXT_KIND).Click();
  editor.Item(IDC_CHOOSER_FIELD).SetText("ab");
  WaitFor([&] { return editor.Item(IDC_KEYMAP_SET).Enabled(); }, "Set to follow the composed action");
  editor.Item(IDC_KEYMAP_SET).Click();
  WaitFor([&] { return !editor.Item(IDC_KEYMAP_SET).Enabled(); }, "the action to be stored");
  EXPECT_NE(editor.Item(IDC_KEYMAP_STATE).Text().find("ab"), std::string::npos);
  Photograph("keymap_editor.png");
  editor.Item(testing::kIdOk).Click();
  editor.WaitUntilGone();

  terminal.Main().Activate();
  Desktop::Press({Key::Control, Key::F11});
  EXPECT_EQ(host.Receive(2), "ab");

  // Opened again, the editor shows the key's new action.
  const Window again = OpenEditor(terminal);
  again.Item(IDC_KEYMAP_CTRL).SetChecked(true);
  ChooseKey(again, kF11Key, "Ctrl+F11");
  EXPECT_EQ(again.Item(IDC_CHOOSER_FIELD).Text(), "ab");
  again.Item(testing::kIdCancel).Click();
  again.WaitUntilGone();

  // The session's document keeps the key, and a session started from it has it.
  terminal.SaveAs("keys.ksw");
  auto [next, nextHost] = StartWithHost('"' + UserFolder().WindowsPath("keys.ksw") + '"');
  next.Main().Activate();
  Desktop::Press({Key::Control, Key::F11});
  EXPECT_EQ(nextHost.Receive(2), "ab");
}

TEST_F(KeyMapEditorTest, ClearLeavesABuiltInKeySilentAndCancelAsksFirst) {
  auto [terminal, host] = StartWithHost();
  Window editor = OpenEditor(terminal);
  ChooseKey(editor, kF6Key, "F6");
  EXPECT_FALSE(editor.Item(IDC_CHOOSER_FIELD).Text().empty());
  editor.Item(IDC_KEYMAP_CLEAR).Click();
  WaitFor([&] { return editor.Item(IDC_KEYMAP_STATE).Text() == "F6: no action"; }, "the cleared key");

  // Cancel asks before the change is lost; declined, the editor stays.
  editor.Item(testing::kIdCancel).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdCancel).find("will be lost"), std::string::npos);
  EXPECT_TRUE(editor.Exists());
  editor.Item(testing::kIdOk).Click();
  editor.WaitUntilGone();

  terminal.Main().Activate();
  Desktop::Press(Key::F6);
  terminal.Type("z");
  EXPECT_EQ(host.Receive(1), "z");

  // Default gives the key its built-in action back.
  editor = OpenEditor(terminal);
  ChooseKey(editor, kF6Key, "F6");
  editor.Item(IDC_KEYMAP_DEFAULT).Click();
  WaitFor([&] { return !editor.Item(IDC_CHOOSER_FIELD).Text().empty(); }, "the built-in action");
  editor.Item(testing::kIdOk).Click();
  editor.WaitUntilGone();
  terminal.Main().Activate();
  Desktop::Press(Key::F6);
  EXPECT_EQ(host.Receive(5), "\x1B[17~");
}

TEST_F(KeyMapEditorTest, TheOnScreenKeyboardTypesItsKeysUnlessTheKeyboardIsLocked) {
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::AllowMappedKeysWhenLocked, 1}}));
  terminal.Run(CommandId::ToggleTerminalKeyboard);
  const Window keyboard = Desktop::WaitForWindow({.className = "KmpKeyboardWindow"});
  const Window picture = keyboard.Child({.className = "KmpKeyboardPicture"});
  Photograph("terminal_keyboard.png");
  // Not yet placed by the user, it stands centred under the main window, as far as the screen lets it.
  const testing::Rect main = terminal.Main().Frame();
  const testing::Rect frame = keyboard.Frame();
  EXPECT_EQ(frame.x, std::max(0, main.x + (main.width - frame.width) / 2 + 1));

  Desktop::Click(KeyOnPicture(picture, "kbvtust", 'q'));
  EXPECT_EQ(host.Receive(1), "q");
  Desktop::Click(KeyOnPicture(picture, "kbvtust", kmp::kCommand | static_cast<kmp::KeyCodeValue>(CommandId::VtF6)));
  EXPECT_EQ(host.Receive(5), "\x1B[17~");
  // Over a command key the status line names the command, until the pointer leaves the keys.
  Desktop::MoveMouse(
      KeyOnPicture(picture, "kbvtust", kmp::kCommand | static_cast<kmp::KeyCodeValue>(CommandId::VtFind)));
  // The VT keyboard's Find is the PC keyboard's Home.
  WaitFor([&] { return terminal.Status().starts_with("VT Find (on the PC keyboard: Home)"); }, "the key's hint");
  Desktop::MoveMouse(terminal.Display().ToScreen({20, 20}));
  WaitFor([&] { return terminal.Status().find("Find") == std::string::npos; }, "the hint to go");

  // Shift holds for the next character only.
  Desktop::Click(KeyOnPicture(picture, "kbvtust", static_cast<kmp::KeyCodeValue>(kmp::ModifierKey::Shift)));
  Desktop::Click(KeyOnPicture(picture, "kbvtust", 'w'));
  Desktop::Click(KeyOnPicture(picture, "kbvtust", 'e'));
  EXPECT_EQ(host.Receive(2), "We");

  // The host locks the keyboard: a click only beeps. A mapped key, which the session lets through the lock, is the
  // first to arrive after it.
  host.Send("\x1B[2h");
  WaitFor([&] { return terminal.Status().find("Locked") != std::string::npos; }, "the lock");
  Desktop::Click(KeyOnPicture(picture, "kbvtust", 'a'));
  Desktop::Press(Key::F6);
  EXPECT_EQ(host.Receive(5), "\x1B[17~");

  // The keyboard's own menu opens the key-map editor.
  Desktop::Click(picture.ToScreen({2, 2}), testing::Button::Right);
  Desktop::Press(Key{'M'});
  const Window editor = Desktop::WaitForDialog("Keyboard Mapping");
  editor.Item(testing::kIdCancel).Click();
  editor.WaitUntilGone();

  terminal.Run(CommandId::ToggleTerminalKeyboard);
  WaitFor([&] { return !keyboard.Visible(); }, "the keyboard to hide");
}

TEST_F(KeyMapEditorTest, AKeyPressedOnThePictureIsChosenWithItsModifiers) {
  const TerminalProgram terminal = Start();
  const Window editor = OpenEditor(terminal);
  ChooseKey(editor, kF7Key, "F7");
  Desktop::Press({Key::Control, Key::Shift, Key::Delete});
  WaitFor([&] { return editor.Item(IDC_KEYMAP_STATE).Text().starts_with("Ctrl+Shift+Del:"); }, "the pressed key");
  EXPECT_TRUE(editor.Item(IDC_KEYMAP_CTRL).Checked());
  EXPECT_TRUE(editor.Item(IDC_KEYMAP_SHIFT).Checked());
  EXPECT_FALSE(editor.Item(IDC_KEYMAP_ALT).Checked());
  editor.Item(testing::kIdCancel).Click();
  editor.WaitUntilGone();
}

TEST_F(KeyMapEditorTest, ATerminalKeyGivesItsCommandToThePcKey) {
  auto [terminal, host] = StartWithHost();
  const Window editor = OpenEditor(terminal);
  editor.Item(IDC_KEYMAP_SHIFT).SetChecked(true);
  ChooseKey(editor, kF7Key, "Shift+F7");
  editor.Item(IDC_KEYMAP_TERMINAL_VIEW).Click();
  const Window picture = editor.Item(IDC_KEYMAP_PICTURE);
  Desktop::Click(KeyOnPicture(picture, "kbvtust", kmp::kCommand | static_cast<kmp::KeyCodeValue>(CommandId::VtFind)));
  WaitFor([&] { return editor.Item(IDC_KEYMAP_SET).Enabled(); }, "the terminal key's command in the chooser");
  EXPECT_TRUE(editor.Item(IDC_CHOOSER_COMMANDS_KIND).Checked());
  Photograph("keymap_editor_terminal.png");
  editor.Item(IDC_KEYMAP_SET).Click();
  WaitFor([&] { return !editor.Item(IDC_KEYMAP_SET).Enabled(); }, "the action to be stored");
  editor.Item(testing::kIdOk).Click();
  editor.WaitUntilGone();

  terminal.Main().Activate();
  Desktop::Press({Key::Shift, Key::F7});
  EXPECT_EQ(host.Receive(4), "\x1B[1~");
}

// A terminal key gives the PC key its command only when there is a key that can take one and a command to give; an
// action that the user composed and did not set is lost only when the user agrees.
TEST_F(KeyMapEditorTest, TheEditorSaysWhyATerminalKeyGivesNothingAndAsksBeforeAComposedActionIsLost) {
  const TerminalProgram terminal = Start();
  const Window editor = OpenEditor(terminal);
  const Window picture = editor.Item(IDC_KEYMAP_PICTURE);
  const auto vtF6 = kmp::kCommand | static_cast<kmp::KeyCodeValue>(CommandId::VtF6);
  editor.Item(IDC_KEYMAP_TERMINAL_VIEW).Click();
  Desktop::Click(KeyOnPicture(picture, "kbvtust", vtF6));
  EXPECT_NE(Desktop::AnswerMessageBox().find("Choose a key of the PC keyboard first"), std::string::npos);

  editor.Item(IDC_KEYMAP_PC_VIEW).Click();
  ChooseKey(editor, kF7Key, "F7");
  editor.Item(IDC_KEYMAP_TERMINAL_VIEW).Click();
  // The VT keyboard's Data Talk has no command here.
  Desktop::Click(KeyOnPicture(picture, "kbvtust", 0));
  EXPECT_NE(Desktop::AnswerMessageBox().find("no command to give"), std::string::npos);

  editor.Item(IDC_KEYMAP_PC_VIEW).Click();
  editor.Item(IDC_CHOOSER_TEXT_KIND).Click();
  editor.Item(IDC_CHOOSER_FIELD).SetText("xyz");
  WaitFor([&] { return editor.Item(IDC_KEYMAP_SET).Enabled(); }, "Set to follow the composed action");
  editor.Item(IDC_KEYMAP_TERMINAL_VIEW).Click();
  Desktop::Click(KeyOnPicture(picture, "kbvtust", vtF6));
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdCancel).find("Replace it with the terminal key's command"),
            std::string::npos);
  EXPECT_EQ(editor.Item(IDC_CHOOSER_FIELD).Text(), "xyz");

  editor.Item(IDC_KEYMAP_PC_VIEW).Click();
  Desktop::Click(KeyOnPicture(picture, "kbpcus01", kF11Key));
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdCancel).find("will be lost"), std::string::npos);
  EXPECT_TRUE(editor.Item(IDC_KEYMAP_STATE).Text().starts_with("F7:"));
  EXPECT_EQ(editor.Item(IDC_CHOOSER_FIELD).Text(), "xyz");
  editor.Item(IDC_KEYMAP_SHIFT).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdCancel).find("will be lost"), std::string::npos);
  EXPECT_FALSE(editor.Item(IDC_KEYMAP_SHIFT).Checked());
  Desktop::Click(KeyOnPicture(picture, "kbpcus01", kF11Key));
  Desktop::AnswerMessageBox(testing::kIdOk);
  WaitFor([&] { return editor.Item(IDC_KEYMAP_STATE).Text().starts_with("F11:"); }, "the other key");
  editor.Item(testing::kIdCancel).Click();
  editor.WaitUntilGone();
}

// A key of the terminal's keyboard that has no function says so and sends nothing. The status line tells what the
// place under the pointer does; the keys are flat when the toolbar's buttons are.
TEST_F(KeyMapEditorTest, TheOnScreenKeyboardExplainsItsKeysAndFrame) {
  auto [terminal, host] =
      StartWithHost(WithSettings({{SettingId::ShowTerminalKeyboard, 1}, {SettingId::ToolbarFlatLook, 1}}));
  const Window keyboard = Desktop::WaitForWindow({.className = "KmpKeyboardWindow"});
  const Window picture = keyboard.Child({.className = "KmpKeyboardPicture"});
  // The keys' faces are drawn without the edges of raised keys.
  WaitFor([&] { return picture.Pixels().Count(kTypingKeyFace) > 0; }, "the keys");
  EXPECT_EQ(picture.Pixels().Count(kRaisedKeyEdge), 0u);
  Photograph("flat_keyboard.png");

  Desktop::Click(KeyOnPicture(picture, "kbvtust", 0));
  EXPECT_NE(Desktop::AnswerMessageBox().find("kept for another use"), std::string::npos);
  Desktop::Click(KeyOnPicture(picture, "kbvtust", 'q'));
  EXPECT_EQ(host.Receive(1), "q");

  const testing::Rect frame = keyboard.Frame();
  const std::pair<testing::Point, std::string> kPlaces[] = {
      {KeyOnPicture(picture, "kbvtust", 'w'), "Click to type"},
      {picture.ToScreen({2, 2}), "Right-click for the keyboard's menu"},
      {{frame.x + frame.width / 2, frame.y + 12}, "Drag to move the keyboard"},
      {{frame.x + frame.width - 2, frame.y + frame.height - 2}, "Drag to size the keyboard"},
  };
  for (const auto& [at, hint] : kPlaces) {
    Desktop::MoveMouse(at);
    WaitFor([&] { return terminal.Status().find(hint) != std::string::npos; }, hint);
  }
  // Over a key without a function, and away from the keyboard, the hint goes.
  for (const testing::Point away : {KeyOnPicture(picture, "kbvtust", 0), terminal.Display().ToScreen({20, 20})}) {
    Desktop::MoveMouse(picture.ToScreen({2, 2}));
    WaitFor([&] { return terminal.Status().find("keyboard") != std::string::npos; }, "the background's hint");
    Desktop::MoveMouse(away);
    WaitFor([&] { return terminal.Status().find("keyboard") == std::string::npos; }, "the hint to go");
  }
}

TEST_F(KeyMapEditorTest, ALinkedKeyMapGetsTheChangeOrACancelledQuestionTakesItBack) {
  Desktop::WriteRegistry("HKCU\\Software\\Vantorel\\Kesta\\Global Values", "DisplayLinkCheckBox", 1);
  auto [terminal, host] = StartWithHost();
  KeyMapDocument(terminal, CommandId::FileSaveAs, "keys.kkm", false);
  KeyMapDocument(terminal, CommandId::FileOpen, "keys.kkm", true);

  Window editor = OpenEditor(terminal);
  EXPECT_NE(editor.Text().find("keys"), std::string::npos) << editor.Text();
  BindText(editor, kF7Key, "F7", "l");
  editor.Item(testing::kIdOk).Click();
  Window question = Desktop::WaitForDialog("Linked Settings");
  question.Item(testing::kIdCancel).Click();
  question.WaitUntilGone();
  EXPECT_TRUE(editor.Exists());
  editor.Item(testing::kIdCancel).Click();
  Desktop::AnswerMessageBox(testing::kIdOk);
  editor.WaitUntilGone();
  terminal.Main().Activate();
  Desktop::Press(Key::F7);
  EXPECT_EQ(host.Receive(5), "\x1B[18~");

  editor = OpenEditor(terminal);
  BindText(editor, kF7Key, "F7", "l");
  editor.Item(testing::kIdOk).Click();
  question = Desktop::WaitForDialog("Linked Settings");
  question.Item(IDC_LINKED_FILE_SAVE).Click();
  question.Item(testing::kIdOk).Click();
  editor.WaitUntilGone();
  terminal.Main().Activate();
  Desktop::Press(Key::F7);
  EXPECT_EQ(host.Receive(1), "l");

  // The linked file holds the change: another session that opens it has the key.
  auto [next, nextHost] = StartWithHost();
  KeyMapDocument(next, CommandId::FileOpen, "keys.kkm", false);
  next.Main().Activate();
  Desktop::Press(Key::F7);
  EXPECT_EQ(nextHost.Receive(1), "l");
}

// The editor offers the command language: a script of either language is chosen by the script-language list.
TEST_F(KeyMapEditorTest, ACommandLanguageScriptKeepsItsArguments) {
  const TerminalProgram terminal = Start();
  const Window editor = OpenEditor(terminal);
  ChooseKey(editor, kF7Key, "F7");
  editor.Item(IDC_CHOOSER_SCRIPT_KIND).Click();
  WaitFor([&] { return editor.Item(IDC_CHOOSER_SCRIPT_LIST).Visible(); }, "the script-language list");
  EXPECT_EQ(editor.Item(IDC_CHOOSER_SCRIPT_LIST).Items(), (std::vector<std::string>{"BASIC", "Command language"}));
  editor.Item(IDC_CHOOSER_SCRIPT_LIST).Select("Command language");
  WaitFor([&] { return editor.Item(IDC_CHOOSER_SECOND_LABEL).Text() == "Arguments:"; }, "the arguments' field");
  editor.Item(IDC_CHOOSER_FIELD).SetText("logon.ycl");
  editor.Item(IDC_CHOOSER_SECOND).SetText("guest now");
  WaitFor([&] { return editor.Item(IDC_KEYMAP_SET).Enabled(); }, "Set to follow the composed action");
  editor.Item(IDC_KEYMAP_SET).Click();
  WaitFor([&] { return !editor.Item(IDC_KEYMAP_SET).Enabled(); }, "the action to be stored");

  ChooseKey(editor, kF6Key, "F6");
  ChooseKey(editor, kF7Key, "F7");
  WaitFor([&] { return editor.Item(IDC_CHOOSER_FIELD).Text() == "logon.ycl"; }, "the script's file");
  EXPECT_EQ(editor.Item(IDC_CHOOSER_SECOND).Text(), "guest now");
  EXPECT_EQ(editor.Item(IDC_CHOOSER_SCRIPT_LIST).Text(), "Command language");
  editor.Item(testing::kIdCancel).Click();
  Desktop::AnswerMessageBox(testing::kIdOk);
  editor.WaitUntilGone();
}

TEST_F(KeyMapEditorTest, ResetAllAsksAndGivesEveryKeyItsBuiltInAction) {
  auto [terminal, host] = StartWithHost();
  Window editor = OpenEditor(terminal);
  ChooseKey(editor, kF7Key, "F7");
  editor.Item(IDC_CHOOSER_TEXT_KIND).Click();
  editor.Item(IDC_CHOOSER_FIELD).SetText("r");
  WaitFor([&] { return editor.Item(IDC_KEYMAP_SET).Enabled(); }, "Set to follow the composed action");
  editor.Item(testing::kIdOk).Click();  // stores the composed action without Set
  editor.WaitUntilGone();
  terminal.Main().Activate();
  Desktop::Press(Key::F7);
  EXPECT_EQ(host.Receive(1), "r");

  editor = OpenEditor(terminal);
  editor.Item(IDC_KEYMAP_RESET).Click();
  EXPECT_NE(Desktop::AnswerMessageBox(testing::kIdCancel).find("will be lost"), std::string::npos);
  ChooseKey(editor, kF7Key, "F7");
  EXPECT_EQ(editor.Item(IDC_CHOOSER_FIELD).Text(), "r");
  editor.Item(IDC_KEYMAP_RESET).Click();
  Desktop::AnswerMessageBox(testing::kIdOk);
  WaitFor([&] { return editor.Item(IDC_CHOOSER_FIELD).Text() != "r"; }, "the built-in action");
  editor.Item(testing::kIdOk).Click();
  editor.WaitUntilGone();
  terminal.Main().Activate();
  Desktop::Press(Key::F7);
  EXPECT_EQ(host.Receive(5), "\x1B[18~");
}

// How the on-screen keyboard looks and how its Shift holds are the session's: chosen from the keyboard's menu, they
// are saved with the session and a session started from that document has them.
TEST_F(KeyMapEditorTest, TheOnScreenKeyboardsLookAndLatchAreTheSessions) {
  const auto share = [](const Window& picture, testing::Rgb colour) {
    const testing::Image image = picture.Pixels();
    return static_cast<double>(image.Count(colour)) / static_cast<double>(image.pixels.size());
  };
  const auto darkShare = [&](const Window& picture) { return share(picture, 0x000000); };
  // In high contrast the labels and the keys' edges are white; bold labels have more of it.
  const auto whiteShare = [&](const Window& picture) { return share(picture, 0xFFFFFF); };
  double plainWhite = 0;
  const auto shift = static_cast<kmp::KeyCodeValue>(kmp::ModifierKey::Shift);
  {
    // Raised keys, unlike the toolbar's flat buttons.
    auto [terminal, host] =
        StartWithHost(WithSettings({{SettingId::ShowTerminalKeyboard, 1}, {SettingId::ToolbarFlatLook, 0}}));
    const Window keyboard = Desktop::WaitForWindow({.className = "KmpKeyboardWindow"});
    const Window picture = keyboard.Child({.className = "KmpKeyboardPicture"});
    WaitFor([&] { return picture.Pixels().Count(kRaisedKeyEdge) > 0; }, "raised keys");
    EXPECT_LT(darkShare(picture), 0.1);
    Desktop::Click(picture.ToScreen({2, 2}), testing::Button::Right);
    Desktop::Press(Key{'H'});
    WaitFor([&] { return darkShare(picture) > 0.5; }, "the keyboard in high contrast");
    plainWhite = whiteShare(picture);
    Desktop::Click(picture.ToScreen({2, 2}), testing::Button::Right);
    Photograph("keyboard_menu.png");
    Desktop::Press(Key{'B'});
    WaitFor([&] { return whiteShare(picture) > 1.1 * plainWhite; }, "bold labels");
    Photograph("contrast_keyboard.png");
    Desktop::Click(picture.ToScreen({2, 2}), testing::Button::Right);
    Desktop::Press(Key{'S'});
    // Latched, Shift holds until it is clicked again, and the status line says so over it.
    Desktop::MoveMouse(KeyOnPicture(picture, "kbvtust", shift));
    WaitFor([&] { return terminal.Status().find("click it again") != std::string::npos; }, "the latched key's hint");
    for (const kmp::KeyCodeValue key :
         {shift, kmp::KeyCodeValue{'w'}, kmp::KeyCodeValue{'e'}, shift, kmp::KeyCodeValue{'r'}})
      Desktop::Click(KeyOnPicture(picture, "kbvtust", key));
    EXPECT_EQ(host.Receive(3), "WEr");
    terminal.SaveAs("look.ksw");
  }
  auto [terminal, host] = StartWithHost('"' + UserFolder().WindowsPath("look.ksw") + '"');
  const Window keyboard = Desktop::WaitForWindow({.className = "KmpKeyboardWindow"});
  const Window picture = keyboard.Child({.className = "KmpKeyboardPicture"});
  WaitFor([&] { return darkShare(picture) > 0.5 && whiteShare(picture) > 1.1 * plainWhite; },
          "the saved high contrast and bold labels");
  for (const kmp::KeyCodeValue key : {shift, kmp::KeyCodeValue{'t'}, kmp::KeyCodeValue{'y'}})
    Desktop::Click(KeyOnPicture(picture, "kbvtust", key));
  EXPECT_EQ(host.Receive(2), "TY");
}

// A session whose document shows the keyboard has it from the start.
TEST_F(KeyMapEditorTest, AWyseSessionShowsTheWyseKeyboard) {
  auto [terminal, host] = StartWithHost(
      WithSettings({{SettingId::TerminalType, TerminalType::Wyse60}, {SettingId::ShowTerminalKeyboard, 1}}));
  const Window keyboard = Desktop::WaitForWindow({.className = "KmpKeyboardWindow"});
  const Window picture = keyboard.Child({.className = "KmpKeyboardPicture"});
  Photograph("wyse_keyboard.png");
  Desktop::Click(KeyOnPicture(picture, "kbwyust", kmp::kCommand | static_cast<kmp::KeyCodeValue>(CommandId::WyseF1)));
  EXPECT_EQ(host.Receive(3), "\x01@\r");
}

}  // namespace
}  // namespace terminal
