#include "terminal/engine/window/host_data.h"

#include <algorithm>

#include "terminal/common/session_state.h"
#include "terminal/common/settings/setting_values.h"
#include "terminal/common/ticks.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"

namespace terminal {
namespace {

// No more than this arrives in answer to a key, and is painted without any delay.
constexpr size_t kEchoSize = 256;
// The window's messages wait no longer than this for the host's bytes. What is left stays in the receive buffer,
// and the connection holds the host back until it is taken.
constexpr std::int64_t kLongestTakeMs = 50;
// The emulator is fed in slices of this many bytes, so that the time is looked at between them; while the printer
// takes the bytes, each of them may cost a driver call, and the slices are smaller.
constexpr size_t kSlice = 4096;
constexpr size_t kPrintingSlice = 256;

bool IsPrinting() {
  return IsSettingOn(SettingId::PrinterOpen) ||
         GetSettingAs<PrinterMode>(SettingId::PrinterMode) != PrinterMode::Normal;
}

// Gives how many of the bytes are dealt with, apart from a request that they may have made.
size_t TakeHostBytes(base::ByteSpan bytes) {
  // Reports are traced as they are sent, and must not come before their requests.
  if (Display().IsTrafficTraced()) {
    bytes = bytes.first(1);
    Display().TraceTraffic(TraceType::Received, base::AsText(bytes));
  }
  const size_t taken = IsSettingOn(SettingId::QuietDisplay) ? bytes.size() : Engine().Feed(bytes);
  if (Scripts().IsRecording()) RecordReceivedBytes(base::AsText(bytes.first(taken)));
  return taken;
}

void PaintAfter(size_t bytes) { bytes <= kEchoSize ? UpdateTerminal() : UpdateTerminalSoon(); }

}  // namespace

bool IsHostDataHeld() { return IsSettingOn(SettingId::HoldScreen); }

void SetScreenHold(bool hold) {
  if (hold != IsHostDataHeld()) SetSetting(SettingId::HoldScreen, hold);
}

void ProcessHostData() {
  ReceiveBuffer& receive = Session().receive;
  const size_t waiting = receive.size();
  if (waiting == 0 || IsHostDataHeld()) return;
  const std::int64_t deadline = NowMilliseconds() + kLongestTakeMs;
  while (!receive.empty() && !IsHostDataHeld()) {
    const base::ByteSpan pending = receive.Pending();
    receive.Consume(TakeHostBytes(pending.first(std::min(pending.size(), IsPrinting() ? kPrintingSlice : kSlice))));
    Engine().RunPendingRequest();
    // A scroll asks to be seen; while each line is shown, as in insert mode, the paints are paced by what they cost.
    // Smooth scrolling shows every line, which is what slows it.
    if (Engine().TakePaintRequest() && (IsSettingOn(SettingId::SmoothScroll) || IsTerminalUpdateDue()))
      return UpdateTerminal();
    if (NowMilliseconds() >= deadline) break;
  }
  PaintAfter(waiting);
}

size_t ProcessHostBuffer(std::string_view bytes) {
  if (!IsSettingOn(SettingId::ProcessDataComm)) return 0;
  const std::string own{bytes};  // a request of the host may refill the caller's buffer
  std::string_view rest = own;
  while (!rest.empty() && !IsHostDataHeld()) {
    rest.remove_prefix(TakeHostBytes(base::AsBytes(rest)));
    Engine().RunPendingRequest();
    if (Engine().TakePaintRequest()) UpdateTerminal();
  }
  UpdateTerminalSoon();
  return rest.size();
}

void DisplayLocalText(std::string_view text, LocalRoad road) {
  if (IsSettingOn(SettingId::EventTrace)) {
    for (const char c : text) Scripts().TraceEvent(TraceType::LocalDisplay, static_cast<uint8_t>(c));
  }
  Engine().ShowLocalText(text, road);
  UpdateTerminalSoon();
}

void DisplayLocalHostText(std::string_view text) { DisplayLocalText(Engine().translation.TranslateLocalToHost(text)); }

}  // namespace terminal
