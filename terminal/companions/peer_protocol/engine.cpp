#include "terminal/companions/peer_protocol/engine.h"

#include <new>
#include <utility>

namespace terminal::peer {
namespace {

using namespace std::string_view_literals;

constexpr int kTicksPerSecond = 18;
constexpr char kEnquiry = 0x05;
constexpr char kAcknowledge = 0x06;
constexpr char kDeviceControl2 = 0x12;
constexpr char kSevenBits = 0x7F;
constexpr int kMostReplyBytesWhileFailing = 6;

// The two differ in one byte; hosts know them as they are.
constexpr std::string_view kSevenBitWakeUp = "#B#C#@#@#@#CN#P";
constexpr std::string_view kEightBitWakeUp = "\x02\x03\x00\x00\x00\x02\x4E\x10"sv;
constexpr size_t kBurstBeforeInit = 112;
constexpr size_t kBurstLine = 20;
constexpr int kVmsBurstPause = 72;
// One payload being sent and the next being encoded.
constexpr size_t kPayloadBuffers = 2 * 528;

}  // namespace

Engine::Engine(Settings settings, Environment& environment)
    : settings_(std::move(settings)),
      environment_(environment),
      handshake_(settings_.triggerCharacter ? settings_.triggerCharacter : '\r') {
  if (settings_.operation == Operation::Upload) progress_.bytesTotal = settings_.fileSize;
}

Engine::StepCode Engine::Step(std::string_view& input, int64_t tick) {
  now_ = tick;
  if (wait_ == Wait::Nothing) Start(input);
  if (std::exchange(cancelRequested_, false)) NoteCancel();
  if (wait_ == Wait::Decision) SendNextData();
  if (wait_ == Wait::Burst) ContinueBurst();

  const auto listening = [this] { return wait_ != Wait::Decision && wait_ != Wait::Burst && wait_ != Wait::Finished; };
  while (listening() && !input.empty()) {
    const char byte = SevenBit() ? input.front() & kSevenBits : input.front();
    input.remove_prefix(1);
    Take(byte, input);
    RenewDeadline();
  }
  if (listening() && now_ >= deadline_) OnSilence();
  if (wait_ == Wait::Finished) return StepCode::Finished;
  return wait_ == Wait::Decision ? StepCode::HostFileExists : StepCode::Continue;
}

void Engine::Abort(Result why) {
  outcome_ = why;
  Finish();
}

void Engine::NoteCancel() {
  if (wait_ == Wait::Finished || phase_ == Phase::EndSent) return;
  Record(Result::Cancelled);
  if (startByte_ == 0) Finish();
}

void Engine::Start(std::string_view& input) {
  if (settings_.operation == Operation::Other) return Abort(Result::ProtocolError);
  if (!settings_.crcTable) return Abort(Result::OutOfMemory);
  try {
    unsent_.reserve(kPayloadBuffers);
  } catch (const std::bad_alloc&) {
    return Abort(Result::OutOfMemory);
  }
  progress_.shown = settings_.waitForPrompt ? Result::WaitingForPrompt : Result::Connecting;
  wait_ = settings_.waitForPrompt ? Wait::Prompt : Wait::FirstByte;
  if (!settings_.waitForPrompt) environment_.Send(settings_.startCommand);
  if (!settings_.waitForPrompt || !settings_.keepPendingInput) {
    input.remove_prefix(input.size());
    SendLineEnd();
  }
  deadline_ = now_ + settings_.startTimeout * kTicksPerSecond;
}

void Engine::SendLineEnd(bool withReturn) {
  environment_.Send(std::string{withReturn ? "\r" : ""} + (settings_.autoLineFeed ? "\n" : ""));
}

void Engine::Take(char byte, std::string_view& input) {
  switch (wait_) {
    case Wait::Prompt:
      return TakePrompt(byte);
    case Wait::FirstByte:
      return TakeFirstByte(byte);
    case Wait::Packet:
      if (byte == startByte_) BeginPacket();
      return;
    case Wait::PacketBytes:
      return TakePacketByte(byte);
    case Wait::PacketHandshake:
      if (byte == handshake_) return OnPacket();
      if (SevenBit()) AnswersEnquiry(byte);
      return;
    case Wait::Handshake:
      return TakeHandshake(byte, input);
    default:
      return TakeReply(byte);
  }
}

bool Engine::AnswersEnquiry(char byte) {
  if (byte == kEnquiry && settings_.answerEnquiry) environment_.Send({&kAcknowledge, 1});
  return byte == kEnquiry;
}

void Engine::TakePrompt(char byte) {
  if (AnswersEnquiry(byte) || byte != handshake_) return;
  if (settings_.answerFirstPrompt && !std::exchange(promptAnswered_, true)) {
    environment_.Send({&kDeviceControl2, 1});
    return SendLineEnd(!settings_.pageMode);
  }
  environment_.Send(settings_.startCommand);
  SendLineEnd();
  progress_.shown = Result::Connecting;
  Await(Wait::FirstByte);
}

void Engine::TakeFirstByte(char byte) {
  if (byte == kSevenBitStart || byte == kOtherSevenBitStart || byte == kEightBitStart) {
    startByte_ = byte;
    if (!SevenBit()) handshake_ = kXon;
    refuseFirstPacket_ = settings_.vmsHost && !SevenBit();
    environment_.SetLineMode(SevenBit() ? LineMode::SevenBit : LineMode::EightBit);
    return BeginPacket();
  }
  const bool promptAgain = byte == kXon && handshake_ != '\r';
  if (promptAgain || (byte == 0 && settings_.vmsHost && settings_.nullEndsStart)) return Abort(Result::CannotStartHost);
  if (!AnswersEnquiry(byte) && settings_.startCommand.starts_with(byte))
    environment_.SetLineMode(LineMode::CommandEchoed);
}

void Engine::BeginPacket() {
  assembler_ = PacketAssembler{SevenBit(), refuseFirstPacket_ ? 1u : 0u, *settings_.crcTable};
  Await(Wait::PacketBytes);
}

void Engine::TakePacketByte(char byte) {
  if ((SevenBit() && AnswersEnquiry(byte)) || !assembler_.Take(byte)) return;
  if (handshake_ == '\r') return OnPacket();
  Await(Wait::PacketHandshake);
}

// Without a trigger character any byte will do; it is the CR that ends the packet, which some hosts follow with LF.
void Engine::TakeHandshake(char byte, std::string_view& input) {
  if (handshake_ == '\r') {
    if (byte == '\r' && !input.empty()) input.remove_prefix(1);
  } else if (byte != handshake_) {
    if (phase_ == Phase::EndSent) AnswersEnquiry(byte);
    return;
  }
  AfterHandshake();
}

void Engine::TakeReply(char byte) {
  if (wait_ == Wait::ReplyHandshake) {
    if (byte == handshake_) reply_ == kAccept ? OnAccepted() : Retransmit();
    return;
  }
  if (byte == startByte_) {
    expected_ = Expected::Interruption;
    return BeginPacket();
  }
  const bool failing = Stopping() && outcome_ != Result::Cancelled;
  if (failing && SevenBit() && ++replyBytes_ >= kMostReplyBytesWhileFailing) return Abort(Result::ProtocolError);
  if (byte != kAccept && byte != kRefuse) return;
  reply_ = byte;
  // In these phases the host sends next, or ends, so it does not prompt.
  const bool hostGoesOn = phase_ == Phase::HeaderSent || phase_ == Phase::EndOfFileSent || phase_ == Phase::EndSent;
  if (handshake_ != '\r' && !(byte == kAccept && hostGoesOn)) return Await(Wait::ReplyHandshake);
  byte == kAccept ? OnAccepted() : Retransmit();
}

void Engine::Await(Wait wait) {
  wait_ = wait;
  replyBytes_ = 0;
  RenewDeadline();
}

void Engine::Receive(Expected expected) {
  expected_ = expected;
  Await(expected == Expected::Interruption ? Wait::Reply : Wait::Packet);
}

void Engine::RenewDeadline() {
  const int seconds = wait_ == Wait::Prompt ? settings_.startTimeout : settings_.receiveTimeout;
  deadline_ = now_ + seconds * kTicksPerSecond;
  silenceForgiven_ = false;
}

void Engine::OnSilence() {
  if (!silenceForgiven_) {
    RenewDeadline();
    silenceForgiven_ = true;
    return;
  }
  if (startByte_ == 0) return Abort(Result::CannotStartHost);
  const bool opening = phase_ == Phase::StartUp || phase_ == Phase::HeaderSent;
  if (wait_ == Wait::Handshake && !opening) return Finish();
  CountError(Error::Timeout);
  if (progress_.errorsInARow > settings_.retries) return Fail(Result::TooManyTimeouts);
  progress_.shown = Result::Timeout;
  BeginBurst();
}

// The zeros fill whatever read the host program is stuck in.
void Engine::BeginBurst() {
  const bool awaitedReply =
      wait_ == Wait::Reply || wait_ == Wait::ReplyHandshake || expected_ == Expected::Interruption;
  afterBurst_ = wait_ == Wait::Handshake ? Wait::Handshake : awaitedReply ? Wait::Reply : Wait::Packet;
  nextSequence_ = 0;
  burst_ = SevenBit() ? kSevenBitWakeUp : kEightBitWakeUp;
  burst_.resize(phase_ == Phase::InitSent ? kBurstBeforeInit : settings_.frameSize + kFrameOverhead);
  burstSent_ = 0;
  wait_ = Wait::Burst;
  deadline_ = now_;
}

void Engine::ContinueBurst() {
  if (now_ < deadline_) return;
  std::string bytes{burst_[burstSent_++]};
  const bool lineFull = burstSent_ % kBurstLine == 0;
  if (SevenBit() && lineFull) bytes += '\r';
  if (SevenBit() && burstSent_ == burst_.size()) bytes += '\r';
  environment_.Send(bytes);
  deadline_ = now_ + (lineFull && settings_.vmsHost ? kVmsBurstPause : 1);
  if (burstSent_ == burst_.size()) Await(afterBurst_);
}

}  // namespace terminal::peer
