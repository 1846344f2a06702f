// What the session's windows and the keyboard's lights show. Only for the current record.
#include "base/win/module.h"
#include "terminal/common/app_state.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/input/keyboard.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/messages.h"
#include "terminal/settings/apply/change.h"
#include "terminal/shell/frame/command_states.h"
#include "terminal/shell/frame/layout.h"
#include "terminal/shell/frame/status_line.h"
#include "terminal/shell/frame/title.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

using Id = SettingId;

// Only the Hebrew and Arabic editions of Windows have this function.
void SwitchKeyboardLanguage(bool ascii) {
  // The Windows character set decides first, so on other editions the function is not even looked
  // up.
  const int charset = GetSetting(Id::WindowsCharSet);
  if (charset != HEBREW_CHARSET && charset != ARABIC_CHARSET) return;
  enum KeyboardLanguage { kLatin = 1, kLocal = 2 };
  // Looked up by name at run time, because linking to it would keep the program from starting
  // where it does not exist. If it is not found, the keyboard stays as it is.
  const auto set = win::FindExport<int WINAPI(int, int)>(GetModuleHandleA("USER"), "SetKeyboardLanguage");
  if (set) set(ascii ? kLatin : kLocal, 0);
}

// Takes what ApplyWindowChange does not handle itself: the font, the parts of the frame, the
// keyboard window and the title.
void ApplyFrameChange(const SettingChange& change) {
  switch (change.id) {
    case Id::FontSize:
      // With automatic font size on, a new size does not lead to a new window layout from here.
      if (!IsSettingOn(Id::AutoFontSize)) ApplyWindowSizeSetting();
      break;
    case Id::FontName:
    case Id::FontCharSet:
    case Id::FontWeight:
    case Id::FontItalic: {
      // The status line is written in the terminal's face too, which matters where its character set is not the
      // Windows Latin one before or after the change.
      const int charset = GetSetting(Id::FontCharSet);
      // Passes on the character set from before the change. Only a change of FontCharSet has a
      // different one, in oldValue; for the name, weight or slant the current set is also the old
      // one.
      ApplyTerminalFontSettings(change.id == Id::FontCharSet ? change.oldValue : charset);
      return ApplyWindowSizeSetting();
    }
    case Id::AutoFontSize:
    case Id::ShowTerminalFrame:
    case Id::ShowStatusBar:
    case Id::ShowVerticalScrollBar:
      return ApplyWindowSizeSetting();
    case Id::ShowMenuBar:
    case Id::ShowTitleBar:
      return ApplyFrameElements();
    case Id::ShowToolbar:
      return TbPutVisible(LoadLangString(IDS_STANDARD_TOOLBAR), change.IsOn());
    case Id::ToolbarFlatLook:
      // The keyboard window is told of the flat look too, hence the fall through.
      ApplyToolbarFlatLook();
      [[fallthrough]];
    case Id::ShowTerminalKeyboard:
    case Id::KeyboardWindowPosition:
    case Id::KeyboardWindowMode:
    case Id::KeyboardWindowSize:
    case Id::KeyboardWindowAnchor:
    case Id::KeyboardWindowShape:
    case Id::TerminalKeyboardName:
      return Periphery().KeyboardWindowSettingChanged(change.id);
    case Id::Caption:
    case Id::SettingsTitle:
      return UpdateWindowTitle();
    case Id::DisableExit:
      return UpdateSystemMenuClose();
    case Id::QuietCommand:
      if (change.IsOn()) SetStatusLineMode(StatusMode::Normal);
      break;
    case Id::ConnectionIndicator:
      return PollConnectionStatus();
    default:
      break;
  }
}

}  // namespace

// Works on live windows and global settings, so a change to a record that is not in use must not
// come here.
void ApplyWindowChange(const SettingChange& change) {
  switch (change.id) {
    case Id::BlinkCharacters:
    case Id::UnderlineCharacters:
    case Id::BoldCharacters:
      // The colours no longer are those of a named scheme.
      if (!App().state.Has(AppState::OlderFileLoading))
        PutSettingText(Id::ColorSchemeName, {}, change.record, StoreFlag::Internal);
      [[fallthrough]];
    case Id::InverseVideo:
    case Id::UseAnsiColor:
    case Id::AnsiScreenColor:
    case Id::CursorShape:
    case Id::WindowsCharSet:
    case Id::WindowsCharsetCode:
    case Id::DosCodePage:
    case Id::HotspotsEnabled:
    case Id::HotspotsVisible:
      // Nothing is worked out here for these settings; the terminal window is only marked to be
      // painted again.
      return InvalidateTerminal();
    case Id::SmoothScroll:
      // A slow line scrolls smoothly by itself.
      UpdateSlowOutput();
      return InvalidateTerminal();
    case Id::CapsLock:
      // The setting is carried over to the keyboard's own toggle state, so that the key and its
      // light agree with it.
      SetToggleKeyState(VK_CAPITAL, change.IsOn());
      return LayoutFrame();
    case Id::NumLock:
      SetToggleKeyState(VK_NUMLOCK, change.IsOn());
      return LayoutFrame();
    case Id::HoldScreen:
      // Reads the setting back instead of using change.IsOn(), because ApplyTerminalChange takes a
      // hold back when there is no receive pacing. The button and the Scroll Lock light thus show
      // what is stored, not what was asked for.
      Shell().SetToggleButton(ToggleButton::HoldScreen, IsSettingOn(Id::HoldScreen));
      SetToggleKeyState(VK_SCROLL, IsSettingOn(Id::HoldScreen));
      return LayoutFrame();
    case Id::ComposeActive:
      return LayoutFrame();
    case Id::KeyboardLocked:
      SetStatusField(StatusField::KeyboardLock, change.value);
      break;
    case Id::KeyboardIsAscii:
      return SwitchKeyboardLanguage(change.IsOn());
    case Id::DisableMessages:
      // The error mode holds for the whole process and is replaced as a whole. With the flag set,
      // Windows hands critical errors, such as a drive without a disk, to the failing call instead
      // of showing a message box; 0 brings the boxes back.
      SetErrorMode(change.IsOn() ? SEM_FAILCRITICALERRORS : 0);
      break;
    case Id::YclEditImmediate:
      return Scripts().RefreshCommandWindow();
    case Id::VariableCount:
      return Scripts().TrimStringVariables();
    default:
      ApplyFrameChange(change);
  }
}

}  // namespace terminal
