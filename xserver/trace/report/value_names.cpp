#include "xserver/trace/report/value_names.h"

#include <array>
#include <cstdio>
#include <span>
#include <string_view>

#include "xserver/trace/report/glx_names.h"
#include "xserver/trace/report/print_state.h"

namespace xserver::trace {
namespace {

using Names = std::span<const char* const>;

constexpr const char* kRequestNames[] = {"BadRequest",
                                         "CreateWindow",
                                         "ChangeWindowAttributes",
                                         "GetWindowAttributes",
                                         "DestroyWindow",
                                         "DestroySubwindows",
                                         "ChangeSaveSet",
                                         "ReparentWindow",
                                         "MapWindow",
                                         "MapSubwindows",
                                         "UnmapWindow",
                                         "UnmapSubwindows",
                                         "ConfigureWindow",
                                         "CirculateWindow",
                                         "GetGeometry",
                                         "QueryTree",
                                         "InternAtom",
                                         "GetAtomName",
                                         "ChangeProperty",
                                         "DeleteProperty",
                                         "GetProperty",
                                         "ListProperties",
                                         "SetSelectionOwner",
                                         "GetSelectionOwner",
                                         "ConvertSelection",
                                         "SendEvent",
                                         "GrabPointer",
                                         "UngrabPointer",
                                         "GrabButton",
                                         "UngrabButton",
                                         "ChangeActivePointerGrab",
                                         "GrabKeyboard",
                                         "UngrabKeyboard",
                                         "GrabKey",
                                         "UngrabKey",
                                         "AllowEvents",
                                         "GrabServer",
                                         "UngrabServer",
                                         "QueryPointer",
                                         "GetMotionEvents",
                                         "TranslateCoordinates",
                                         "WarpPointer",
                                         "SetInputFocus",
                                         "GetInputFocus",
                                         "QueryKeymap",
                                         "OpenFont",
                                         "CloseFont",
                                         "QueryFont",
                                         "QueryTextExtents",
                                         "ListFonts",
                                         "ListFontsWithInfo",
                                         "SetFontPath",
                                         "GetFontPath",
                                         "CreatePixmap",
                                         "FreePixmap",
                                         "CreateGC",
                                         "ChangeGC",
                                         "CopyGC",
                                         "SetDashes",
                                         "SetClipRectangles",
                                         "FreeGC",
                                         "ClearArea",
                                         "CopyArea",
                                         "CopyPlane",
                                         "PolyPoint",
                                         "PolyLine",
                                         "PolySegment",
                                         "PolyRectangle",
                                         "PolyArc",
                                         "FillPoly",
                                         "PolyFillRectangle",
                                         "PolyFillArc",
                                         "PutImage",
                                         "GetImage",
                                         "PolyText8",
                                         "PolyText16",
                                         "ImageText8",
                                         "ImageText16",
                                         "CreateColormap",
                                         "FreeColormap",
                                         "CopyColormapAndFree",
                                         "InstallColormap",
                                         "UninstallColormap",
                                         "ListInstalledColormaps",
                                         "AllocColor",
                                         "AllocNamedColor",
                                         "AllocColorCells",
                                         "AllocColorPlanes",
                                         "FreeColors",
                                         "StoreColors",
                                         "StoreNamedColor",
                                         "QueryColors",
                                         "LookupColor",
                                         "CreateCursor",
                                         "CreateGlyphCursor",
                                         "FreeCursor",
                                         "RecolorCursor",
                                         "QueryBestSize",
                                         "QueryExtension",
                                         "ListExtensions",
                                         "ChangeKeyboardMapping",
                                         "GetKeyboardMapping",
                                         "ChangeKeyboardControl",
                                         "GetKeyboardControl",
                                         "Bell",
                                         "ChangePointerControl",
                                         "GetPointerControl",
                                         "SetScreenSaver",
                                         "GetScreenSaver",
                                         "ChangeHosts",
                                         "ListHosts",
                                         "SetAccessControl",
                                         "SetCloseDownMode",
                                         "KillClient",
                                         "RotateProperties",
                                         "ForceScreenSaver",
                                         "SetPointerMapping",
                                         "GetPointerMapping",
                                         "SetModifierMapping",
                                         "GetModifierMapping",
                                         "BadRequest",
                                         "BadRequest",
                                         "BadRequest",
                                         "BadRequest",
                                         "BadRequest",
                                         "BadRequest",
                                         "ConnectionSetup",
                                         "NoOperation"};
static_assert(std::size(kRequestNames) == 128);

constexpr const char* kErrorNames[] = {"BadError", "Request",  "Value",    "Window",   "Pixmap", "Atom",
                                       "Cursor",   "Font",     "Match",    "Drawable", "Access", "Alloc",
                                       "Colormap", "GContext", "IDChoice", "Name",     "Length", "Implementation"};

constexpr const char* kEventNames[] = {
    "BadEvent",         "BadEvent",        "KeyPress",         "KeyRelease",       "ButtonPress",
    "ButtonRelease",    "MotionNotify",    "EnterNotify",      "LeaveNotify",      "FocusIn",
    "FocusOut",         "KeymapNotify",    "Expose",           "GraphicsExposure", "NoExposure",
    "VisibilityNotify", "CreateNotify",    "DestroyNotify",    "UnmapNotify",      "MapNotify",
    "MapRequest",       "ReparentNotify",  "ConfigureNotify",  "ConfigureRequest", "GravityNotify",
    "ResizeRequest",    "CirculateNotify", "CirculateRequest", "PropertyNotify",   "SelectionClear",
    "SelectionRequest", "SelectionNotify", "ColormapNotify",   "ClientMessage",    "MappingNotify"};

constexpr const char* kGravity[] = {"NorthWest", "North",     "NorthEast", "West",      "Center",
                                    "East",      "SouthWest", "South",     "SouthEast", "Static"};

struct Table {
  const char* fallback;
  std::array<const char*, 16> names;
  size_t count;
};

constexpr const char kInvalid[] = "**INVALID** (%d)";

#define NAMES(fallback, ...) \
  Table { fallback, {__VA_ARGS__}, std::size(std::initializer_list<const char*>{__VA_ARGS__}) }

// Tables 3 to 62 and 70, 71; indexed from 3.
const Table kTables[] = {
    NAMES(kInvalid, "Forget", "NorthWest", "North", "NorthEast", "West", "Center", "East", "SouthWest", "South",
          "SouthEast", "Static"),
    NAMES(kInvalid, "Unmap", "NorthWest", "North", "NorthEast", "West", "Center", "East", "SouthWest", "South",
          "SouthEast", "Static"),
    NAMES(kInvalid, "False", "True"),
    NAMES(kInvalid, "Internet", "DECnet", "Chaos"),
    NAMES(kInvalid, "Synchronous", "Asynchronous"),
    NAMES(kInvalid, "No", "Yes", "Default"),
    NAMES(kInvalid, "CopyFromParent", "InputOutput", "InputOnly"),
    NAMES(kInvalid, "NotUseful", "WhenMapped", "Always"),
    NAMES(kInvalid, "Unmapped", "Unviewable", "Viewable"),
    NAMES(kInvalid, "Above", "Below", "TopIf", "BottomIf", "Opposite"),
    NAMES(kInvalid, "RaiseLowest", "LowerHighest"),
    NAMES(kInvalid, "Replace", "Prepend", "Append"),
    NAMES(kInvalid, "Success", "AlreadyGrabbed", "InvalidTime", "NotViewable", "Frozen"),
    NAMES(kInvalid, "AsyncPointer", "SyncPointer", "ReplayPointer", "AsyncKeyboard", "SyncKeyboard", "ReplayKeyboard",
          "AsyncBoth", "SyncBoth"),
    NAMES(kInvalid, "None", "PointerRoot", "Parent"),
    NAMES(kInvalid, "LeftToRight", "RightToLeft"),
    NAMES(kInvalid, "Clear", "And", "AndReverse", "Copy", "AndInverted", "Noop", "Xor", "Or", "Nor", "Equiv", "Invert",
          "OrReverse", "CopyInverted", "OrInverted", "Nand", "Set"),
    NAMES(kInvalid, "Solid", "OnOffDash", "DoubleDash"),
    NAMES(kInvalid, "NotLast", "Butt", "Round", "Projecting"),
    NAMES(kInvalid, "Miter", "Round", "Bevel"),
    NAMES(kInvalid, "Solid", "Tiled", "Stippled", "OpaqueStippled"),
    NAMES(kInvalid, "EvenOdd", "Winding"),
    NAMES(kInvalid, "ClipByChildren", "IncludeInferiors"),
    NAMES(kInvalid, "Chord", "PieSlice"),
    NAMES(kInvalid, "UnSorted", "YSorted", "YXSorted", "YXBanded"),
    NAMES(kInvalid, "Origin", "Previous"),
    NAMES(kInvalid, "Complex", "Nonconvex", "Convex"),
    NAMES(kInvalid, "Bitmap", "XYPixmap", "ZPixmap"),
    NAMES(kInvalid, "None", "All"),
    NAMES(kInvalid, "Cursor", "Tile", "Stipple"),
    NAMES(kInvalid, "Off", "On", "Default"),
    NAMES(kInvalid, "Insert", "Delete"),
    NAMES(kInvalid, "Disabled", "Enabled"),
    NAMES(kInvalid, "Destroy", "RetainPermanent", "RetainTemporary"),
    NAMES(kInvalid, "Reset", "Activate"),
    NAMES(kInvalid, "Success", "Busy", "Failed"),
    NAMES(kInvalid, "Normal", "Hint"),
    NAMES(kInvalid, "Ancestor", "Virtual", "Inferior", "Nonlinear", "NonlinearVirtual", "Pointer", "PointerRoot",
          "None"),
    NAMES(kInvalid, "Normal", "Grab", "Ungrab", "WhileGrabbed"),
    NAMES(kInvalid, "Unobscured", "PartiallyObscured", "FullyObscured"),
    NAMES(kInvalid, "Top", "Bottom"),
    NAMES(kInvalid, "NewValue", "Deleted"),
    NAMES(kInvalid, "Uninstalled", "Installed"),
    NAMES(kInvalid, "Modifier", "Keyboard", "Pointer"),
    NAMES(kInvalid, "LSB first", "MSB first"),
    NAMES(kInvalid, "StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor", "DirectColor"),
    NAMES("WIN 0x%08x", "None"),
    NAMES("WIN 0x%08x", "PointerWindow", "InputFocus"),
    NAMES("WIN 0x%08x", "None", "PointerRoot"),
    NAMES("PXM 0x%08x", "None"),
    NAMES("PXM 0x%08x", "None", "ParentRelative"),
    NAMES("PXM 0x%08x", "CopyFromParent"),
    NAMES("CUR 0x%08x", "None"),
    NAMES("FNT 0x%08x", "None"),
    NAMES("CMP 0x%08x", "None"),
    NAMES("CMP 0x%08x", "CopyFromParent"),
    NAMES("VIS 0x%08x", "None"),
    NAMES("VIS 0x%08x", "CopyFromParent"),
    NAMES("TIM 0x%08x", "CurrentTime"),
    NAMES("RID 0x%08x", "AllTemporary"),
};
#undef NAMES

const Table kInstallStateNames{"**Invalid**", {"InstallComplete", "BeginInstall"}, 2};
// The input modes of _MOTIF_WM_HINTS as clients send them: 1 primary-application modal, 2 system modal,
// 3 full-application modal, each with a name of its own.
const Table kMotifInputModeNames{"**INVALID**", {"ModelessInput", "PrimaryAppModal", "SystemModal", "FullAppModal"}, 4};

std::string Formatted(const char* format, uint32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string FromNames(const char* fallback, Names names, uint32_t value) {
  if ((value & 0x80000000u) || value >= names.size()) return Formatted(fallback, value);
  return names[value];
}

std::string AtomText(const TracePrinter& printer, uint32_t value) {
  constexpr size_t kLongestShown = 236;
  std::string name = printer.atoms.Lookup(value);
  if (name.size() > kLongestShown) name = name.substr(0, kLongestShown) + "...";
  char head[32];
  std::snprintf(head, sizeof head, "ATM 0x%08x <", value);
  return head + name + ">";
}

}  // namespace

std::string TraceCharName(uint32_t value) {
  char text[16];
  if (value < 32) {
    std::snprintf(text, sizeof text, "^%c", static_cast<char>(value + 64));
  } else if (value < 127) {
    std::snprintf(text, sizeof text, "%c", static_cast<char>(value));
  } else if (value == 127) {
    return "<del>";
  } else if (value < 256) {
    std::snprintf(text, sizeof text, "\\%o%o%o", (value / 64) & 3, (value / 8) & 7, value & 7);
  } else {
    std::snprintf(text, sizeof text, "0x%04x", value & 0xFFFF);
  }
  return text;
}

std::string KeycodeText(const TracePrinter& printer, uint8_t keycode) {
  const uint32_t place = keycode == 0 ? 0 : static_cast<uint8_t>(keycode - printer.minKeycode + 1);
  return std::to_string(keycode) + " (" + TraceCharName(place) + ")";
}

std::string TraceValueName(const TracePrinter& printer, NameTable table, uint32_t value) {
  if ((table == NameTable::AtomName || table == NameTable::PropertyType) && value != 0) return AtomText(printer, value);
  return TableValueName(table, value);
}

std::string TableValueName(NameTable table, uint32_t value) {
  const int id = static_cast<int>(table);
  switch (table) {
    case NameTable::Request:
      return FromNames("**EXTENSION** (%d)", kRequestNames, value);
    case NameTable::Error:
      return FromNames("**EXTENSION** (%d)", kErrorNames, value);
    case NameTable::Event:
      return FromNames("**EXTENSION** (%d)", kEventNames, value);
    case NameTable::Keycode:
    case NameTable::Button:
      if (value == 0) return table == NameTable::Keycode ? "AnyKey" : "AnyButton";
      return std::to_string(static_cast<int32_t>(value)) + " (" + TraceCharName(value) + ")";
    case NameTable::AtomName:
    case NameTable::PropertyType:
      if (value == 0) return table == NameTable::AtomName ? "<NONE>" : "AnyPropertyType";
      return Formatted("ATM 0x%08x <>", value);
    case NameTable::ByteOrder:
      return value == 'B' ? "MSB first" : value == 'l' ? "LSB first" : Formatted(kInvalid, value);
    case NameTable::WmState:
      if (value == 0) return "Withdrawn";
      if (value == 1) return "Normal";
      if (value == 3) return "Iconic";
      return Formatted(kInvalid, value);
    case NameTable::SizeHintsGravity:
      if (value >= 1 && value <= 10) return kGravity[value - 1];
      return Formatted(kInvalid, value);
    case NameTable::InstallState:
      return FromNames(kInstallStateNames.fallback, Names(kInstallStateNames.names).first(kInstallStateNames.count),
                       value);
    case NameTable::MotifInputMode:
      return FromNames(kMotifInputModeNames.fallback,
                       Names(kMotifInputModeNames.names).first(kMotifInputModeNames.count), value);
    case NameTable::GlxRequest:
      return GlxRequestName(value);
    case NameTable::GlRenderOp:
      return GlRenderOpName(value);
    default:
      break;
  }
  if (id < 3 || id > 62) return Formatted("%d", value);
  const Table& names = kTables[id - 3];
  return FromNames(names.fallback, Names(names.names).first(names.count), value);
}

namespace {

struct MaskBit {
  const char* name;
  uint32_t bit;
};

constexpr MaskBit kEventMask[] = {
    {"KeyPress", 0x1},
    {"KeyRelease", 0x2},
    {"ButtonPress", 0x4},
    {"ButtonRelease", 0x8},
    {"EnterWindow", 0x10},
    {"LeaveWindow", 0x20},
    {"PointerMotion", 0x40},
    {"PointerMotionHint", 0x80},
    {"Button1Motion", 0x100},
    {"Button2Motion", 0x200},
    {"Button3Motion", 0x400},
    {"Button4Motion", 0x800},
    {"Button5Motion", 0x1000},
    {"ButtonMotion", 0x2000},
    {"KeymapState", 0x4000},
    {"Exposure", 0x8000},
    {"VisibilityChange", 0x10000},
    {"StructureNotify", 0x20000},
    {"ResizeRedirect", 0x40000},
    {"SubstructureNotify", 0x80000},
    {"SubstructureRedirect", 0x100000},
    {"FocusChange", 0x200000},
    {"PropertyChange", 0x400000},
    {"ColormapChange", 0x800000},
    {"OwnerGrabButton", 0x1000000},
};

constexpr MaskBit kFocusFlags[] = {{"focus", 0x1}, {"same-screen", 0x2}};
constexpr MaskBit kDeviceEventMask[] = {{"KeyPress", 0x1},         {"KeyRelease", 0x2},      {"ButtonPress", 0x4},
                                        {"ButtonRelease", 0x8},    {"PointerMotion", 0x40},  {"Button1Motion", 0x100},
                                        {"Button2Motion", 0x200},  {"Button3Motion", 0x400}, {"Button4Motion", 0x800},
                                        {"Button5Motion", 0x1000}, {"ButtonMotion", 0x2000}};
constexpr MaskBit kKeyButtonMask[] = {{"Shift", 0x1},     {"Lock", 0x2},      {"Control", 0x4},   {"Mod1", 0x8},
                                      {"Mod2", 0x10},     {"Mod3", 0x20},     {"Mod4", 0x40},     {"Mod5", 0x80},
                                      {"Button1", 0x100}, {"Button2", 0x200}, {"Button3", 0x400}, {"Button4", 0x800},
                                      {"Button5", 0x1000}};
constexpr MaskBit kModifierMask[] = {{"Shift", 0x1}, {"Lock", 0x2},  {"Control", 0x4},
                                     {"Mod1", 0x8},  {"Mod2", 0x10}, {"Mod3", 0x20},
                                     {"Mod4", 0x40}, {"Mod5", 0x80}, {"AnyModifier", 0x8000}};
constexpr MaskBit kColorFlags[] = {{"do-red", 0x1}, {"do-green", 0x2}, {"do-blue", 0x4}};
constexpr MaskBit kWindowAttributeMask[] = {{"background-pixmap", 0x1},
                                            {"background-pixel", 0x2},
                                            {"border-pixmap", 0x4},
                                            {"border-pixel", 0x8},
                                            {"bit-gravity", 0x10},
                                            {"win-gravity", 0x20},
                                            {"backing-store", 0x40},
                                            {"backing-planes", 0x80},
                                            {"backing-pixel", 0x100},
                                            {"override-redirect", 0x200},
                                            {"save-under", 0x400},
                                            {"event-mask", 0x800},
                                            {"do-not-propagate-mask", 0x1000},
                                            {"colormap", 0x2000},
                                            {"cursor", 0x4000}};
constexpr MaskBit kConfigureMask[] = {
    {"x", 0x1},        {"y", 0x2},          {"width", 0x4}, {"height", 0x8}, {"border-width", 0x10},
    {"sibling", 0x20}, {"stack-mode", 0x40}};
constexpr MaskBit kGCMask[] = {{"function", 0x1},
                               {"plane-mask", 0x2},
                               {"foreground", 0x4},
                               {"background", 0x8},
                               {"line-width", 0x10},
                               {"line-style", 0x20},
                               {"cap-style", 0x40},
                               {"join-style", 0x80},
                               {"fill-style", 0x100},
                               {"fill-rule", 0x200},
                               {"tile", 0x400},
                               {"stipple", 0x800},
                               {"tile-stipple-x-origin", 0x1000},
                               {"tile-stipple-y-origin", 0x2000},
                               {"font", 0x4000},
                               {"subwindow-mode", 0x8000},
                               {"graphics-exposures", 0x10000},
                               {"clip-x-origin", 0x20000},
                               {"clip-y-origin", 0x40000},
                               {"clip-mask", 0x80000},
                               {"dash-offset", 0x100000},
                               {"dashes", 0x200000},
                               {"arc-mode", 0x400000}};
constexpr MaskBit kKeyboardControlMask[] = {
    {"key-click-percent", 0x1}, {"bell-percent", 0x2}, {"bell-pitch", 0x4},       {"bell-duration", 0x8}, {"led", 0x10},
    {"led-mode", 0x20},         {"key", 0x40},         {"auto-repeat-mode", 0x80}};
constexpr MaskBit kWmHintsMask[] = {{"input-model", 0x1}, {"initial-state", 0x2}, {"icon-pixmap", 0x4},
                                    {"icon-window", 0x8}, {"icon-x", 0x10},       {"icon-y", 0x10},
                                    {"icon-mask", 0x20},  {"window-group", 0x40}};
constexpr MaskBit kSizeHintsMask[] = {
    {"U-x,y", 0x1},         {"U-width,height", 0x2},    {"P-position", 0x4},           {"P-size", 0x8},
    {"P-min-size", 0x10},   {"P-max-size", 0x20},       {"P-resize-increments", 0x40}, {"P-aspect-ratios", 0x80},
    {"P-base-size", 0x100}, {"P-window-gravity", 0x200}};
constexpr MaskBit kMotifHintsMask[] = {{"functions", 0x1}, {"decorations", 0x2}, {"input-mode", 0x4}, {"status", 0x8}};
constexpr MaskBit kMotifFunctionsMask[] = {{"all", 0x1},      {"resize", 0x2},    {"move", 0x4},
                                           {"minimize", 0x8}, {"maximize", 0x10}, {"close", 0x20}};
constexpr MaskBit kMotifDecorationsMask[] = {
    {"all", 0x1},   {"window-border", 0x2},    {"resize-handles", 0x4},  {"title-bar", 0x8},
    {"menu", 0x10}, {"minimize-button", 0x20}, {"maximize-button", 0x40}};

std::span<const MaskBit> MaskBits(MaskKind kind) {
  switch (kind) {
    case MaskKind::Focus:
      return kFocusFlags;
    case MaskKind::Event:
      return kEventMask;
    case MaskKind::PointerEvent:
      return std::span(kEventMask).subspan(2, 13);
    case MaskKind::DeviceEvent:
      return kDeviceEventMask;
    case MaskKind::KeyButton:
      return kKeyButtonMask;
    case MaskKind::Modifier:
      return kModifierMask;
    case MaskKind::Color:
      return kColorFlags;
    case MaskKind::WindowAttribute:
      return kWindowAttributeMask;
    case MaskKind::Configure:
      return kConfigureMask;
    case MaskKind::GC:
      return kGCMask;
    case MaskKind::KeyboardControl:
      return kKeyboardControlMask;
    case MaskKind::WmHints:
      return kWmHintsMask;
    case MaskKind::SizeHints:
      return kSizeHintsMask;
    case MaskKind::MotifHints:
      return kMotifHintsMask;
    case MaskKind::MotifFunctions:
      return kMotifFunctionsMask;
    case MaskKind::MotifDecorations:
      return kMotifDecorationsMask;
  }
  return {};
}

// How one value of a value list is shown.
enum class ValueForm : uint8_t { Hex32, Hex16, Hex8, Signed16, Signed8, Name, Mask, Keycode };

struct ListValue {
  ValueForm form;
  NameTable table = NameTable::Bool;
  MaskKind mask = MaskKind::Event;
};

constexpr ListValue Named(NameTable table) { return {ValueForm::Name, table}; }
constexpr ListValue Masked(MaskKind mask) { return {ValueForm::Mask, NameTable::Bool, mask}; }

constexpr ListValue kWindowAttributeValues[] = {Named(NameTable::BackgroundPixmap),
                                                {ValueForm::Hex32},
                                                Named(NameTable::BorderPixmap),
                                                {ValueForm::Hex32},
                                                Named(NameTable::BitGravity),
                                                Named(NameTable::WinGravity),
                                                Named(NameTable::BackingStore),
                                                {ValueForm::Hex32},
                                                {ValueForm::Hex32},
                                                Named(NameTable::Bool),
                                                Named(NameTable::Bool),
                                                Masked(MaskKind::Event),
                                                Masked(MaskKind::DeviceEvent),
                                                Named(NameTable::WindowColormap),
                                                Named(NameTable::CursorId)};
constexpr ListValue kConfigureValues[] = {{ValueForm::Signed16},      {ValueForm::Signed16}, {ValueForm::Hex16},
                                          {ValueForm::Hex16},         {ValueForm::Hex16},    Named(NameTable::WindowId),
                                          Named(NameTable::StackMode)};
constexpr ListValue kGCValues[] = {Named(NameTable::GCFunction), {ValueForm::Hex32},
                                   {ValueForm::Hex32},           {ValueForm::Hex32},
                                   {ValueForm::Hex16},           Named(NameTable::LineStyle),
                                   Named(NameTable::CapStyle),   Named(NameTable::JoinStyle),
                                   Named(NameTable::FillStyle),  Named(NameTable::FillRule),
                                   Named(NameTable::PixmapId),   Named(NameTable::PixmapId),
                                   {ValueForm::Signed16},        {ValueForm::Signed16},
                                   Named(NameTable::FontId),     Named(NameTable::SubwindowMode),
                                   Named(NameTable::Bool),       {ValueForm::Signed16},
                                   {ValueForm::Signed16},        Named(NameTable::PixmapId),
                                   {ValueForm::Hex16},           {ValueForm::Hex8},
                                   Named(NameTable::ArcMode)};
constexpr ListValue kKeyboardControlValues[] = {
    {ValueForm::Signed8}, {ValueForm::Signed8},           {ValueForm::Signed16}, {ValueForm::Signed16},
    {ValueForm::Hex8},    Named(NameTable::OffOnDefault), {ValueForm::Keycode},  Named(NameTable::OffOnDefault)};

std::string ValueText(const TracePrinter& printer, const ListValue& value, MessageView data, uint64_t at) {
  char text[32];
  switch (value.form) {
    case ValueForm::Hex32:
      std::snprintf(text, sizeof text, "0x%08x", data.U32(at));
      return text;
    case ValueForm::Hex16:
      std::snprintf(text, sizeof text, "0x%04x", data.U16(at));
      return text;
    case ValueForm::Hex8:
      std::snprintf(text, sizeof text, "0x%02x", data.U8(at));
      return text;
    case ValueForm::Signed16:
      return std::to_string(data.I16(at));
    case ValueForm::Signed8:
      return std::to_string(data.I8(at));
    case ValueForm::Name:
      return TraceValueName(printer, value.table, IsWideTable(value.table) ? data.U32(at) : data.U8(at));
    case ValueForm::Mask:
      return MaskText(value.mask, value.mask == MaskKind::Event ? data.U32(at) : data.U16(at));
    case ValueForm::Keycode:
      return KeycodeText(printer, data.U8(at));
  }
  return {};
}

void PrintValues(TracePrinter& printer, uint32_t mask, MaskKind kind, std::span<const ListValue> values,
                 MessageView list, const char* heading) {
  printer.Write(MaskText(kind, mask));
  if (mask == 0 || values.empty()) return;
  printer.Emit("\n%s%20s:", printer.IndentText().c_str(), heading);
  printer.Indent(1);
  const std::span<const MaskBit> bits = MaskBits(kind);
  uint64_t at = 0;
  for (size_t i = 0; i < bits.size() && i < values.size(); ++i) {
    if (!(mask & bits[i].bit)) continue;
    printer.Emit("\n%s%20s: ", printer.IndentText().c_str(), bits[i].name);
    printer.Write(ValueText(printer, values[i], list, at));
    at += 4;
  }
  printer.Indent(-1);
}

}  // namespace

std::string MaskText(MaskKind kind, uint32_t value) {
  std::string text;
  for (const MaskBit& bit : MaskBits(kind)) {
    if (!(value & bit.bit)) continue;
    if (!text.empty()) text += " | ";
    text += bit.name;
  }
  return text.empty() ? "0" : text;
}

void PrintValueLine(TracePrinter& printer, const char* label, ValueListKind kind, MessageView data) {
  printer.FieldHead(label);
  switch (kind) {
    case ValueListKind::WindowAttributes:
      PrintValues(printer, data.U32(0), MaskKind::WindowAttribute, kWindowAttributeValues, data.From(4), "value-list");
      break;
    case ValueListKind::Configure:
      PrintValues(printer, data.U16(0), MaskKind::Configure, kConfigureValues, data.From(4), "value-list");
      break;
    case ValueListKind::GCValues:
      PrintValues(printer, data.U32(0), MaskKind::GC, kGCValues, data.From(4), "value-list");
      break;
    case ValueListKind::GCMaskOnly:
      printer.Write(MaskText(MaskKind::GC, data.U32(0)));
      break;
    case ValueListKind::KeyboardControl:
      PrintValues(printer, data.U32(0), MaskKind::KeyboardControl, kKeyboardControlValues, data.From(4), "value-list");
      break;
  }
  printer.Write("\n");
}

namespace {

void HintLine(TracePrinter& printer, const char* label, const std::string& value) {
  printer.Emit("\n%s%20s: ", printer.IndentText().c_str(), label);
  printer.Write(value);
}

void PrintWmHints(TracePrinter& printer, MessageView data) {
  const uint32_t flags = data.U32(0);
  printer.Write(MaskText(MaskKind::WmHints, flags));
  if (flags == 0) return;
  printer.Emit("\n%s%20s:", printer.IndentText().c_str(), "WM_HINTS values");
  printer.Indent(1);
  char text[16];
  if (flags & 0x1) {
    std::snprintf(text, sizeof text, "0x%08x", data.U32(4));
    HintLine(printer, "input-model", text);
  }
  if (flags & 0x2) HintLine(printer, "initial-state", TraceValueName(printer, NameTable::WmState, data.U32(8)));
  if (flags & 0x4) HintLine(printer, "pixmap-id", TraceValueName(printer, NameTable::PixmapId, data.U32(12)));
  if (flags & 0x8) HintLine(printer, "window-id", TraceValueName(printer, NameTable::WindowId, data.U32(16)));
  if (flags & 0x10) {
    HintLine(printer, "icon-x", std::to_string(data.I32(20)));
    HintLine(printer, "icon-y", std::to_string(data.I32(24)));
  }
  if (flags & 0x20) HintLine(printer, "icon mask", TraceValueName(printer, NameTable::PixmapId, data.U32(28)));
  if (flags & 0x40) HintLine(printer, "window-group", TraceValueName(printer, NameTable::WindowId, data.U32(32)));
  printer.Indent(-1);
}

void PrintSizeHints(TracePrinter& printer, MessageView data) {
  const uint32_t flags = data.U32(0);
  printer.Write(MaskText(MaskKind::SizeHints, flags));
  if (flags == 0) return;
  printer.Emit("\n%s%20s:", printer.IndentText().c_str(), "WM_SIZE_HINTS values");
  printer.Indent(1);
  struct Group {
    uint32_t flags;
    std::initializer_list<const char*> labels;
    int firstWord;
  };
  const Group groups[] = {
      {0x1 | 0x4, {"obsolete-x", "obsolete-y"}, 1},
      {0x2 | 0x8, {"obsolete-width", "obsolete-height"}, 3},
      {0x10, {"min-width", "min-height"}, 5},
      {0x20, {"max-width", "max-height"}, 7},
      {0x40, {"width-inc", "height-inc"}, 9},
      {0x80, {"min-aspect-x", "min-aspect-y", "max-aspect-x", "max-aspect-y"}, 11},
      {0x100, {"base-width", "base-height"}, 15},
  };
  for (const Group& group : groups) {
    if (!(flags & group.flags)) continue;
    int word = group.firstWord;
    for (const char* label : group.labels) HintLine(printer, label, std::to_string(data.I32(4 * word++)));
  }
  if (flags & 0x200)
    HintLine(printer, "win-gravity", TraceValueName(printer, NameTable::SizeHintsGravity, data.U32(68)));
  printer.Indent(-1);
}

}  // namespace

void PrintHintsLine(TracePrinter& printer, const char* label, HintsKind kind, MessageView data) {
  printer.FieldHead(label);
  switch (kind) {
    case HintsKind::WmHints:
      PrintWmHints(printer, data);
      break;
    case HintsKind::SizeHints:
      PrintSizeHints(printer, data);
      break;
    case HintsKind::MotifFlags:
      printer.Write(MaskText(MaskKind::MotifHints, data.U32(0)));
      break;
    case HintsKind::MotifFunctions:
      printer.Write(MaskText(MaskKind::MotifFunctions, data.U32(4)));
      break;
    case HintsKind::MotifDecorations:
      printer.Write(MaskText(MaskKind::MotifDecorations, data.U32(8)));
      break;
  }
  printer.Write("\n");
}

}  // namespace xserver::trace
