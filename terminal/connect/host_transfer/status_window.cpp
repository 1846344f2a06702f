/*
 * Keeps a modeless dialog in step with the status settings of a transfer. A changed setting comes
 * in through ShowTransferStatusItem, and ShowItem turns it into the text of one or more lines.
 * Hidden child controls hold those texts and mark their places, while the dialog itself paints
 * them, both at once on a change and again on WM_PAINT. The one window lives in `open`, and calls
 * that update it do nothing while that is empty. Closing it stores its frame, so that the next one
 * opens in the same place.
 */
#include "terminal/connect/host_transfer/status_window.h"

#include <algorithm>

#include "base/win/dialog.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/text.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/connect/host_transfer/host_transfer.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using Id = SettingId;

// The bar is redrawn after each further 1/256 of the total, not for every packet.
constexpr int kBarSteps = 256;
constexpr int kMarginBelowBar = 10;
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they must be masked off
// before comparing.
constexpr int kSystemCommandMask = 0xFFF0;
constexpr int kFallbackPoints = 8;
constexpr int kPointsPerInch = 72;

// Empty until a window has been closed; until then a new one is centred over its owner.
std::optional<RECT> lastFrame;

bool Sending() { return IsSettingOn(Id::Sending); }
bool IsOldProtocol() { return GetSettingAs<TransferProtocol>(Id::TransferProtocol) == TransferProtocol::OldZyv; }
bool IsVmsHost() { return GetSettingAs<HostSystem>(Id::ZyvHostSystem) == HostSystem::Vms; }
// The lines' font where the user-interface library offers none: 8-point Helv.
win::Font FallbackFont(HDC dc) {
  // A negative height asks for the character height without internal leading. At 96 dots per inch,
  // 96 * 8 / 72 gives 10, so -10.
  const int height = -(GetDeviceCaps(dc, LOGPIXELSY) * kFallbackPoints / kPointsPerInch);
  return win::Font{CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Helv")};
}

bool MayCancel() { return !IsSettingOn(Id::DisableExit) && !IsSettingOn(Id::DisableInterrupt); }

// The number with a comma every three digits, and what it counts.
std::string Counted(SettingId id, UINT unitId) {
  // Read as unsigned, so a count beyond 2^31 - 1 still shows as a positive number.
  std::string digits = std::to_string(static_cast<uint32_t>(GetSetting(id)));
  // Works from the right, so that the positions still to come stay valid: 1234567 becomes 1234,567
  // and then 1,234,567.
  for (size_t end = digits.size(); end > 3; end -= 3) digits.insert(end - 3, ",");
  return digits + ' ' + LoadLangString(unitId);
}

// Only an upload with the old protocol adds the record size; in the other cases the line ends
// after the word for a transfer.
std::string MethodLine() {
  const auto method = GetSettingAs<TransferMethod>(Id::TransferMethod);
  const auto protocol = GetSettingAs<TransferProtocol>(Id::TransferProtocol);
  std::string line;
  if (method != TransferMethod::AutoDetect)
    line = LoadLangString(method == TransferMethod::Ascii ? IDS_ASCII : IDS_BINARY);
  // The built-in protocol and FTP go unnamed.
  if (protocol != TransferProtocol::Zyv && protocol != TransferProtocol::Ftp)
    line += ' ' + TransferProtocolName(protocol);
  line += ' ' + LoadLangString(IDS_TRANSFER_WORD);
  if (!IsOldProtocol() || !Sending()) return line;
  return line + LoadLangString(IDS_LIST_SEPARATOR) + LoadLangString(IsVmsHost() ? IDS_VMS_RECORD : IDS_HOST_RECORD) +
         ' ' + LoadLangString(IDS_RECORD_SIZE_IS) + GetSettingString(Id::ZyvHostRecordSize);
}

// Gives at most three lines. Empty host messages are dropped, so the later lines move up, and the
// errors in a row appear only behind a total.
std::vector<std::string> NoteLines() {
  std::vector<std::string> lines{GetSettingString(Id::HostMessage2), GetSettingString(Id::HostMessage3)};
  std::erase(lines, "");
  if (!IsSettingOn(Id::TransferErrorsTotal)) return lines;
  lines.push_back(Counted(Id::TransferErrorsTotal, IDS_ERRORS));
  if (IsSettingOn(Id::ConsecutiveErrors)) {
    lines.back() += LoadLangString(IDS_LIST_SEPARATOR) + Counted(Id::ConsecutiveErrors, IDS_IN_A_ROW);
  }
  return lines;
}

// Without a total the line stays empty until bytes have arrived or gone, and then says that the
// size is unknown.
std::string TotalLine() {
  if (!IsSettingOn(Id::TransferBytesTotal))
    return IsSettingOn(Id::TransferBytesDone) ? LoadLangString(IDS_SIZE_UNKNOWN) : "";
  if (Sending() || !IsOldProtocol()) return Counted(Id::TransferBytesTotal, IDS_BYTES_IN_ALL);
  return Counted(Id::TransferBytesTotal, IsVmsHost() ? IDS_BYTES_ALLOCATED : IDS_BYTES_ON_HOST);
}

// Brings its own leading space, so a missing name can be appended without leaving a gap or empty
// quotes.
std::string Quoted(const std::string& name) { return name.empty() ? "" : " \"" + name + '"'; }

class StatusWindow final : public win::Dialog {
 public:
  StatusWindow() : Dialog(GetLangInstance(), IDD_TRANSFER_STATUS) {}

  void ShowItem(SettingId id);
  void ShowAll() {
    // One setting for each group of lines is enough: HostMessage2 also brings the other notes and
    // the errors, LocalFileName the host's name, and TransferBytesTotal forces the bar.
    for (const Id id : {Id::LocalFileName, Id::EstimatedTime, Id::TransferBytesDone, Id::ElapsedTime,
                        Id::TransferBytesTotal, Id::HostMessage, Id::HostMessage2, Id::TransferMethod}) {
      ShowItem(id);
    }
  }

 private:
  void OnInit() override {
    // The controls only reserve places and hold text; visible, they would paint over what the
    // dialog draws. The loop relies on consecutive ids from the local file to the last note.
    for (int id = IDC_STATUS_LOCAL_FILE; id <= IDC_STATUS_LAST_NOTE; ++id) Item(id).Show(false);
    Item(IDCANCEL).Show(MayCancel());
    fullSize_ = win::WindowRect(Hwnd());
  }

  void OnCancel() override {
    // The button's visibility is the state: once pressed it is hidden, and further requests only
    // beep until EnableTransferCancelButton brings it back for the second, immediate stop.
    if (!IsWindowVisible(Item(IDCANCEL))) return Shell().TerminalBeep();
    Item(IDCANCEL).Show(false);
    CancelHostTransfer();
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void ShowLine(int control, const std::string& text);
  void DrawLine(HDC dc, int control) const;
  void ShowBar(bool forced);
  void DrawBar(HDC dc) const;

  // Empty until OnInit, because Windows asks for the size limits while the window is still being
  // created.
  std::optional<RECT> fullSize_;
  // The byte count from which an unforced ShowBar draws again.
  int64_t nextBarBytes_ = 0;
};

std::optional<LRESULT> StatusWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    const win::PaintDc dc{Hwnd()};
    for (int id = IDC_STATUS_LOCAL_FILE; id <= IDC_STATUS_LAST_NOTE; ++id)
      id == IDC_STATUS_BAR ? DrawBar(dc) : DrawLine(dc, id);
    return 0;
  }
  if (message == WM_GETMINMAXINFO && fullSize_) {
    MINMAXINFO& limits = *win::FromParam<MINMAXINFO>(lParam);
    const LONG barBottom = usek::RectInParent(Item(IDC_STATUS_BAR)).bottom;
    // Both limits have the same width, so only the height can change: from the full dialog down to
    // just below the bar, which hides the notes.
    limits.ptMaxTrackSize = {win::Width(*fullSize_), win::Height(*fullSize_)};
    limits.ptMinTrackSize = {win::Width(*fullSize_), GetSystemMetrics(SM_CYCAPTION) + barBottom + kMarginBelowBar};
    return 0;
  }
  // Answering the request here keeps the screen saver from starting while the window is active.
  if (message == WM_SYSCOMMAND && (wParam & kSystemCommandMask) == SC_SCREENSAVE) return 0;
  return std::nullopt;
}

