/*
 * Creates and deletes the dialog client of a session and answers the callbacks and commands that
 * it registers with the core. newVDIALOGCLIENT checks the session, records the client in two
 * places, the live set and the served pair, registers the commands, builds the shared drawing
 * objects if they are missing and makes the client's own two fonts. Lookups by session go through
 * the pair, so they find only the session served at present, while the live set tells whether a
 * pointer still names a client. The last client to be deleted takes the shared objects with it.
 */
#include "hostsession/dialog/base/dialog_client.h"

#include <commctrl.h>

#include <cmath>
#include <new>
#include <set>
#include <string>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/q7dialog.h"
#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

constexpr LONG kJapanese = 5;
constexpr BYTE kShiftJis = SHIFTJIS_CHARSET;
constexpr char kJapaneseFace[] = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
constexpr int kDialogTwips = 160;
constexpr int kTwipsPerInch = 1440;
constexpr int kTestFontItem = 666;
constexpr int kTestComboItem = 999;

// The client that lookups by session find, kept with its session so that both are replaced or
// reset together.
struct Remembered {
  DialogClient* client = nullptr;
  SessionId session = 0;
};

Remembered& Pair() {
  static Remembered pair;
  return pair;
}

std::set<const DialogClient*>& LiveClients() {
  static std::set<const DialogClient*> clients;
  return clients;
}

int& ComboItemHeight() {
  static int height = 0;
  return height;
}

int& ComboHeight() {
  static int height = 0;
  return height;
}

bool Japanese(q7::Application* application) {
  return q7::GetNumber(application, UINT(q7::Setting::UserLanguage)) == kJapanese;
}

// Turns 160 twips, which is 8 points, into pixels: at 96 dpi 160 * 96 / 1440 = 10.67 rounds to 11,
// and the minus sign asks for character height instead of cell height. For Japanese the bold flag
// changes neither face nor weight, so both fonts of a client come out alike.
HFONT DialogFont(bool japanese, bool bold) {
  const HDC screen = GetDC(nullptr);
  const int height = -int(std::lround(double(kDialogTwips) * GetDeviceCaps(screen, LOGPIXELSY) / kTwipsPerInch));
  ReleaseDC(nullptr, screen);
  const char* face = japanese ? kJapaneseFace : bold ? "MS Dialog" : "MS Dialog Light";
  return CreateFontA(height, 0, 0, 0, bold && !japanese ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                     japanese ? kShiftJis : DEFAULT_CHARSET, 0, 0, 0, FF_SWISS | VARIABLE_PITCH, face);
}

template <class Function>
FARPROC AsCallback(Function* function) {
  // The result carries no signature, so a caller has to cast it back to the function's real type.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

void RegisterCommands(DialogClient& client) {
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(client.session);
  if (!names) return;
  for (int32_t id :
       {names->viewSetupSettingsCommand, names->aboutCommand, names->passwordBoxCommand, names->startTraceCommand}) {
    // An id of -1 is skipped, so that command is not registered.
    if (id != -1) q7::RegisterCommand(client.processor, UINT(id), _execCommandMethod);
  }
  q7::InstallCallback(client.session, UINT(q7::CallbackSlot::DialogClient), AsCallback(getDialogClient));
  q7::InstallCallback(client.session, UINT(q7::CallbackSlot::CommandFileName), AsCallback(getCommandFileName));
  if (names->exitMode != 2) {
    q7::InstallCallback(client.session, UINT(q7::CallbackSlot::ExitDialog), AsCallback(exitDialog));
  }
  q7::InstallCallback(client.session, UINT(q7::CallbackSlot::AboutVantorel), AsCallback(helpAboutVantorel));
}

// The TESTFONT dialog measures the fonts of the dialog template once per process.
class TestFontDialog : public DialogObject {
 public:
  using DialogObject::DialogObject;
  void OnInitDialog(HWND window) override { testFontProc(window, WM_INITDIALOG, 0, 0); }
};

}  // namespace

int StandardItemHeight() { return ComboItemHeight(); }

// Compares addresses and never reads the client, so it can be asked about a pointer whose client
// is already deleted.
bool IsLiveClient(const DialogClient* client) { return client && LiveClients().contains(client); }

