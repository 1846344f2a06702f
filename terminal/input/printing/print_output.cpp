#include "terminal/input/printing/print_output.h"

#include <winspool.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "terminal/common/app_state.h"
#include "terminal/common/charsets/charset_code.h"
#include "terminal/common/charsets/double_byte.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/printing/page_printer.h"
#include "terminal/input/printing/print_dialogs.h"
#include "terminal/input/printing/printer_selection.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/printing_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {

PrintState& Printing() {
  static PrintState state;
  return state;
}

namespace {

using S = SettingId;

bool On(SettingId id) { return IsSettingOn(id); }

bool PrintsUntranslated() { return On(S::DisablePrinterTranslation) || On(S::DisableTranslation); }

// The DEC special graphics (0-31) and technical characters (their own codes) in the PC's OEM line drawing.
constexpr std::array<uint8_t, 128> kLineDrawingToOem = [] {
  std::array<uint8_t, 128> table{};
  table.fill(' ');
  constexpr std::pair<int, uint8_t> kEntries[] = {
      {2, 0xB1},   {7, 0xF8},   {8, 0xF1},   {11, 0xD9},  {12, 0xBF},  {13, 0xDA},  {14, 0xC0},  {15, 0xC5}, {16, 0xC4},
      {17, 0xC4},  {18, 0xC4},  {19, 0xC4},  {20, 0xC4},  {21, 0xC3},  {22, 0xB4},  {23, 0xC1},  {24, 0xC2}, {25, 0xB3},
      {26, 0xF3},  {27, 0xF2},  {28, 0xE3},  {29, 0xD8},  {30, 0x9C},  {31, 0xFA},  {33, 0xFB},  {34, 0xDA}, {35, 0xC4},
      {36, 0xF4},  {37, 0xF5},  {38, 0xB3},  {60, 0xF3},  {62, 0xF2},  {66, 0xEC},  {67, 0xF6},  {70, 0xE8}, {71, 0xE2},
      {74, 0xE9},  {79, 0xF0},  {83, 0xE4},  {86, 0xFB},  {87, 0xEA},  {92, 0xEF},  {96, 0xAA},  {97, 0xE0}, {98, 0xE1},
      {100, 0xEB}, {101, 0xEE}, {102, 0xED}, {106, 0xE9}, {112, 0xE3}, {115, 0xE5}, {116, 0xE7}, {118, 0x9F}};
  for (const auto& [index, oem] : kEntries) table[index] = oem;
  return table;
}();

// Writes what the decoder has made of a cell to a channel; the lead byte of a pair goes first.
void WriteTranslated(int channel, uint8_t c, PrintTranslateState& state) {
  if (state.state == TranslateState::Idle || state.state == TranslateState::LeadHeld) return;
  if (state.state == TranslateState::PairReady) ChannelWriteByte(channel, static_cast<char>(state.leadByte));
  state.state = TranslateState::Idle;
  ChannelWriteByte(channel, static_cast<char>(c));
}

void CALLBACK PrintIdleTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  PrintState& p = Printing();
  if (++p.idleSeconds < GetSetting(S::PrinterTimeout)) return;
  if (!KillTimer(MainWindow(), kPrintIdleTimer)) return PrintFailed(IDS_PRINT_TIMER_NOT_STOPPED, true);
  p.idleTimerRunning = false;
  ClosePrinterOutput(true);
  p.idleSeconds = 0;
}

INT_PTR CALLBACK PrintStatusDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  PrintState& p = Printing();
  switch (message) {
    case WM_INITDIALOG: {
      EnableWindow(p.statusOwner, FALSE);
      EnableWindow(dialog, TRUE);
      RECT owner{};
      RECT own{};
      GetWindowRect(p.statusOwner, &owner);
      GetWindowRect(dialog, &own);
      const int x = owner.left + ((owner.right - owner.left) - (own.right - own.left)) / 2;
      const int y = owner.top + ((owner.bottom - owner.top) - (own.bottom - own.top)) / 2;
      SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return FALSE;
    }
    case WM_COMMAND:
      p.cancelRequested = true;
      CheckPrintResult(kPrintUserAbort, 1);
      EnableWindow(p.statusOwner, TRUE);
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      p.statusWindow = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

bool IsDeviceName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  name = name.substr(0, name.find('.'));
  constexpr std::string_view kDevices[] = {"prn", "con", "lpt1", "lpt2", "lpt3", "com1", "com2", "com3", "com4"};
  return std::find(std::begin(kDevices), std::end(kDevices), name) != std::end(kDevices);
}

