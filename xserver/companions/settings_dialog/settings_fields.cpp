#include "xserver/companions/settings_dialog/settings_fields.h"

#include <algorithm>

#include "xserver/codecs/codeset/code_set.h"
#include "xserver/companions/settings_dialog/settings_dialog_ids.h"

namespace ztstartcfgdlg {
namespace {

using enum FieldKind;
using xserver::Setting;
using xserver::StringSetting;

constexpr Field kWindowManagerFields[] = {
    {Setting::StartWindowManager, Check, "Start the local window manager"},
    {Setting::AllowWindowManagerHandover, Check, "Let another window manager take over"},
    {Setting::ScreenWindowMode, Choice, "Window mode:", "Desktop|Screen window"},
    {Setting::FramesInTaskBar, Check, "Show framed windows in the task bar"},
};

constexpr Field kScreenFields[] = {
    {Setting::WindowManagerDisplay, Number, "Display of the window manager:"},
    {Setting::ShowScreenWindow, Check, "Show the screen window"},
    {Setting::ScreenWidthMm, Number, "Screen width (mm):"},
    {Setting::ScreenHeightMm, Number, "Screen height (mm):"},
    {Setting::ScreenWidth, Number, "Screen width limit (pixels):"},
    {Setting::ScreenHeight, Number, "Screen height limit (pixels):"},
    {Setting::KeepWindowsInWorkArea, Check, "Keep windows in the work area"},
    {Setting::AttentionNotify, Check, "Flash minimized windows that need attention"},
    {Setting::AttentionBeeps, Number, "Beeps for attention:"},
};

constexpr Field kServerFields[] = {
    {Setting::KeepRunningAfterLastClient, Check, "Keep running after the last client"},
    {Setting::ExitWithLastClient, Check, "End with the last client"},
    {Setting::ConfirmExit, Check, "Confirm the end of the server"},
    {Setting::BackingStoreMode, Choice,
     "Backing store:", "Never|When mapped|Always|When mapped, all planes|Always, all planes"},
    {Setting::SaveUnders, Check, "Save-unders"},
    {Setting::PermitOldBugs, Check, "Permit old client bugs"},
    {Setting::EnableGlx, Check, "OpenGL extension (GLX)"},
    {Setting::EnableXie, Check, "X Image Extension"},
    {StringSetting::InterfaceLanguage, Text, "Interface language:"},
};

constexpr Field kDrawingFields[] = {
    {Setting::GdiLines, Check, "Draw lines with GDI"},
    {Setting::CopyBatching, Check, "Batch copies"},
    {Setting::RepeatBatching, Check, "Batch repeated drawing"},
    {Setting::RepeatedRectangleShortcuts, Check, "Shortcuts for repeated rectangles"},
    {Setting::BackingStoreAllPlanes, Check, "Backing store for all planes"},
    {Setting::GdiCircles, Check, "Draw circles with GDI"},
    {Setting::GdiEllipses, Check, "Draw ellipses with GDI"},
    {Setting::FreeGdiThreshold, Number, "Free GDI resources below (%):"},
    {Setting::BatchDrawCount, Number, "Drawing calls in a batch:"},
    {{}, Button, "&Free GDI resources now", {}, xserver::kCommandFreeGdiResources},
};

constexpr Field kMouseFields[] = {
    {Setting::Emulate3Buttons, Check, "Emulate the middle button"},
    {Setting::Emulate3Timeout, Number, "Time for both buttons (ms):"},
    {Setting::AltClickCopiesGraphics, Check, "Alt and click copies graphics"},
};

constexpr Field kKeyboardFields[] = {
    {StringSetting::KeyMapFile, Text, "Keyboard map file:", {}, xserver::kKeyboardMapName},
    {{}, Button, "&Try this map", {}, xserver::kKeyboardTryMap},
    {Setting::KeyboardKind, Choice, "Keyboard kind:", "Standard|First alternative|Second alternative"},
    {Setting::KeyboardLayer, Choice, "Key layer:", "None|Layer 1 (DECwindows)|Layer 2|Layer 3|Layer 4|Layer 5"},
    {Setting::AllowKeyboardRemapping, Check, "Clients may change the keyboard map"},
    {Setting::BackspaceSendsDelete, Check, "Backspace sends Delete"},
    {Setting::LeftAltToWindows, Check, "Left Alt goes to Windows", {}, xserver::kKeyboardLeftAltCheck},
    {Setting::RightAltToWindows, Check, "Right Alt goes to Windows", {}, xserver::kKeyboardRightAltCheck},
    {Setting::SyncNumLock, Check, "Keep Num Lock in step"},
    {{}, List, "Keys of the key layers, by key code:", {}, IDC_SETTINGS_KEY_LAYERS},
};

constexpr Field kFontFields[] = {
    {StringSetting::FontPath, Text, "Font path:"},
    {StringSetting::FontBaseDirectory, Text, "Folder of relative paths:"},
    {StringSetting::DefaultFont, Text, "Default font:"},
    {StringSetting::FontCacheDirectory, Text, "Font cache folder:"},
    {Setting::CacheFonts, Check, "Keep fonts of font servers"},
    {Setting::FontServerQuestion, Check, "Leave out font servers that do not answer, without asking"},
    {Setting::TryDefaultFontServers, Check, "Try the default font servers"},
    {Setting::SubstituteDefaultFont, Check, "Substitute the default font"},
    {Setting::ScaleFonts, Check, "Scale bitmap fonts"},
    {Setting::NativeWindowsFonts, Check, "Offer the Windows fonts"},
    {Setting::LogFonts, Check, "Log font requests"},
};

constexpr Field kClipboardFields[] = {
    {Setting::ImportClipboard, Check, "Take the Windows clipboard into the selections"},
    {Setting::ClipboardConvertLineEnds, Check, "Convert line ends of clipboard text"},
    {Setting::CaptureToClipboard, Check, "Copy graphics to the clipboard"},
    {Setting::CaptureToFile, Check, "Copy graphics to a file"},
    {Setting::CaptureToPrinter, Check, "Copy graphics to the printer"},
    {Setting::NumberCaptureFiles, Check, "Number the capture files"},
    {StringSetting::CaptureFileName, Text, "Capture file:"},
    {{}, Button, "&Close the clipboard manager", {}, xserver::kCommandCloseClipboardManager},
};

constexpr Field kColourFields[] = {
    {Setting::DefaultVisualClass, Choice,
     "Default visual class:", "StaticGray|GrayScale|StaticColor|PseudoColor|TrueColor|DirectColor"},
    {Setting::KeepStaticColors, Check, "Keep the static colours"},
    {Setting::PresetStaticCells, Choice, "Preset static cells:", "None|Windows colours|All"},
    {Setting::FitSystemPalette, Check, "Fit the system palette"},
    {StringSetting::ColorDatabaseFile, Text, "Colour database:"},
    {{}, Button, "&Apply the palette choice again", {}, xserver::kCommandReapplyPalette},
};

constexpr Field kHostAccessFields[] = {
    {Setting::AccessControl, Choice, "Access control:", "None|By host|By authorization"},
    {StringSetting::HostAccessFile, Text, "Host list file:"},
    {Setting::UnauthorizedClientPolicy, Choice, "Unauthorized clients:", "Refuse|Ask|Admit as untrusted"},
    {{}, Button, "&Read the host list again", {}, xserver::kCommandReadHostFile},
};

constexpr Field kDesktopWindowFields[] = {
    {Setting::FramedScreenWindow, Check, "Frame the screen window"},
    {Setting::HonourProgramPosition, Check, "Honour the positions that programs ask for"},
    {Setting::FrameEmbeddedWindows, Check, "Frame embedded windows"},
};

constexpr Field kPrintingFields[] = {
    {Setting::PrintMode, Choice, "Print extension:", "Off|Local printers|Local and network printers"},
    {StringSetting::PrinterDriver, Text, "Printer driver:"},
    {StringSetting::PrinterDevice, Text, "Printer:"},
    {StringSetting::PrinterPort, Text, "Printer port:"},
    {Setting::PrintScaling, Check, "Fit a printed picture to the page"},
    {{}, Button, "&Printer set-up...", {}, xserver::kSetPrinterSetup},
};

constexpr Field kNetworkFields[] = {
    {Setting::DisplayNumber, Number, "Display number:"},
    {Setting::DisableTcp, Check, "Switch TCP/IP off"},
    {Setting::BindAnyAddress, Check, "Listen on every address"},
    {StringSetting::LocalTcpAddress, Text, "Local TCP/IP address:"},
    {StringSetting::LocalLoopbackAddress, Text, "Local loopback address:"},
    {Setting::ListenBacklog, Number, "Waiting connections:"},
    {StringSetting::LogDestination, Text, "Log:"},
};

// The clipboard bridge's code sets, in the order of the choices.
using xserver::CodeSet;

constexpr int32_t Value(CodeSet set) { return static_cast<int32_t>(set); }
constexpr int32_t kClipboardCodeSets[] = {
    Value(CodeSet::Unset),        Value(CodeSet::ShiftJis), Value(CodeSet::EucJp),   Value(CodeSet::CompoundText),
    Value(CodeSet::Jis1978),      Value(CodeSet::Jis1983),  Value(CodeSet::Jis1990), Value(CodeSet::DecKanji),
    Value(CodeSet::DecKanji1978), Value(CodeSet::NecJis)};

constexpr Field kInputMethodFields[] = {
    {Setting::DisableLocalIme, Check, "Switch the local input method off", {}, xserver::kInputMethodOffCheck},
    {Setting::ClipboardCodeSet, Choice, "Code set of clipboard text:",
     "Not Japanese|Shift-JIS|EUC-JP|Compound Text|JIS 1978|JIS 1983|JIS 1990|DEC Kanji|DEC Kanji 1978|NEC JIS", 0,
     kClipboardCodeSets},
    {Setting::UseDetectedCodeSet, Check, "Use the detected code set for clipboard text"},
};

constexpr Field kResourceFields[] = {
    {Setting::LoadResourceDatabase, Check, "Load the resource database at each reset"},
    {StringSetting::ResourceDatabaseFile, Text, "Resource file:", {}, xserver::kResourceFileEdit},
    {{}, Button, "&Load the file now", {}, xserver::kResourceLoadButton},
    {{}, Button, "&View the resources...", {}, xserver::kResourceViewButton},
    {{}, Button, "&Remove the resources", {}, xserver::kResourceRemoveButton},
    {{}, List, "Resources of the server:", {}, xserver::kResourceList},
};

constexpr Field kExtensionFields[] = {
    {Setting::HideInsecureExtensions, Check, "Hide insecure extensions from untrusted clients"},
    {Setting::EnableAdminExtension, Check, "Administration extension"},
    {Setting::KeepApplicationGroupMembers, Check, "Keep the members of an application group"},
};

constexpr PageFields kPages[] = {
    {SettingsPage::WindowManager, "Window manager", kWindowManagerFields},
    {SettingsPage::Screen, "Screen", kScreenFields},
    {SettingsPage::Server, "Server", kServerFields},
    {SettingsPage::Fonts, "Fonts", kFontFields},
    {SettingsPage::DesktopWindows, "Desktop windows", kDesktopWindowFields},
    {SettingsPage::Colours, "Visuals and colours", kColourFields},
    {SettingsPage::Drawing, "Drawing", kDrawingFields},
    {SettingsPage::HostAccess, "Host access", kHostAccessFields},
    {SettingsPage::Network, "Network", kNetworkFields},
    {SettingsPage::Keyboard, "Keyboard", kKeyboardFields},
    {SettingsPage::Mouse, "Mouse", kMouseFields},
    {SettingsPage::Printing, "Printing", kPrintingFields},
    {SettingsPage::Clipboard, "Clipboard", kClipboardFields},
    {SettingsPage::InputMethod, "Input method", kInputMethodFields},
    {SettingsPage::Resources, "Resources", kResourceFields},
    {SettingsPage::Extensions, "Extensions", kExtensionFields},
};

}  // namespace

std::span<const PageFields> SettingsPages() { return kPages; }

size_t PageIndexOf(SettingsPage page) {
  const auto* found = std::ranges::find(kPages, page, &PageFields::page);
  return found == std::end(kPages) ? 0 : static_cast<size_t>(found - std::begin(kPages));
}

}  // namespace ztstartcfgdlg