DialogClient* ClientOf(SessionId session) {
  // Session 0 never matches, although an empty pair holds it too.
  return Pair().client && Pair().session == session && session ? Pair().client : nullptr;
}

SessionId ServedSession() { return Pair().client ? Pair().session : 0; }

HFONT DialogFontOf(HWND control, bool light) {
  const HWND parent = control ? GetParent(control) : nullptr;
  if (!parent) return nullptr;
  // The parent window answers with its session. An answer of 0, or of a session other than the
  // served one, ends in null.
  DialogClient* client = ClientOf(SessionId(SendMessageA(parent, kSessionQuery, 0, 0)));
  if (!client) return nullptr;
  return light ? client->lightFont : client->boldFont;
}

extern "C" {

INT_PTR CALLBACK testFontProc(HWND window, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  GdiObjects& o = SharedObjects();
  const HFONT itemFont = HFONT(SendDlgItemMessageA(window, kTestFontItem, WM_GETFONT, 0, 0));
  LOGFONTA font{};
  // WM_GETFONT gives null when the item uses the system font, and also when there is no window;
  // the stock GUI font then takes its place.
  GetObjectA(itemFont ? HGDIOBJ(itemFont) : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  if (!o.normalFont) o.normalFont = CreateFontIndirectA(&font);
  const HDC screen = GetDC(nullptr);
  // Integer division drops the fraction: at 96 dpi 96 * 8 / 72 gives 10, so the height is -10,
  // while DialogFont rounds the same 8 points to -11.
  const int small = -(GetDeviceCaps(screen, LOGPIXELSY) * 8 / 72);
  ReleaseDC(nullptr, screen);
  LOGFONTA derived = font;
  derived.lfHeight = small;
  derived.lfWidth = 0;
  derived.lfWeight = FW_LIGHT;
  if (!o.smallFont) o.smallFont = CreateFontIndirectA(&derived);
  LOGFONTA apl{};
  apl.lfHeight = small;
  apl.lfWeight = FW_LIGHT;
  apl.lfCharSet = SYMBOL_CHARSET;
  apl.lfOutPrecision = OUT_RASTER_PRECIS;
  apl.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
  base::CopyText(apl.lfFaceName, "v_apl");
  if (!o.smallAplFont) o.smallAplFont = CreateFontIndirectA(&apl);
  // Starts again from the item's font, because the small height was written into the copy above;
  // the thin font keeps the item's own height.
  derived = font;
  derived.lfWidth = 0;
  derived.lfWeight = FW_LIGHT;
  if (!o.thinFont) o.thinFont = CreateFontIndirectA(&derived);
  apl.lfHeight = font.lfHeight;
  apl.lfWeight = FW_NORMAL;
  if (!o.normalAplFont) o.normalAplFont = CreateFontIndirectA(&apl);
  if (const HWND combo = GetDlgItem(window, kTestComboItem)) {
    ComboItemHeight() = int(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0)) + 2;
    RECT rect;
    GetWindowRect(combo, &rect);
    ComboHeight() = rect.bottom - rect.top;
  }
  // Ending the dialog during its initialisation closes it before it is ever shown.
  EndDialog(window, IDOK);
  return 1;
}

VDIALOGCLIENT* WINAPI newVDIALOGCLIENT(SessionId session, HWND owner) {
  Remembered& pair = Pair();
  // A second call for the served session gets null, not the existing client.
  if (pair.client && pair.session == session) return nullptr;
  q7::Application* application = q7::GetSettings(session);
  q7::Processor* processor = q7::GetCommandProcessor(session);
  if (!application || !processor) return nullptr;
  auto* client = new (std::nothrow) DialogClient{nullptr, nullptr, session, owner, application, processor};
  if (!client) return nullptr;
  // The newest client takes over the pair: after clients for sessions 7 and then 9, ClientOf(7)
  // gives null although the first client is still live.
  if (pair.session != session) pair = {client, session};
  try {
    LiveClients().insert(client);
  } catch (const std::bad_alloc&) {
    delete client;
    return nullptr;
  }
  // Follows the pair's update, so that getDialogClient can already answer for this session once it
  // is installed.
  RegisterCommands(*client);
  GdiObjects& o = SharedObjects();
  const bool japanese = Japanese(application);
  // An empty smallFont slot marks the shared set as not built. DeleteControlFonts empties it, so
  // the first client after a complete teardown measures and builds again.
  if (!o.smallFont) {
    TestFontDialog measure{session, owner};
    measure.RunModal("TESTFONT");
    // Without a normal font the dialog did not do its work. Called with a null window, the
    // procedure derives the fonts from the stock GUI font and leaves the combo box heights as they
    // were.
    if (!o.normalFont) testFontProc(nullptr, WM_INITDIALOG, 0, 0);
    MakeSystemObjects(japanese);
    o.windowsCharSet = BYTE(q7::GetNumber(application, UINT(q7::Setting::WindowsCharacterSet)));
    o.resourceCharSet = BYTE(determineResCharSet(session));
    MakePaletteObjects();
  }
  q7::MiscNoteDrawing();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The time limit applies to each window and hung ones are given up, so one unresponsive program
  // cannot block the creation for good.
  SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 200, nullptr);
  client->boldFont = DialogFont(japanese, true);
  client->lightFont = DialogFont(japanese, false);
  return client;
}