void PassThroughChar(uint8_t ch, CellAttributes attr) {
  {
    // The window keeps answering while the spooler takes the bytes; the emulator is in the middle of its data, so
    // no more of the host's is taken meanwhile.
    const ScopedFlags inside(App().state, AppState::HostDataPending);
    Shell().DrainIdleWork();
  }
  PrintState& p = Printing();
  const bool untranslated = PrintsUntranslated();
  uint8_t c = TranslatePrintChar(ch, attr, untranslated, true, &p.printXlat);
  if (p.printXlat.state == TranslateState::Idle || p.printXlat.state == TranslateState::LeadHeld) return;
  if (p.printXlat.state == TranslateState::PairReady) RawPrinterChar(p.printXlat.leadByte);
  p.printXlat.state = TranslateState::Idle;
  if (c < 0x20 && attr == static_cast<CellAttributes>(CellClass::Control)) c = ' ';
  if (RawPrinterChar(c) && p.lineSizeMode != PrintLineSize::Normal && c >= 0x20 && !untranslated) RawPrinterChar(' ');
}

}  // namespace

int PrintChar(uint8_t ch, CellAttributes attr) {
  PrintState& p = Printing();
  if (On(S::PrintJobFailed)) return 0;
  if (GetSetting(S::PrinterTimeout) != 0 && !p.savingDisplay) {
    if (p.idleTimerRunning) {
      p.idleSeconds = 0;
    } else {
      StartPrintIdleTimer();
    }
  }
  if (!OpenPrintOutput()) {
    SetSettingInternal(S::PrintJobFailed, true);
    SetSettingInternal(S::PrinterOpen, true);
    return 0;
  }
  if (On(S::PrintToDisk)) {
    PrintFileChar(ch, attr);
  } else if (On(S::BypassPrinterDriver)) {
    PassThroughChar(ch, attr);
  } else {
    PagePrintChar(ch, attr);
  }
  return 0;
}

void PrintNewLine() {
  PrintChar(ascii::kCr, 0);
  PrintChar(ascii::kLf, 0);
}

void PrintText(std::string_view bytes) {
  for (const char b : bytes) PrintChar(static_cast<uint8_t>(b), 0);
}

void PrintFormFeed() {
  if (On(S::AutoFormFeed)) PrintChar(ascii::kFf, 0);
}

void PrintCell(uint8_t ch, CellAttributes attr) {
  const bool plainClass = (attr & attribute::kClass) == 0;
  if (On(S::NationalSetActive) && !On(S::PrinterPassThroughConversion) && !On(S::DisablePrinterTranslation) &&
      ch >= 0x80 && plainClass)
    ch = Engine().translation.TranslateCharacter(ch);
  if (On(S::ToPrinter)) PrintChar(ch, attr);
  LogCellToFile(ch, attr);
}

bool OpenPrintOutput() {
  PrintState& p = Printing();
  if (On(S::PrinterOpen)) {
    if ((On(S::ClosePrinterManually) || p.idleTimerRunning) && !p.statusWindow && !p.statusActive) ShowPrintStatus();
    return true;
  }
  p.printXlat = {};
  p.logXlat = {};
  SetSettingInternal(S::DeviceUsed, true);
  if (On(S::PrinterController) || On(S::LogTop) || On(S::PrinterLogging))
    SetSettingInternal(S::PrintStatusAllowed, false);
  ResetPageCounters();
  if (GetSettingString(S::DefaultPrinter).empty()) {
    ValidatePrinterSelection();
  } else {
    ValidatePrinterIfPending();
  }
  bool opened = false;
  if (On(S::PrintToDisk)) {
    opened = OpenPrintFile();
  } else if (On(S::BypassPrinterDriver)) {
    opened = OpenRawPrinter();
  } else {
    opened = PrintStartJob();
  }
  if (opened) SetSettingInternal(S::PrinterOpen, true);
  return opened;
}

