#include "xserver/companions/settings_dialog/settings_fields.h"

#include <algorithm>

namespace ztstartcfgdlg {
namespace {

using enum FieldKind;

constexpr Field kWindowManagerFields[] = {
    {1160, Check, "Start the local window manager"},
    {1027, Check, "Let another window manager take over"},
    {1036, Number, "Display of the window manager:"},
};

constexpr Field kScreenFields[] = {
    {1120, Choice, "Window mode:", "Desktop|Screen window"},
    {1121, Check, "Show the screen window"},
    {1074, Number, "Screen width (mm):"},
    {1073, Number, "Screen height (mm):"},
    {1118, Number, "Screen width limit (pixels):"},
    {1119, Number, "Screen height limit (pixels):"},
    {1100, Check, "Keep windows in the work area"},
    {1174, Check, "Flash minimized windows that need attention"},
    {1175, Number, "Beeps for attention:"},
};

constexpr Field kServerFields[] = {
    {1059, Check, "Keep running after the last client"},
    {1113, Check, "End with the last client"},
    {1044, Check, "Confirm the end of the server"},
    {1031, Choice, "Backing store:", "Never|When mapped|Always|When mapped, all planes|Always, all planes"},
    {1103, Check, "Save-unders"},
    {1092, Check, "Permit old client bugs"},
    {1156, Check, "OpenGL extension (GLX)"},
    {1158, Check, "X Image Extension"},
    {2062, Text, "Interface language:"},
};

constexpr Field kDrawingFields[] = {
    {1040, Check, "Draw lines with GDI"},          {1067, Check, "Batch copies"},
    {1087, Check, "Batch repeated drawing"},       {1085, Check, "Shortcuts for repeated rectangles"},
    {1088, Check, "Backing store for all planes"}, {1149, Check, "Draw circles with GDI"},
    {1150, Check, "Draw ellipses with GDI"},       {1072, Number, "Free GDI resources below (%):"},
    {1144, Number, "Drawing calls in a batch:"},   {0, Button, "&Free GDI resources now", {}, 4016},
};

constexpr Field kMouseFields[] = {
    {1114, Check, "Emulate the middle button"},
    {1115, Number, "Time for both buttons (ms):"},
    {1077, Check, "Alt and click copies graphics"},
};

constexpr Field kKeyboardFields[] = {
    {2058, Text, "Keyboard map file:", {}, 6010},
    {0, Button, "&Try this map", {}, 22001},
    {1151, Choice, "Keyboard kind:", "Standard|First alternative|Second alternative"},
    {1065, Choice, "Key layer:", "None|Layer 1 (DECwindows)|Layer 2|Layer 3|Layer 4|Layer 5"},
    {1025, Check, "Clients may change the keyboard map"},
    {1032, Check, "Backspace sends Delete"},
    {1068, Check, "Left Alt goes to Windows", {}, 6005},
    {1094, Check, "Right Alt goes to Windows", {}, 6004},
    {1139, Check, "Keep Num Lock in step"},
    {0, List, "Keys of the key layers, by key code:", {}, 6030},
};

constexpr Field kFontFields[] = {
    {2053, Text, "Font path:"},
    {2051, Text, "Folder of relative paths:"},
    {2050, Text, "Default font:"},
    {2054, Text, "Font cache folder:"},
    {1102, Check, "Keep fonts of font servers"},
    {1147, Check, "Leave out font servers that do not answer, without asking"},
    {1184, Check, "Try the default font servers"},
    {1062, Check, "Substitute the default font"},
    {1026, Check, "Scale bitmap fonts"},
    {1071, Check, "Offer the Windows fonts"},
    {1070, Check, "Log font requests"},
};

constexpr Field kClipboardFields[] = {
    {1110, Check, "Take the Windows clipboard into the selections"},
    {1041, Check, "Convert line ends of clipboard text"},
    {1107, Check, "Copy graphics to the clipboard"},
    {1108, Check, "Copy graphics to a file"},
    {1109, Check, "Copy graphics to the printer"},
    {1106, Check, "Number the capture files"},
    {2075, Text, "Capture file:"},
    {0, Button, "&Close the clipboard manager", {}, 8008},
};

constexpr Field kColourFields[] = {
    {1057, Choice, "Default visual class:", "StaticGray|GrayScale|StaticColor|PseudoColor|TrueColor|DirectColor"},
    {1098, Check, "Keep the static colours"},
    {1143, Choice, "Preset static cells:", "None|Windows colours|All"},
    {1030, Check, "Fit the system palette"},
    {2074, Text, "Colour database:"},
    {0, Button, "&Apply the palette choice again", {}, 9008},
};

constexpr Field kHostAccessFields[] = {
    {1148, Choice, "Access control:", "None|By host|By authorization"},
    {2082, Text, "Host list file:"},
    {1240, Choice, "Unauthorized clients:", "Refuse|Ask|Admit as untrusted"},
    {0, Button, "&Read the host list again", {}, 12005},
};

constexpr Field kDesktopWindowFields[] = {
    {1078, Check, "Frame the screen window"},
    {1099, Check, "Honour the positions that programs ask for"},
    {1241, Check, "Show framed windows in the task bar"},
    {1246, Check, "Frame embedded windows"},
};

constexpr Field kPrintingFields[] = {
    {1090, Choice, "Print extension:", "Off|Local printers|Local and network printers"},
    {2065, Text, "Printer driver:"},
    {2066, Text, "Printer:"},
    {2068, Text, "Printer port:"},
    {1064, Check, "Fit a printed picture to the page"},
    {0, Button, "&Printer set-up...", {}, xserver::kSetPrinterSetup},
};

constexpr Field kNetworkFields[] = {
    {1058, Number, "Display number:"},
    {1112, Check, "Switch TCP/IP off"},
    {1066, Check, "Listen on every address"},
    {2083, Text, "Local TCP/IP address:"},
    {2084, Text, "Local loopback address:"},
    {1069, Number, "Waiting connections:"},
    {2061, Text, "Log:"},
};

// The clipboard bridge's code sets, by their numbers.
constexpr int32_t kClipboardCodeSets[] = {0, 0x81EF, 0x8E80, 0x2022, 0x2440, 0x2442, 0x4042, 0x2230, 0x2431, 0x1B4B};

constexpr Field kInputMethodFields[] = {
    {1053, Check, "Switch the local input method off", {}, 6506},
    {1042, Choice, "Code set of clipboard text:",
     "Not Japanese|Shift-JIS|EUC-JP|Compound Text|JIS 1978|JIS 1983|JIS 1990|DEC Kanji|DEC Kanji 1978|NEC JIS", 0,
     kClipboardCodeSets},
    {1028, Check, "Use the detected code set for clipboard text"},
};

constexpr Field kResourceFields[] = {
    {1124, Check, "Load the resource database at each reset"},
    {2092, Text, "Resource file:", {}, 32405},
    {0, Button, "&Load the file now", {}, 32406},
    {0, Button, "&View the resources...", {}, 32409},
    {0, Button, "&Remove the resources", {}, 32410},
    {0, List, "Resources of the server:", {}, 32426},
};

constexpr Field kExtensionFields[] = {
    {1188, Check, "Hide insecure extensions from untrusted clients"},
    {1159, Check, "Administration extension"},
    {1245, Check, "Keep the members of an application group"},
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