void StatusWindow::ShowItem(SettingId id) {
  switch (id) {
    case Id::ZyvHostRecordSize:
    case Id::TransferMethod:
    case Id::TransferProtocol:
      return ShowLine(IDC_STATUS_METHOD, MethodLine());
    case Id::ConsecutiveErrors:
    case Id::TransferErrorsTotal:
    case Id::HostMessage2:
    case Id::HostMessage3: {
      std::vector<std::string> lines = NoteLines();
      // Pads with empty lines, so that notes which no longer apply are wiped from the window.
      lines.resize(IDC_STATUS_LAST_NOTE - IDC_STATUS_FIRST_NOTE + 1);
      for (size_t i = 0; i < lines.size(); ++i) ShowLine(IDC_STATUS_FIRST_NOTE + static_cast<int>(i), lines[i]);
      return;
    }
    case Id::TransferBytesDone:
      if (IsSettingOn(id)) ShowLine(IDC_STATUS_DONE, Counted(id, Sending() ? IDS_BYTES_SENT : IDS_BYTES_RECEIVED));
      // The total line depends on the bytes done as well, since it reports an unknown size once
      // there are some.
      [[fallthrough]];
    case Id::TransferBytesTotal:
      ShowLine(IDC_STATUS_TOTAL, TotalLine());
      // After the fall-through `id` is still TransferBytesDone, so progress is throttled and only
      // a new total forces the bar.
      return ShowBar(id == Id::TransferBytesTotal);
    case Id::ElapsedTime:
      return ShowLine(IDC_STATUS_ELAPSED, FormatElapsed(GetSetting(id)));
    case Id::EstimatedTime:
      return ShowLine(IDC_STATUS_ESTIMATE,
                      IsSettingOn(id) ? LoadLangString(IDS_TIME_LEFT) + FormatElapsed(GetSetting(id)) : "");
    case Id::HostMessage:
      return ShowLine(IDC_STATUS_MESSAGE, GetSettingString(id));
    case Id::LocalFileName: {
      const std::string local = Quoted(AbbreviatePath(GetSettingString(id)));
      // HostFileName has no case of its own, so it must be set before LocalFileName is shown.
      const std::string host = Quoted(GetSettingString(Id::HostFileName));
      if (local.empty() && host.empty()) return;
      ShowLine(IDC_STATUS_LOCAL_FILE, LoadLangString(Sending() ? IDS_SENDING_FILE : IDS_RECEIVING_FILE) + local);
      if (!host.empty())
        ShowLine(IDC_STATUS_HOST_FILE, LoadLangString(Sending() ? IDS_TO_HOST_FILE : IDS_FROM_HOST_FILE) + host);
      return;
    }
    default:
      return;
  }
}