bool OpenRawPrinter() {
  PrintState& p = Printing();
  if (p.cancelRequested) return false;
  if (On(S::PrinterOpen)) return true;
  ClosePrintJobState();
  if (!p.printerValid) {
    PrintFailed(IDS_NO_PRINTER, true);
    return false;
  }
  std::string device = GetSettingString(S::DefaultPrinter);
  device = device.substr(0, device.find(','));
  ShowPrintStatus();
  if (!OpenPrinterA(device.data(), &p.rawPrinter, nullptr)) p.rawPrinter = nullptr;
  if (p.rawPrinter) {
    std::string name = LoadLangString(IDS_PROGRAM_NAME);
    char datatype[] = "RAW";
    // Windows NT takes the level-1 record; Windows 95 and 98 the level-2 one.
    DOC_INFO_1A info{name.data(), nullptr, datatype};
    DOC_INFO_2A older{name.data(), nullptr, datatype, 0, 0};
    const bool level2 = !App().state.Has(AppState::WindowsNt) && App().mode.Has(AppMode::Windows95);
    const auto record = level2 ? reinterpret_cast<LPBYTE>(&older) : reinterpret_cast<LPBYTE>(&info);
    if (StartDocPrinterA(p.rawPrinter, level2 ? 2 : 1, record) != 0) {
      p.rawBytesWritten = 0;
      p.docStarted = true;
      if (StartPagePrinter(p.rawPrinter)) {
        p.pageStarted = true;
        SetSettingInternal(S::PrinterOpen, true);
      } else {
        // A job whose page cannot start is not a job that prints.
        EndDocPrinter(p.rawPrinter);
        p.docStarted = false;
      }
    }
  }
  if (On(S::PrinterOpen)) return true;
  if (p.rawPrinter) ClosePrinter(p.rawPrinter);
  p.rawPrinter = nullptr;
  PrintFailed(IDS_PRINT_NOT_OPENED, true);
  ClosePrintStatus();
  return false;
}

bool RawPrinterChar(uint8_t byte) {
  PrintState& p = Printing();
  if (!p.docStarted) return false;
  if (p.cancelRequested) {
    ClosePassThroughPrinter();
    return false;
  }
  if (p.lineCount >= kRawBufferBytes) FlushPassThroughBuffer();
  if (!p.docStarted) return false;
  auto append = [&] { p.lineBuffer[p.lineCount++] = {byte, 0}; };
  if (byte == ascii::kCr || byte == ascii::kLf) {
    append();
    FlushPassThroughBuffer();
  } else if (byte == ascii::kFf) {
    append();
    FlushPassThroughBuffer();
    if (p.rawPrinter && EndPagePrinter(p.rawPrinter)) p.pageStarted = false;
    if (p.rawPrinter && StartPagePrinter(p.rawPrinter)) p.pageStarted = true;
  } else {
    if (!p.pageStarted && StartPagePrinter(p.rawPrinter)) p.pageStarted = true;
    append();
  }
  return true;
}

void FlushPassThroughBuffer() {
  PrintState& p = Printing();
  if (p.lineCount == 0 || !p.rawPrinter) return;
  std::string block(p.lineCount, '\0');
  for (int i = 0; i < p.lineCount; ++i) block[i] = static_cast<char>(p.lineBuffer[i].character);
  DWORD written = 0;
  const bool ok =
      WritePrinter(p.rawPrinter, block.data(), static_cast<DWORD>(block.size()), &written) && written == block.size();
  ++p.rawBytesWritten;
  if (ok) {
    p.lineCount = 0;
    return;
  }
  ClosePassThroughPrinter();
  SetSettingInternal(S::PrinterOpen, true);
  PrintFailed(IDS_PRINT_FAILED, true);
}