void WINAPI deleteVDIALOGCLIENT(VDIALOGCLIENT* client) {
  if (!IsLiveClient(client)) return;
  // Has to precede the empty() test below, which would otherwise still count this client and keep
  // the shared objects.
  LiveClients().erase(client);
  ForgetFileDialogMemory(client);
  ForgetViewSetupMemory(client);
  // The shared objects serve every client, so the last one frees them.
  if (LiveClients().empty()) {
    DeleteControlFonts();
    DeleteSystemObjects();
    DeletePaletteObjects();
  }
  if (client->boldFont) DeleteObject(client->boldFont);
  if (client->lightFont) DeleteObject(client->lightFont);
  if (RemoveFontResourceA("DIALOG.FON")) {
    SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 200, nullptr);
  }
  ForgetCommandHistory(client->session);
  // Deleting an older client leaves the pair to the newer one that took it over.
  if (Pair().client == client) Pair() = {};
  delete client;
}

VDIALOGCLIENT* WINAPI getDialogClient(SessionId session) { return ClientOf(session); }

void WINAPI dlgSysColorChange(VDIALOGCLIENT* client) {
  if (!client) return;
  // The old objects must go first, because MakeSystemObjects fills only empty slots and would
  // otherwise keep the former colours. Handles fetched before this call are invalid afterwards.
  DeleteSystemObjects();
  MakeSystemObjects(Japanese(client->application));
}

// These getters hand out handles that the shared table still owns, so callers must not delete
// them.
HFONT WINAPI getNormalControlFont() { return SharedObjects().normalFont; }
HFONT WINAPI getNormalControlAplFont() { return SharedObjects().normalAplFont; }
HFONT WINAPI getSmallControlFont() { return SharedObjects().smallFont; }
HFONT WINAPI getSmallControlAplFont() { return SharedObjects().smallAplFont; }
HFONT WINAPI getThinControlFont() { return SharedObjects().thinFont; }
BYTE WINAPI getResCharSet() { return SharedObjects().resourceCharSet; }
BYTE WINAPI getWinCharSet() { return SharedObjects().windowsCharSet; }
q7dlg::GdiObjects* WINAPI getGDIObjects() { return &SharedObjects(); }

BYTE WINAPI determineResCharSet(SessionId session) { return Japanese(q7::GetSettings(session)) ? kShiftJis : 0; }

INT_PTR WINAPI _execCommandMethod(SessionId session, UINT command, INT_PTR* arguments) {
  DialogClient* client = ClientOf(session);
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(session);
  if (!client || !names) return 0;
  const int32_t id = int32_t(command);
  // The ids come from the application record at run time, hence comparisons instead of a switch.
  // Only the password box receives the arguments.
  if (id == names->viewSetupSettingsCommand) return RunViewSetupSettings(*client);
  if (id == names->aboutCommand) return RunAboutDialog(*client, client->owner);
  if (id == names->startTraceCommand) return RunTraceDialog(*client, client->owner);
  if (id == names->passwordBoxCommand) return RunPasswordBox(*client, arguments);
  return 0;
}

}  // extern "C"

}  // namespace q7dlg
