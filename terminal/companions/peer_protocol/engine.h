// The terminal's side of one transfer: a stop-and-wait state machine that never blocks. Its driver calls Step again
// and again with the received bytes and the time, in ticks of which 18 count as a second.
#pragma once

#include <span>

#include "terminal/companions/peer_protocol/packet.h"
#include "terminal/companions/peer_protocol/payload.h"

namespace terminal::peer {

// What the user is shown while a transfer runs, and how it ends. Scripts see the numbers.
enum class Result {
  None,
  WaitingForPrompt,
  Connecting,
  Sending,
  Receiving,
  Closing,
  Complete,
  StartingEightBit,
  HostFileExists,
  HostFailed,
  Recovering,
  Timeout,
  TooManyErrors,
  CannotStartHost,
  Cancelled,
  AbortedByHost,
  Incompatible,
  ProtocolError,
  TooManyTimeouts,
  WriteFailed,
  OutOfMemory,
};

enum class Operation { Upload, Download, Other };

inline constexpr uint16_t kImageRecordSize = 244;

struct Settings {
  Operation operation = Operation::Download;
  std::string startCommand;
  std::string hostFile;  // in the host's character set
  bool ascii = false;
  uint32_t fileSize = 0;
  uint16_t recordSize = 0;
  int frameSize = 478;
  int subBlockLength = 0;
  int startTimeout = 25;  // seconds
  int receiveTimeout = 15;
  int retries = 10;

  char triggerCharacter = 0;
  bool waitForPrompt = false;
  bool keepPendingInput = false;  // a script has already asked for the prompt
  bool answerFirstPrompt = false;
  bool pageMode = false;
  bool autoLineFeed = false;
  bool answerEnquiry = false;
  bool sendSeparators = true;
  bool receiveSeparators = true;
  bool vmsHost = false;
  bool nullEndsStart = false;
  std::optional<CrcTable> crcTable = StandardCrcTable();  // nothing when it could not be loaded
};

enum class LineMode { CommandEchoed, SevenBit, EightBit };

// The line and the local file.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual void Send(std::string_view bytes) = 0;
  // Gives 0 at the file's end, and nothing after an error.
  virtual std::optional<size_t> Read(std::span<char> buffer) = 0;
  virtual uint64_t BytesRead() = 0;
  virtual bool Write(std::string_view bytes) = 0;
  virtual void SetLineMode(LineMode) {}
  virtual void WaitOutPacing() {}
};

struct Progress {
  Result shown = Result::None;  // in the end, the outcome
  uint64_t bytesDone = 0;
  uint64_t bytesTotal = 0;
  int errors = 0;  // refusals, retransmissions and time-outs together
  int refusals = 0;
  int retransmissions = 0;
  int timeouts = 0;
  int errorsInARow = 0;
  int hostRecordSize = 0;
  std::string hostMessage;
  std::string hostVersion;

  bool operator==(const Progress&) const = default;
};

class Engine {
 public:
  // After HostFileExists the next step goes on with the upload, unless the driver cancels first.
  enum class StepCode { Continue, HostFileExists, Finished };

  Engine(Settings settings, Environment& environment);

  // Takes what it consumes off the front of `input`.
  StepCode Step(std::string_view& input, int64_t tick);
  void Cancel() { cancelRequested_ = true; }
  // Ends at once, without a word to the host.
  void Abort(Result why);

  const Progress& Status() const { return progress_; }

 private:
  enum class Phase { StartUp, InitSent, HeaderSent, MayUpload, Uploading, EndOfFileSent, Downloading, Ending, EndSent };
  enum class Wait {
    Nothing,
    Prompt,
    FirstByte,
    Packet,
    PacketBytes,
    PacketHandshake,
    Handshake,
    Reply,
    ReplyHandshake,
    Decision,
    Burst,
    Finished
  };
  enum class Expected { Version, HeaderReply, Data, FinalStatus, Interruption };

  // The conversation with the host's shell, and the waits: engine.cpp.
  void Start(std::string_view& input);
  void Take(char byte, std::string_view& input);
  void TakePrompt(char byte);
  void TakeFirstByte(char byte);
  void TakePacketByte(char byte);
  void TakeReply(char byte);
  void TakeHandshake(char byte, std::string_view& input);
  bool AnswersEnquiry(char byte);
  void Await(Wait wait);
  void Receive(Expected expected);
  void BeginPacket();
  void RenewDeadline();
  void OnSilence();
  void BeginBurst();
  void ContinueBurst();
  void SendLineEnd(bool withReturn = true);
  void NoteCancel();

  // The exchange of packets: exchange.cpp.
  void OnPacket();
  void RefusePacket();
  bool IsExpected(const Packet& packet) const;
  void HandlePacket(const Packet& packet);
  void HandleStatus(const Packet& packet);
  void HandleData(const Packet& packet);
  void HandleVersion();
  void AfterHandshake();
  void OnAccepted();
  void Retransmit();
  void SendHeader();
  void SendNextData();
  void SendEnd();
  void Send(Packet packet, Phase phase);
  void Transmit();
  void Reply(char letter);
  enum class Error { Refusal, Retransmission, Timeout };
  void CountError(Error kind);
  void Record(Result failure);
  void Fail(Result failure);
  void Finish();

  bool SevenBit() const { return startByte_ != kEightBitStart; }
  bool Stopping() const { return outcome_ != Result::Complete; }

  Settings settings_;
  Environment& environment_;
  Progress progress_;
  Result outcome_ = Result::Complete;  // until something fails
  bool cancelRequested_ = false;

  Phase phase_ = Phase::StartUp;
  Wait wait_ = Wait::Nothing;
  Expected expected_ = Expected::Version;
  int64_t now_ = 0;
  int64_t deadline_ = 0;
  bool silenceForgiven_ = false;
  bool promptAnswered_ = false;
  char startByte_ = 0;
  char handshake_;
  char reply_ = 0;
  int replyBytes_ = 0;
  bool refuseFirstPacket_ = false;
  bool retransmitRequested_ = false;

  std::string burst_;
  size_t burstSent_ = 0;
  Wait afterBurst_ = Wait::Reply;

  PacketAssembler assembler_;
  std::string versionBody_;
  std::string hostOptions_;
  uint16_t lastReceived_ = 0;
  Packet sent_;
  uint16_t nextSequence_ = 1;
  int subBlockCount_ = 0;

  PayloadEncoder encoder_;
  PayloadDecoder decoder_;
  std::string unsent_;
  bool fileExhausted_ = false;
};

}  // namespace terminal::peer