void ClosePassThroughPrinter() {
  PrintState& p = Printing();
  if (p.docStarted && p.rawPrinter) {
    if (p.pageStarted && EndPagePrinter(p.rawPrinter)) p.pageStarted = false;
    EndDocPrinter(p.rawPrinter);
    ClosePrinter(p.rawPrinter);
    p.rawPrinter = nullptr;
    p.docStarted = false;
  }
  p.lineCount = 0;
  ClosePrintStatus();
  SetSettingInternal(S::PrinterOpen, false);
  ClosePrintJobState();
}

bool OpenPrintFile() {
  PrintState& p = Printing();
  if (GetSettingString(S::PrintFile).empty() && !ChoosePrintFile()) return false;
  const std::string name = GetSettingString(S::PrintFile);
  int choice = p.fileChoice;
  const int exists = GetSetting(S::PrintFileExistsAction);
  if (choice == 0 && exists == 0 && GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    const Answer answer = ShowMessage(IDS_FILE_EXISTS, Question(Buttons::ReplaceAppend), {name});
    if (answer == Answer::Cancel) {
      SetActiveDialogResult(-1);
      return false;
    }
    choice = answer == Answer::Append ? 2 : 1;
  }
  OpenFlags flags = OpenFlag::Buffered;
  if (choice == 1 || exists == 1) {
    flags = OpenFlag::Buffered | OpenFlag::ReportErrors | OpenFlag::Replace;
  } else if (!IsDeviceName(name)) {
    flags = OpenFlag::Buffered | OpenFlag::ReportErrors | OpenFlag::Append;
  }
  p.fileChoice = On(S::PrinterLogging) ? 2 : 0;
  return OpenChannel(kPrintFileChannel, ChannelKind::LogFile, ChannelMode::Output, flags, name);
}

void PrintFileChar(uint8_t ch, CellAttributes attr) {
  PrintState& p = Printing();
  PageLayout& page = p.page;
  if (ch == ascii::kLf) {
    page.lastPrinted = page.currentLine++;
  } else if (ch == ascii::kFf) {
    page.currentLine = 0;
    page.y = page.topEdge;
  } else if (ch == ascii::kCr) {
    page.column = 0;
  } else {
    ++page.column;
  }
  const bool oem = GetSettingAs<TextFileCharacterSet>(S::TextFileCharacterSet) != TextFileCharacterSet::Windows;
  const uint8_t c = TranslatePrintChar(ch, attr, PrintsUntranslated(), oem, &p.printXlat);
  WriteTranslated(kPrintFileChannel, c, p.printXlat);
}

void ClosePrintFile() { CloseChannel(kPrintFileChannel); }

void ClosePrinterOutput(bool force) {
  PrintState& p = Printing();
  const bool pageMode = !On(S::BypassPrinterDriver) && !On(S::PrintToDisk);
  if (pageMode) FlushPrintLine();
  if (On(S::BypassPrinterDriver)) FlushPassThroughBuffer();
  if (!force && (On(S::ClosePrinterManually) || p.idleTimerRunning)) {
    ClosePrintStatus();
    return;
  }
  if (On(S::PrinterOpen)) {
    if (force && p.idleTimerRunning && KillTimer(MainWindow(), kPrintIdleTimer)) {
      p.idleTimerRunning = false;
      p.idleSeconds = 0;
    }
    if (On(S::PrintToDisk)) {
      ClosePrintFile();
    } else if (On(S::BypassPrinterDriver)) {
      const int mode = GetSetting(S::PrinterMode);
      if (mode == 1 || mode == 2) PrintFormFeed();
      ClosePassThroughPrinter();
    } else {
      EndPrintJob();
    }
    SetSettingInternal(S::PrinterOpen, false);
    p.cancelRequested = false;
  }
  ClosePrintJobState();
}

void ClosePrintJobState() {
  SetSettingInternal(S::PrintJobFailed, false);
  Printing().errorReported = false;
}

void EndPrintJobOnClear() {
  if (!On(S::PrinterOpen)) return;
  if (!On(S::BypassPrinterDriver)) {
    const PageLayout& page = Printing().page;
    if (page.column > 0 || page.currentLine > 0) {
      PrintCell(ascii::kFf, 0);
      Printing().errorReported = true;
    }
  }
  ClosePrinterOutput(false);
}

