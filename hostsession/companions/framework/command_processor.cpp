#include "hostsession/companions/framework/command_processor.h"

#include <algorithm>
#include <utility>

#include "hostsession/companions/framework/core_commands.h"

namespace q7 {

CommandProcessor::CommandProcessor(Instance instance, ErrorSink errors, ClosingTest closing, QuitSink quit)
    : instance_(instance), errors_(std::move(errors)), closing_(std::move(closing)), quit_(std::move(quit)) {}

CommandProcessor::Entry* CommandProcessor::Find(UINT command) {
  const auto found = std::ranges::lower_bound(table_, command, {}, &Entry::id);
  return found != table_.end() && found->id == command ? &*found : nullptr;
}

const CommandProcessor::Entry* CommandProcessor::Find(UINT command) const {
  return const_cast<CommandProcessor*>(this)->Find(command);
}

CommandHandler CommandProcessor::Register(UINT command, CommandHandler handler) {
  if (Entry* entry = Find(command)) return std::exchange(entry->handler, handler);
  const auto place = std::ranges::lower_bound(table_, command, {}, &Entry::id);
  table_.insert(place, Entry{command, handler, true});
  return nullptr;
}

// A command that a component registers later keeps the state that the session gave it before.
bool CommandProcessor::Enable(UINT command, bool enable) {
  if (Entry* entry = Find(command)) {
    entry->enabled = enable;
    return true;
  }
  const auto place = std::ranges::lower_bound(table_, command, {}, &Entry::id);
  table_.insert(place, Entry{command, nullptr, enable});
  return true;
}

bool CommandProcessor::IsKnown(UINT command) const {
  const Entry* entry = Find(command);
  return entry && entry->handler;
}

bool CommandProcessor::IsEnabled(UINT command) const {
  const Entry* entry = Find(command);
  return entry && entry->handler && entry->enabled;
}

std::vector<UINT> CommandProcessor::Ids() const {
  std::vector<UINT> ids;
  for (const Entry& entry : table_) {
    if (entry.handler) ids.push_back(entry.id);
  }
  return ids;
}

INT_PTR CommandProcessor::RunNow(UINT command, Words& words) {
  const Entry* entry = Find(command);
  // A command that the session turned off says so, whether or not its component has come.
  if (entry && !entry->enabled) {
    errors_(CoreError::CommandDisabled);
    return 0;
  }
  if (!entry || !entry->handler) {
    errors_(CoreError::UnknownCommand);
    return 0;
  }
  const CommandHandler handler = entry->handler;  // the table may change while it runs
  ++depth_;
  const INT_PTR result = handler(instance_, command, words.data());
  --depth_;
  return result;
}

INT_PTR CommandProcessor::Run(UINT command, UINT flags, CommandMode mode, const INT_PTR* words) {
  Words copy{};
  if (words) std::copy_n(words, kCommandWords, copy.begin());
  errors_(CoreError::None);
  if (mode == CommandMode::Queued || (mode == CommandMode::NowOrQueued && IsRunning())) {
    if (!IsKnown(command)) {
      errors_(CoreError::UnknownCommand);
      return 0;
    }
    queue_.push_back(MakePending(command, flags, copy, nullptr));
    return 1;
  }
  const INT_PTR result = RunNow(command, copy);
  if (words) std::copy(copy.begin(), copy.end(), const_cast<INT_PTR*>(words));
  return result;
}

CommandProcessor::Pending CommandProcessor::MakePending(UINT command, UINT flags, const Words& words,
                                                        CommandCompletion* completion) {
  Pending pending{command, flags, words, completion, {}};
  const auto params = CommandParams(command);
  for (size_t i = 0; i < params.size() && i < pending.words.size(); ++i) {
    const bool isText = params[i] == ParamType::Text || params[i] == ParamType::OptionalText;
    if (!isText || !pending.words[i]) continue;
    auto& text =
        pending.texts.emplace_back(std::make_unique<std::string>(reinterpret_cast<const char*>(pending.words[i])));
    pending.words[i] = INT_PTR(text->c_str());
  }
  return pending;
}

void CommandProcessor::Queue(UINT command, UINT flags, const Words& words, CommandCompletion* completion) {
  queue_.push_back(MakePending(command, flags, words, completion));
}

void CommandProcessor::RunQueued() {
  // Only what was queued before this pass runs, so that a command that queues itself cannot hold the loop.
  for (size_t count = queue_.size(); count > 0 && !queue_.empty(); --count) {
    Pending pending = std::move(queue_.front());
    queue_.pop_front();
    const INT_PTR result = RunNow(pending.id, pending.words);
    if (CommandCompletion* completion = pending.completion) {
      completion->result = result;
      completion->done = TRUE;
      if (completion->routine) completion->routine(completion);
    }
  }
}

void CommandProcessor::Pump(PumpMode mode) {
  RunQueued();
  if (mode == PumpMode::QueueOnly) return;
  MSG message;
  if (mode == PumpMode::Waiting) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(int(message.wParam));
        quit_();
        break;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  } else if (!closing_()) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (got == 0) {
      PostQuitMessage(int(message.wParam));  // for the loop that the caller runs after the session
      quit_();
    }
  }
  RunQueued();
}

}  // namespace q7