// The hidden placeholder keeps the text for repainting.
void StatusWindow::ShowLine(int control, const std::string& text) {
  // Unchanged text is not drawn again. Otherwise the control must get the text first, because
  // DrawLine reads it from there.
  if (Item(control).Text() == text) return;
  Item(control).SetText(text);
  DrawLine(win::WindowDc{Hwnd()}, control);
}

// Drawn off the screen, because the counts change many times a second.
void StatusWindow::DrawLine(HDC dc, int control) const {
  const RECT place = usek::RectInParent(Item(control));
  RECT area{0, 0, win::Width(place), win::Height(place)};
  // Depends on the order of the ids: those up to the estimate are centred and use the system font.
  const bool heading = control <= IDC_STATUS_ESTIMATE;
  const UINT alignment = heading || control == IDC_STATUS_ELAPSED ? DT_CENTER
                         : control == IDC_STATUS_TOTAL            ? DT_RIGHT
                                                                  : DT_LEFT;
  const win::Dc memory{CreateCompatibleDC(dc)};
  // Made from the window's context, because a new memory context holds a monochrome bitmap and
  // would yield another. Locals go in reverse order, so the selections end before the objects they
  // use.
  const win::Bitmap bitmap{CreateCompatibleBitmap(dc, area.right, area.bottom)};
  const win::Selected target{memory, bitmap};
  const HFONT offered = heading ? nullptr : usek::DialogFont();
  const win::Font fallback = heading || offered ? win::Font{} : FallbackFont(dc);
  const HGDIOBJ face = heading ? GetStockObject(SYSTEM_FONT) : offered ? offered : fallback.Get();
  const win::Selected font{memory, face};
  // The flat look of the newer shell has dialogs in the button face; the older one in the window colour.
  const int background = App().mode.Has(AppMode::NewShell) ? COLOR_BTNFACE : COLOR_WINDOW;
  // The whole rectangle is copied to the window, so this background also covers the previous text.
  FillRect(memory, &area, GetSysColorBrush(background));
  SetBkColor(memory, GetSysColor(background));
  SetTextColor(memory, GetSysColor(background == COLOR_BTNFACE ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
  // DT_NOPREFIX keeps an ampersand in a file name from turning into an underline.
  DrawTextA(memory, Item(control).Text().c_str(), -1, &area, alignment | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  BitBlt(dc, place.left, place.top, area.right, area.bottom, memory, 0, 0, SRCCOPY);
}

void StatusWindow::ShowBar(bool forced) {
  const int64_t done = GetSetting(Id::TransferBytesDone);
  const int64_t total = GetSetting(Id::TransferBytesTotal);
  // With a total of 1,000,000 a step is 3,906 bytes: drawn at 500,000, the bar waits for 503,906.
  // The end is drawn regardless, so the bar does not stop short.
  if (!forced && done < nextBarBytes_ && done != total) return;
  nextBarBytes_ = done + total / kBarSteps;
  DrawBar(win::WindowDc{Hwnd()});
}

void StatusWindow::DrawBar(HDC dc) const {
  const int total = GetSetting(Id::TransferBytesTotal);
  // Without a known total there is no bar; this also keeps the clamp's bounds in order and the
  // divisor above zero.
  if (total <= 0) return;
  RECT rest = usek::RectInParent(Item(IDC_STATUS_BAR));
  FrameRect(dc, &rest, GetSysColorBrush(COLOR_WINDOWFRAME));
  InflateRect(&rest, -1, -1);
  RECT done = rest;
  // Moves the left edge of the rest and ends the done part there, so the two meet without a gap.
  // With 200 pixels inside the frame, 250 of 1000 bytes fill 50.
  done.right = rest.left += MulDiv(std::clamp(GetSetting(Id::TransferBytesDone), 0, total), win::Width(done), total);
  FillRect(dc, &done, GetSysColorBrush(COLOR_ACTIVECAPTION));
  FillRect(dc, &rest, GetSysColorBrush(COLOR_INACTIVECAPTION));
}

// While it is open the window stands in as the owner of message boxes.
struct OpenWindow {
  explicit OpenWindow(HWND owner) : created(window.CreateModeless(owner)) {}

  StatusWindow window;
  const bool created;
  base::ScopedValue<HWND> standIn = UseDialogOwner(window.Hwnd());
};

std::optional<OpenWindow> open;

}  // namespace

void ShowTransferStatusWindow() {
  if (open) return open->window.ShowAll();
  if (IsSettingOn(Id::QuietStatus)) return;
  // Both are read before the window exists, since creating it changes the dialog owner and may
  // change the active window.
  const HWND owner = DialogOwner();
  const bool activate = GetActiveWindow() == MainWindow();
  if (!open.emplace(owner).created) return open.reset();
  const HWND window = open->window.Hwnd();
  AddModelessWindow(window);
  lastFrame ? usek::PlaceAt(window, *lastFrame) : usek::CenterOver(window, owner);
  // Filled before it is shown, so the first paint already finds the texts in the placeholders.
  open->window.ShowAll();
  // SW_SHOWNA leaves the focus alone when the user is working in another window.
  ShowWindow(window, activate ? SW_SHOW : SW_SHOWNA);
  if (activate && MayCancel()) open->window.Item(IDCANCEL).Focus();
  // Paints now, without waiting for the message loop to become idle.
  UpdateWindow(window);
}

void CloseTransferStatusWindow() {
  // The frame has to be read while the window still exists.
  if (open) lastFrame = win::WindowRect(open->window.Hwnd());
  open.reset();
}

void EnableTransferCancelButton() {
  if (!open) return;
  open->window.Item(IDCANCEL).SetText(LoadLangString(IDS_STOP_NOW));
  open->window.Item(IDCANCEL).Show(true);
}

void ShowTransferStatusItem(SettingId id) {
  if (open) open->window.ShowItem(id);
}

std::string TransferProtocolName(TransferProtocol protocol) {
  // Indexed by the protocol's number, so the order must match the enumeration, and a new protocol
  // needs an entry here.
  constexpr UINT kNames[] = {IDS_PROTOCOL_ZYV,    IDS_PROTOCOL_ZMODEM, IDS_PROTOCOL_XMODEM,
                             IDS_PROTOCOL_KERMIT, IDS_PROTOCOL_FTP,    IDS_PROTOCOL_OLD_ZYV};
  return LoadLangString(kNames[base::ToNumber(protocol)]);
}

}  // namespace terminal