void SetPrintLineMode(PrintLineSize mode) { Printing().lineSizeMode = mode; }

bool StartPrintIdleTimer() {
  PrintState& p = Printing();
  if (p.idleTimerRunning) return true;
  if (SetTimer(MainWindow(), kPrintIdleTimer, 1000, PrintIdleTimerProc) != 0) {
    p.idleTimerRunning = true;
    return true;
  }
  PrintFailed(IDS_PRINT_TIMER_UNAVAILABLE, true);
  return false;
}

namespace {

CharsetCode HostDoubleByteSet() { return static_cast<CharsetCode>(GetSetting(S::PreferredSupplementalSet)); }

// Assembles the host's two-byte characters from plain bytes: a lead byte is held (LeadHeld), and its trail byte gives
// the pair in the local code page (PairReady, the lead in leadByte and the trail in converted); any other byte is
// ready as it is.
void DecodeDoubleByteInput(uint8_t byte, PrintTranslateState& state) {
  const CharsetCode host = HostDoubleByteSet();
  if (state.state == TranslateState::LeadHeld) {
    if (const auto pair = HostPairToLocal(host, {state.leadByte, byte})) {
      state.state = TranslateState::PairReady;
      state.leadByte = pair->lead;
      state.converted = pair->trail;
      return;
    }
  } else if (IsLeadByte(host, byte)) {
    state.state = TranslateState::LeadHeld;
    state.leadByte = byte;
    return;
  }
  state.state = TranslateState::Ready;
}

}  // namespace

uint8_t TranslatePrintChar(uint8_t ch, CellAttributes attr, bool untranslated, bool oem, PrintTranslateState* state) {
  if (state && state->state != TranslateState::LeadHeld) state->state = TranslateState::Ready;
  const auto toOem = [](uint8_t byte) {
    char in[2] = {static_cast<char>(byte), 0};
    char out[2] = {};
    CharToOemA(in, out);
    return static_cast<uint8_t>(out[0]);
  };
  const Cell cell{ch, attr};
  switch (cell.Class()) {
    case CellClass::Host: {
      if (untranslated) return ch;
      if (ch >= 0x20 && ch != 0x7F) {
        if (On(S::DoubleByteInUse) && state) {
          if (state->state != TranslateState::LeadHeld) state->state = TranslateState::Idle;
          DecodeDoubleByteInput(ch, *state);
          return state->state == TranslateState::PairReady ? state->converted : ch;
        }
        const uint8_t c = static_cast<uint8_t>(Engine().translation.MapCellCharForText(cell));
        return oem ? toOem(c) : c;
      }
      constexpr uint8_t kKept[] = {ascii::kCr, ascii::kLf, ascii::kFf, ascii::kBs, ascii::kEsc};
      const bool kept =
          On(S::BypassPrinterDriver) || std::find(std::begin(kKept), std::end(kKept), ch) != std::end(kKept);
      const uint8_t c = kept ? ch : static_cast<uint8_t>(' ');
      return oem && c >= 0x20 ? toOem(c) : c;
    }
    case CellClass::Latin1:
      return static_cast<uint8_t>(Engine().translation.MapCellCharForText(cell));
    case CellClass::Graphics: {
      if (ch >= 0x80) return ' ';
      const uint8_t byte = kLineDrawingToOem[ch & 0x7F];
      if (oem) return byte;
      char in[2] = {static_cast<char>(byte), 0};
      char out[2] = {};
      OemToCharA(in, out);
      return static_cast<uint8_t>(out[0]);
    }
    case CellClass::Control:
      return ' ';
    case CellClass::LeadHalf:
      if (untranslated && On(S::DoubleByteInUse) && state) {
        state->state = TranslateState::LeadHeld;
        state->leadByte = ch;
      }
      return ch;
    case CellClass::TrailHalf:
      // Untranslated, the pair goes out in the host's own code set.
      if (untranslated && On(S::DoubleByteInUse) && state && state->state == TranslateState::LeadHeld) {
        const auto pair = LocalPairToHost(HostDoubleByteSet(), {state->leadByte, ch});
        if (!pair) return ch;
        state->state = TranslateState::PairReady;
        state->leadByte = pair->lead;
        state->converted = pair->trail;
        return pair->trail;
      }
      return ch;
    default:
      return ch;
  }
}

