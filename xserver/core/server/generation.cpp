#include "xserver/core/server/generation.h"

#include <new>

#include "xserver/core/access/authorization.h"
#include "xserver/core/access/hosts.h"
#include "xserver/core/allocator/allocator.h"
#include "xserver/core/colors/color_names.h"
#include "xserver/core/connection/connection_block.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/drawing/drawing_requests.h"
#include "xserver/core/drawing/images.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/grabs/active_grabs.h"
#include "xserver/core/grabs/server_grab.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/font_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/input/device.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/properties/selections.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/timer.h"
#include "xserver/core/scheduler/wait_cycle.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/reparent.h"
#include "xserver/core/windows/screen_saver.h"
#include "xserver/core/windows/window_lifetime.h"
#include "xserver/core/windows/window_system.h"
#include "xserver/core/xdmcp/xdmcp.h"

namespace xserver {
namespace {

void Require(bool succeeded, Message failure) {
  if (!succeeded) ReportServerFatalError(failure);
}

void ReleaseHolds(ClientRec& client) {
  ReleaseServerGrab(client);
  DeleteClientFromAnySelections(client);
  ReleaseActiveGrabs(client);
}

void EndServerGrab() {
  if (ClientRec* holder = ServerGrabHolder()) UngrabServer(*holder);
}

void DeleteFont(FontRec& font, XID id) { fontHooks.CloseFont(font, id); }

void ResetOsState() {
  ResetAuthorization();
  ResetHosts();
  XdmcpRestart();
}

void CreateScreen() {
  screenInfo = {};
  WindowTable.reset(new (std::nothrow) WindowRec* [kMaxScreens] {});
  Require(WindowTable != nullptr, Message::NoRootWindowTable);
  desktopHooks.InitOutput();
  Require(screenInfo.numScreens >= 1, Message::NoScreens);
  if (screenInfo.numVideoScreens < 0) screenInfo.numVideoScreens = screenInfo.numScreens;
  InitExtensions();
  // The server's client was made before the layers registered their client privates.
  Require(InitClientPrivates(ServerClient()), Message::NoServerClient);
  Require(CreateGCperDepth(TheScreen()), Message::NoScratchGCs);
  Require(CreateDefaultStipple(TheScreen()), Message::NoDefaultStipple);
  Require(CreateRootWindow(TheScreen()), Message::NoRootWindow);
}

// The pools of the records that a server makes most, now that their sizes with the privates are known.
void CreateRecordPools(const ScreenRec& screen) {
  constexpr uint32_t kWindowsFloor = 0x100000;
  constexpr uint32_t kGCsFloor = 0x20000;
  CreateSizeClassPool(PrivateBlockSize(sizeof(WindowRec), screen.totalWindowSize), kWindowsFloor, "Windows");
  CreateSizeClassPool(PrivateBlockSize(sizeof(GCRec), screen.totalGCSize), kGCsFloor, "GCs");
}

void CloseScreen() {
  FreeGCperDepth(TheScreen());
  FreeDefaultStipple(TheScreen());
  TheScreen().CloseScreen(TheScreen());
  FreeScreen(TheScreen());
  WindowTable.reset();
}

}  // namespace

void InitServer() {
  InitColorDatabase();
  RegisterAtomRequests();
  RegisterClientRequests();
  RegisterDrawingRequests();
  RegisterExtensionRequests();
  RegisterHostRequests();
  RegisterImageRequests();
  clientCleanupHooks.ReleaseHolds = &ReleaseHolds;
  clientCleanupHooks.HandleSaveSet = &HandleSaveSet;
  BreakServerGrab = &EndServerGrab;
  CreateServerClient();
  dispatchState.serverGeneration = 0;
  frontendHooks.ServerClientCreated();
}

void FreeServer() {
  FreeColorDatabase();
  FreeServerClient();
}

void StartGeneration() {
  const bool first = ++dispatchState.serverGeneration == 1;
  if (!first) ResetOsState();
  Require(InitClientResources(ServerClient()), Message::NoServerResources);
  SetDeleteFunction(kFontResource, &DeleteFont);
  InitWindowSystem();
  InitAtoms();
  InitEvents();
  ResetClientPrivates();
  ResetScreenPrivates();
  ResetWindowPrivates();
  ResetGCPrivates();
  ResetColormapPrivates();
  CreateScreen();
  if (first) CreateRecordPools(TheScreen());
  frontendHooks.RootWindowCreated();
  StoreSetting(Setting::WindowManagerChanged, 0);

  desktopHooks.InitInput();
  Require(InitAndStartDevices() == Success, Message::NoCoreDevices);
  fontHooks.InitFonts();
  if (first) frontendHooks.FontsInitialized();
  fontHooks.RemoveTempFontFiles();
  frontendHooks.ApplyFontSettings();

  InitRootWindow(*RootWindow());
  DefineInitialRootWindow(*RootWindow());
  Require(CreateConnectionBlock(), Message::ConnectionBlockFailed);
  desktopHooks.ClearIconicWindows();
  dispatchState.serverRunning = true;
  frontendHooks.CloseProgressNotice();
  frontendHooks.GenerationStarted();
}

void EndGeneration() {
  dispatchState.serverRunning = false;
  graphicsHooks.EmptyBitmapCache();
  fontHooks.FreeHeldFonts();
  if (screenSaver.on) SaveScreens(SaverAction::Off);
  CloseDownExtensions();
  FreeAllResources();
  CloseDownDevices();
  FreeSelections();
  CloseScreen();
  fontHooks.FreeFonts();
  ResetWorkQueue();
  FreeRetainedClients();
  connectionInfo.clear();
  frontendHooks.GenerationEnded();
  // The user sees that the next generation is coming.
  if (!(dispatchState.exception & DispatchException::Terminate)) frontendHooks.ShowProgressNotice(std::nullopt);

  FreeAllAtoms();
  FreeHostList();
  XdmcpFreeData();
  InitBlockAndWakeupHandlers();
  TimerInit();
  // The server client outlives the generation; what the layers kept with it does not, as with every other record.
  FreeClientPrivates(ServerClient());
  DeleteCallbackManager();
  graphicsHooks.FreeBatchState();
  desktopHooks.FreeGenerationData();
}

bool CreateConnectionBlock() {
  const KeySymsRec& keySyms = inputInfo.keyboard->key->curKeySyms;
  const auto motionBufferSize = static_cast<uint32_t>(inputInfo.pointer->valuator->historySize);
  try {
    connectionInfo = BuildConnectionBlock(VendorString(), {keySyms.minKeyCode, keySyms.maxKeyCode, motionBufferSize});
    return true;
  } catch (const std::bad_alloc&) {
    connectionInfo = {};
    return false;
  }
}

}  // namespace xserver
