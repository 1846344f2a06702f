#include "terminal/connect/connection/host_line.h"

#include "base/bytes.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/ticks.h"
#include "terminal/connect/connection/national_output.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/host_text.h"
#include "terminal/services/app_windows.h"

namespace terminal {
namespace {

constexpr int kMostBreaks = 4;
constexpr int kTicksBetweenBreaks = 4;
constexpr int kDisconnectSignalTicks = 36;  // of 55 ms: about two seconds

struct BreakState {
  int pending = 0;
  int64_t endTick = 0;
  int64_t nextTick = 0;  // the earliest start of a break that is not queued
};

uint32_t transmitCount = 0;
vcom::Traffic traffic = vcom::Traffic::Typed;
BreakState breaks;
bool pacingTookHandshake = false;

void SleepUntil(int64_t tick) {
  for (int64_t left; (left = tick * kTickMilliseconds - NowMilliseconds()) > 0;) Sleep(static_cast<DWORD>(left));
}

void StartBreak() {
  const int ticks = (GetSetting(SettingId::BreakLength) + kTickMilliseconds) / kTickMilliseconds;
  vcom::SetBreak(HostPort(), true);
  ++transmitCount;
  breaks.endTick = CurrentTick() + ticks;
  breaks.nextTick = breaks.endTick + ticks;
}

std::span<char> ReceiveSpace() {
  const std::span<uint8_t> space = Session().receive.Space();
  return {reinterpret_cast<char*>(space.data()), space.size()};
}

}  // namespace

void TransmitToHost(std::string_view bytes) {
  std::string translated;
  if (traffic == vcom::Traffic::Typed && IsSettingOn(SettingId::NationalSetActive)) {
    const NationalTables tables{GetSetting(SettingId::NationalReplacementSet)};
    bytes = translated = TranslateNationalOutput(bytes, tables, IsSettingOn(SettingId::WeakDcs));
  }
  vcom::Write(HostPort(), bytes, traffic);
  transmitCount += static_cast<uint32_t>(bytes.size());
  TraceTraffic(TraceType::Sent, bytes);
}

uint32_t HostTransmitCount() { return transmitCount; }

base::ScopedValue<vcom::Traffic> UseExactTraffic() { return {traffic, vcom::Traffic::Exact}; }

bool IsTrafficTraced() { return IsSettingOn(SettingId::EventTrace) || IsSettingOn(SettingId::Trace); }

void TraceTraffic(TraceType direction, std::string_view bytes) {
  if (!IsTrafficTraced()) return;
  for (const uint8_t byte : bytes) {
    if (IsSettingOn(SettingId::EventTrace)) Scripts().TraceEvent(direction, byte);
    if (IsSettingOn(SettingId::Trace)) Scripts().LogTrafficByte(direction, byte);
  }
}

bool ReadHostData() {
  ReceiveBuffer& receive = Session().receive;
  if (receive.empty()) receive.Filled(vcom::Read(HostPort(), ReceiveSpace()));
  return !receive.empty();
}

void WaitForHostActivity(std::chrono::milliseconds most) { vcom::WaitForActivity(HostPort(), most); }

void DiscardHostInput() {
  Session().receive.Clear();
  vcom::DropReceived(HostPort());
}

void ResetHostInput() {
  Session().receive.Clear();
  vcom::ResetPort(HostPort());
}

void InsertHostText(std::string_view localText) {
  ReceiveBuffer& receive = Session().receive;
  const std::string bytes = std::string{base::AsText(receive.Pending())} + ToHostText(localText);
  receive.Filled(bytes.copy(ReceiveSpace().data(), ReceiveBuffer::kCapacity));
}

void BeginBreak() {
  if (breaks.pending == 0) {
    if (CurrentTick() < breaks.nextTick) SleepUntil(CurrentTick() + kTicksBetweenBreaks);
    StartBreak();
  }
  breaks.pending = std::min(breaks.pending + 1, kMostBreaks);
}

void EndBreakWhenDue() {
  if (breaks.pending == 0 || CurrentTick() < breaks.endTick) return;
  vcom::SetBreak(HostPort(), false);
  if (--breaks.pending == 0) return;
  SleepUntil(CurrentTick() + kTicksBetweenBreaks);
  StartBreak();
}

void SendBreak() {
  BeginBreak();
  SleepUntil(breaks.endTick);
  EndBreakWhenDue();
}

void DropDtrLine() {
  const BusyCursor busy;
  ++transmitCount;
  if (vcom::SetDisconnectSignal(HostPort(), true)) {
    SleepUntil(CurrentTick() + kDisconnectSignalTicks);
    vcom::SetDisconnectSignal(HostPort(), false);
  }
  Scripts().RecordStatement("Disconnect");
}

void ApplyPacingDelay() {
  Sleep(std::max(GetSetting(SettingId::TurnaroundDelay), CurrentConnection().Number(vcom::Property::CharacterDelay)));
  pacingTookHandshake = true;
}

bool TakePacingHandshake() { return std::exchange(pacingTookHandshake, false); }

void ClearXonInject() { pacingTookHandshake = false; }

bool IsCarrierPresent() { return vcom::ReadSignals(HostPort()).carrier; }

bool ConnectionIdle() { return vcom::IsBusy(HostPort()); }

int ReadLineStatus() {
  const int room = vcom::TransmitRoom(HostPort());
  return room < 0 ? kLineStatusUnknown : room;
}

}  // namespace terminal
