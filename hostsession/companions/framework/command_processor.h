// A session's commands: a table sorted by command id, each with its handler and an enabled flag, and the queue of
// commands that wait for the message loop. ProcessCommands is the session's message pump.
#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostsession/companions/framework/q7rom.h"

namespace q7 {

class CommandProcessor {
 public:
  using Words = std::array<INT_PTR, kCommandWords>;
  // Reports a failure of a command as a core error.
  using ErrorSink = std::function<void(CoreError)>;
  // True once the session is to end; the pump stops waiting for messages then.
  using ClosingTest = std::function<bool()>;
  // Told when the pump meets the quit message, which ends the session too.
  using QuitSink = std::function<void()>;

  CommandProcessor(Instance instance, ErrorSink errors, ClosingTest closing, QuitSink quit);

  // A second registration of an id replaces the handler and keeps the enabled flag; a null handler leaves the id
  // without one. The handler that the id had, or null.
  CommandHandler Register(UINT command, CommandHandler handler);
  // Also for an id that has no handler yet.
  bool Enable(UINT command, bool enable);
  bool IsKnown(UINT command) const;
  bool IsEnabled(UINT command) const;
  std::vector<UINT> Ids() const;

  // The handler's result, or 0 when the command is unknown or disabled (the error tells which) or was queued.
  INT_PTR Run(UINT command, UINT flags, CommandMode mode, const INT_PTR* words);
  // Queues a command whose completion record hears its result when it has run.
  void Queue(UINT command, UINT flags, const Words& words, CommandCompletion* completion);
  void Pump(PumpMode mode);
  bool HasPending() const { return !queue_.empty(); }
  void Flush() { queue_.clear(); }
  bool IsRunning() const { return depth_ > 0; }

 private:
  struct Entry {
    UINT id;
    CommandHandler handler;
    bool enabled;
  };
  struct Pending {
    UINT id;
    UINT flags;
    Words words;
    CommandCompletion* completion;
    // The texts of the words, copied when the command was queued: the caller's may be gone when it runs.
    std::vector<std::unique_ptr<std::string>> texts;
  };
  static Pending MakePending(UINT command, UINT flags, const Words& words, CommandCompletion* completion);

  Entry* Find(UINT command);
  const Entry* Find(UINT command) const;
  INT_PTR RunNow(UINT command, Words& words);
  void RunQueued();

  Instance instance_;
  ErrorSink errors_;
  ClosingTest closing_;
  QuitSink quit_;
  std::vector<Entry> table_;  // sorted by id
  std::deque<Pending> queue_;
  int depth_ = 0;
};

}  // namespace q7
