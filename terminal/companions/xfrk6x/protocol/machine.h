// What the transfer protocols have in common. Each side of each protocol is a Machine that does no
// I/O and reads no clock: its driver feeds it received bytes, sends what collects in Outgoing(),
// and tells it when the line has been silent for Patience().
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/companions/xfrk6x/protocol/transfer_codes.h"

namespace terminal::xfer {

struct FileInfo {
  std::string name;  // as the other side knows it; from a host it is not to be trusted
  std::optional<std::uint64_t> size;
  std::optional<std::int64_t> modified;  // seconds since 1970
  std::optional<bool> text;
  std::optional<Disposition> disposition;  // the sender's wish
};

// The files to send, one after the other.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool HasNext() const = 0;
  virtual Status OpenNext(FileInfo& info) = 0;
  // Fills the buffer unless the file ends; nothing on a read error.
  virtual std::optional<std::size_t> Read(std::span<char> buffer) = 0;
  virtual bool Seek(std::uint64_t offset) = 0;
  virtual void Close(bool accepted) = 0;
};

// Where received files go. A file that is begun and not committed is given up.
class Sink {
 public:
  struct Answer {
    Status status = Status::Ok;
    bool skip = false;
    bool text = false;
    std::uint64_t offset = 0;  // where the sender is to resume
  };

  virtual ~Sink() = default;
  virtual Answer Begin(const FileInfo& info) = 0;
  virtual bool Write(std::string_view bytes) = 0;
  virtual bool Commit() = 0;
};

struct Limits {
  std::chrono::seconds startTimeout{25};
  std::chrono::seconds timeout{15};
  int retries = 10;
  // The host program's command has only just been typed: what we sent now would reach the shell.
  bool hostStarting = false;
};

class Machine {
 public:
  using Duration = std::chrono::milliseconds;

  explicit Machine(const Limits& limits) : limits_{limits} {}
  virtual ~Machine() = default;

  virtual void Start() = 0;
  // Takes bytes off the front of `input`; what follows the end of the transfer stays there.
  virtual void Receive(std::string_view& input) = 0;
  virtual void Expire() = 0;
  virtual Duration Patience() const { return limits_.timeout; }

  virtual void LineLost() { Finish(Status::LinkFailed); }

  // A streaming sender has more to send without hearing from the other side.
  virtual bool Streaming() const { return false; }
  virtual void Stream() {}

  // Tells the other side and ends.
  void Fail(Status why) {
    if (result_) return;
    SendAbort();
    Finish(why);
  }

  std::string& Outgoing() { return outgoing_; }
  const std::optional<Status>& Result() const { return result_; }
  int Errors() const { return errors_; }
  // What the host said about a failure.
  const std::string& HostMessage() const { return hostMessage_; }

 protected:
  virtual void SendAbort() = 0;

  void Finish(Status status) {
    if (!result_) result_ = status;
  }

  // Counts an error; one too many in a row fails the transfer with `why` and gives false.
  bool Retry(Status why) {
    ++errors_;
    if (++errorsInARow_ > limits_.retries) Fail(why);
    return !result_;
  }

  // Counts a silence before the first answer; gives false when the start time-out is used up.
  bool KeepWaitingForStart() {
    waitedForStart_ += Patience();
    if (waitedForStart_ >= limits_.startTimeout) Fail(Status::NoResponse);
    return !result_;
  }

  void NoteProgress() { errorsInARow_ = 0; }

  const Limits limits_;
  std::string outgoing_;
  std::string hostMessage_;

 private:
  std::optional<Status> result_;
  int errors_ = 0;
  int errorsInARow_ = 0;
  Duration waitedForStart_{0};
};

}  // namespace terminal::xfer
