// The state that the transfers of one protocol share with their caller: settings, progress and the request to stop.
#pragma once

#include <string>
#include <vector>

#include "terminal/companions/xfrk6x/api/exports.h"
#include "terminal/companions/xfrk6x/protocol/machine.h"

namespace terminal::xfer {

// What a failed operation answers: its status and what the host or the system said about it.
struct StatusObject {
  Status status = Status::Ok;
  char detail[256] = "";
};

struct FilePair {
  std::string local;
  std::string remote;
};

class Session {
 public:
  Session(TransferServiceBlock& given, TransferProtocol chosen);
  virtual ~Session() = default;

  // Clears what the last transfer left; refuses a direction that the settings forbid.
  Status Begin(Direction direction);
  void BeginFile(const std::string& name, uint64_t size);
  // Cheap enough to call for every packet. False once the transfer is to stop.
  bool Breathe();
  Status Fail(Status status, std::string_view detail);
  // What an export answers: null for Ok, else this session's status object.
  StatusObject* Outcome(Status status);
  // Lends the line and the status procedure of the call that is about to run.
  void Lend(Port port, StatusProcedure* procedure, UINT_PTR context);
  // Tells the status procedure how it goes; the caller keeps its windows alive there.
  void Notify();

  Limits TimeLimits() const;
  TransferMethod Method() const { return block.As<TransferMethod>(SettingsOf(protocol).method); }

  std::string_view Pending() const;
  void Send(std::string_view bytes) const { block.line->Write(bytes.data(), bytes.size()); }
  // Types a command for the host's shell; false when there is none to type.
  bool TypeCommand(const std::string& command, const std::string& argument = {}) const;
  // Drives the machine to its end.
  Status Run(Machine& machine);
  // Keeps what the host still sends after a failure off the screen.
  void Drain();

  TransferServiceBlock& block;
  const TransferProtocol protocol;
  std::vector<FilePair> queue;  // for the next send
  StatusReport progress;
  int abortRequests = 0;
  StatusProcedure* statusProcedure = nullptr;
  UINT_PTR statusContext = 0;
  StatusObject outcome;

 private:
  struct Activities {
    std::string sending;
    std::string receiving;
  };
  Activities activities_;
  std::string fileName_;
  ULONGLONG lastReport_ = 0;
};

}  // namespace terminal::xfer
