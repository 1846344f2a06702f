#include "xserver/desktop/desktop.h"

#include "xserver/codecs/codeset/shift_jis.h"
#include "xserver/companions/desktop_watch/desktop_watch.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/desktop/capture/outputs.h"
#include "xserver/desktop/clipboard/answers.h"
#include "xserver/desktop/clipboard/bridge.h"
#include "xserver/desktop/clipboard/ime_paste.h"
#include "xserver/desktop/clipboard/to_windows.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/input/ime.h"
#include "xserver/desktop/input/input_events.h"
#include "xserver/desktop/input/keyboard.h"
#include "xserver/desktop/input/mouse.h"
#include "xserver/desktop/keymap/key_layers.h"
#include "xserver/desktop/manager/client_events.h"
#include "xserver/desktop/manager/focus_bridge.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/manager/size_limits.h"
#include "xserver/desktop/manager/window_manager.h"
#include "xserver/desktop/procedures/window_class.h"
#include "xserver/desktop/rules/wide_segments.h"
#include "xserver/desktop/server_exit.h"
#include "xserver/desktop/windows/grab_capture.h"
#include "xserver/desktop/windows/native_window.h"
#include "xserver/desktop/windows/outside_windows.h"
#include "xserver/desktop/windows/placement.h"
#include "xserver/desktop/windows/screen_procedures.h"
#include "xserver/desktop/windows/visibility.h"
#include "xserver/desktop/windows/z_order.h"
#include "xserver/ext/support/desktop_link.h"
#include "xserver/gdi/screen/screen_init.h"
#include "xserver/gdi/windows/backing_store.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

constexpr uint8_t kScanlinePad = 32;
constexpr uint8_t kTrueColorBitsPerPixel = 32;

bool InitScreen(int, ScreenRec& screen, int, char**) {
  if (!gdiScreenInit(screen)) return false;
  InstallWindowProcedures(screen);
  InitVisibility(screen);
  gdiInitBackingStore(screen);
  return true;
}

void InitOutput() {
  screenInfo.imageByteOrder = SettingOn(Setting::ImageByteOrderMsb) ? BitOrder::MsbFirst : BitOrder::LsbFirst;
  screenInfo.formats = {{.depth = 1, .bitsPerPixel = 1, .scanlinePad = kScanlinePad}};
  if (const auto depth = static_cast<uint8_t>(gdiRootDepth()); depth > 1) {
    screenInfo.formats.push_back({.depth = depth,
                                  .bitsPerPixel = depth > kMaxIndexedDepth ? kTrueColorBitsPerPixel : depth,
                                  .scanlinePad = kScanlinePad});
  }
  InitWindowManagerResources();
  AddScreen(InitScreen, 0, nullptr);
}

void InitInput() {
  RegisterPointerDevice(*AddInputDevice(PointerProc, true));
  RegisterKeyboardDevice(*AddInputDevice(KeyboardProc, true));
  keyboardState.clientRemapped = false;
  keyboardState.remappedKeys = {};
}

void FreeGenerationData() {
  FreeKeyboardTables();
  ResetSelectionExport();
  ForgetOutsideChains();
  clipboardBridge = {};
  imePaste = {};
  desktop = {};
}

void NoteKeyboardRemapped(KeyCode first, int count) {
  keyboardState.clientRemapped = true;
  for (int code = first; code < first + count; ++code) keyboardState.remappedKeys.Set(static_cast<KeyCode>(code));
}

bool DrawSegmentsAsRects(DrawableRec& drawable, GCRec& gc, std::span<const Segment> segments) {
  if (!SettingOn(Setting::RepeatBatching) || !SettingOn(Setting::GdiLines) || gc.alu != GX::Copy) return false;
  const auto rectangles = MergeWideSegments(segments, gc.lineWidth);
  if (rectangles) gc.ops->PolyFillRect(drawable, gc, *rectangles);
  return rectangles.has_value();
}

void InstallGenerationHooks() {
  desktopHooks.RegisterClientWindowClass = RegisterClientWindowClass;
  desktopHooks.UnregisterClientWindowClass = UnregisterClientWindowClass;
  desktopHooks.InitOutput = InitOutput;
  desktopHooks.InitInput = InitInput;
  desktopHooks.InitSelectionAtoms = InitSelectionAtoms;
  desktopHooks.FreeGenerationData = FreeGenerationData;
  desktopHooks.TimeSinceLastInputEvent = TimeSinceLastInputEvent;
  desktopHooks.SettingsLoaded = LoadEmulationSettings;
  desktopHooks.LegalModifier = LegalModifier;
  desktopHooks.HandleLastClientGone = ServerEndWithLastClient;
  desktopHooks.LocalWindowManagerActive = [] { return desktop.wmKind == WmKind::Local; };
  desktopHooks.MergeWideSegments = DrawSegmentsAsRects;
}

void InstallWindowHooks() {
  windowHooks.PreConfigureWindow = gdiConfigureHook;
  windowHooks.AdjustBorderWidth = ClearBorderForFramed;
  windowHooks.AdjustBorderSize = gdiBorderSizeHook;
  windowHooks.RestackWindow = gdiRestackHook;
  windowHooks.PreMapWindow = gdiMapTopLevel;
  windowHooks.BeforeReparent = gdiBeginReparent;
  windowHooks.AfterReparent = gdiEndReparent;
  windowHooks.BeginGrabMode = BeginGrabMode;
  windowHooks.EndGrabMode = EndGrabMode;
  windowHooks.GetDesktopPointerPosition = GetPointerPosition;
  windowHooks.AllowFocusChange = FocusChangeHook;
  windowHooks.RequestWindowManagerHandover = DeferRedirectSelection;
  windowHooks.NoticeSentEvent = HandleClientMessage;
  windowHooks.PropertyChanged = WindowPropertyChanged;
  windowHooks.ConvertBridgedSelection = ConvertSelectionHook;
  windowHooks.KeySymsWidened = [](size_t width) { WidenKeyboardTables(keyboardState.tables, width); };
}

void InstallGraphicsHooks() {
  desktopClip.gdiWin32ClipRegion = gdiWin32ClipRegion;
  desktopClip.gdiWindowHasFrame = WindowHasWin32Frame;
  desktopClip.gdiWin32FrameBox = GetWin32OuterBox;
  gdiHooks.QueueDeferredInvalidate = QueueDeferredInvalidate;
  gdiHooks.FindToplevelProperty = FindToplevelProperty;
  gdiHooks.EnableIme = [](HWND, bool enable) { EnableIme(enable); };
  gdiHooks.JisToSjis = JisToSjis;
  gdiHooks.NextEventTime = NextEventTime;
  gdiHooks.KeyboardRemapped = NoteKeyboardRemapped;
  gdiHooks.BeginWindowTreeWork = desktop_watch::BeginOwnWindowChanges;
  gdiHooks.EndWindowTreeWork = desktop_watch::EndOwnWindowChanges;
  gdiHooks.ClearClipboardImportState = [] { clipboardBridge.clipboardChanged = false; };
}

void InstallExtensionHooks() {
  extensionDesktopLink.CreateWindowsForHwndChain = CreateWindowsForHwndChain;
  extensionDesktopLink.PrinterSetupMode = [] { return captureOptions.printerMode; };
}

}  // namespace

void InstallDesktop() {
  InstallGenerationHooks();
  InstallWindowHooks();
  InstallGraphicsHooks();
  InstallExtensionHooks();
}

}  // namespace xserver