void LogCellToFile(uint8_t ch, CellAttributes attr) {
  if (!ChannelFileRecord(kLogChannel)) return;
  PrintState& p = Printing();
  const bool oem = GetSettingAs<TextFileCharacterSet>(S::TextFileCharacterSet) != TextFileCharacterSet::Windows;
  const uint8_t c = TranslatePrintChar(ch, attr, PrintsUntranslated(), oem, &p.logXlat);
  WriteTranslated(kLogChannel, c, p.logXlat);
}

void SaveDisplayChar(uint8_t ch, CellAttributes attr) {
  PrintState& p = Printing();
  const bool oem = GetSettingAs<TextFileCharacterSet>(S::TextFileCharacterSet) != TextFileCharacterSet::Windows;
  const uint8_t c = TranslatePrintChar(ch, attr, On(S::DisableTranslation), oem, &p.logXlat);
  WriteTranslated(kTextChannel, c, p.logXlat);
}

bool ToggleLogFile() {
  PrintState& p = Printing();
  if (On(S::ToDisk)) {
    CloseChannel(kLogChannel);
    SetSettingOff(S::ToDisk);
    return false;
  }
  const bool replace = p.fileChoice == 1;
  p.fileChoice = 0;
  const OpenFlags flags =
      OpenFlag::Buffered | OpenFlag::ReportErrors | (replace ? OpenFlag::Replace : OpenFlag::Append);
  if (!OpenChannel(kLogChannel, ChannelKind::LogFile, ChannelMode::Output, flags, GetSettingString(S::PrintFile)))
    return false;
  SetSettingOn(S::ToDisk);
  return true;
}

void ShowPrintStatus() {
  PrintState& p = Printing();
  p.cancelRequested = false;
  if (p.statusWindow || !On(S::PrintStatusAllowed)) return;
  HWND active = GetActiveWindow();
  if (!active) active = MainWindow();
  p.statusOwner = GetLastActivePopup(active);
  p.statusActive = true;
  p.statusWindow =
      CreateDialogParamA(GetLangInstance(), MAKEINTRESOURCEA(IDD_PRINT_STATUS), p.statusOwner, PrintStatusDlgProc, 0);
  if (!p.statusWindow) {
    p.statusActive = false;
    return;
  }
  if (p.statusOwner == GetActiveWindow()) {
    ShowWindow(p.statusWindow, SW_SHOWNORMAL);
  } else {
    SetWindowPos(p.statusWindow, p.statusOwner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

bool ClosePrintStatus() {
  PrintState& p = Printing();
  if (!p.lastCopy) return false;
  const bool had = p.statusWindow != nullptr;
  if (p.statusOwner) EnableWindow(p.statusOwner, TRUE);
  if (p.statusWindow) DestroyWindow(p.statusWindow);
  p.statusWindow = nullptr;
  p.statusOwner = nullptr;
  p.statusActive = false;
  return had;
}

BOOL CALLBACK PrintAbortProc(HDC, int) {
  PrintState& p = Printing();
  MSG message;
  while (!p.cancelRequested && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (p.statusWindow && IsDialogMessageA(p.statusWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return !p.cancelRequested;
}

void PrintFailed(UINT messageId, bool show) {
  PrintState& p = Printing();
  if (!p.errorReported && show && !Scripts().IsScriptRunning()) {
    usek::MessageBoxById(MainWindow(), kError, IDS_PROGRAM_NAME, messageId);
  }
  p.errorReported = true;
  SetSettingInternal(S::PrintJobFailed, true);
  SetSettingInternal(S::DeviceFailed, true);
}

int CheckPrintResult(int result, int minimum) {
  if (result >= minimum) return 0;
  if (GetLastError() == ERROR_PRINT_CANCELLED) result = kPrintApplicationAbort;
  Scripts().TraceEvent(TraceType::PrintError, result);
  PrintFailed(IDS_PRINT_FAILED, result != kPrintApplicationAbort && result != kPrintUserAbort);
  return 1;
}

}  // namespace terminal
