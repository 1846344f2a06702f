/*
 * Keeps the process's sessions in one map by instance id and turns handles back into the session
 * that holds them. The handles to applications, processors and file services are addresses of
 * members inside a Session, so a lookup compares the given address with those of the open sessions
 * and never reads through it. OpenSession creates the entry and CloseSession destroys it, after
 * which its handles are found no more. A changed setting travels from the store through
 * NotifySettingChanged to the registered callbacks.
 */
#include "hostsession/companions/framework/core_session.h"

#include <vector>

#include "hostsession/companions/framework/context_help.h"

namespace q7 {

namespace {

std::map<Instance, std::unique_ptr<Session>>& Sessions() {
  static std::map<Instance, std::unique_ptr<Session>> sessions;
  return sessions;
}

template <class Test>
Session* FindWhere(Test test) {
  for (auto& [id, session] : Sessions()) {
    if (test(*session)) return session.get();
  }
  return nullptr;
}

}  // namespace

// The three functions keep a reference to the application, so it must outlive the processor;
// Session declares it first for that reason of order.
Processor::Processor(Application& application)
    : commands(
          application.instance, [&application](CoreError error) { application.commandError = UINT(error); },
          [&application] { return application.store.Number(UINT(Setting::Closing)).value_or(0) != 0; },
          [&application] { application.store.SetNumber(UINT(Setting::Closing), 1); }) {}

// The store's notifier holds this session's address, which stays put because sessions cannot be
// copied and live behind a unique_ptr.
Session::Session(Instance id) : instance(id), application(id), processor(application) {
  application.store.SetNotify([this](uint32_t setting) { NotifySettingChanged(application, setting); });
}

void NotifySettingChanged(Application& application, uint32_t setting) {
  if (setting == UINT(Setting::HelpPending)) {
    if (Session* session = FindSession(&application)) ContextHelpChanged(*session);
  }
  // A callback may register or remove callbacks, so it runs from a copy.
  std::vector<SettingCallback> due;
  const auto [first, last] = application.callbacks.equal_range(setting);
  for (auto it = first; it != last; ++it) due.push_back(it->second);
  // The list is fixed before the first call: a callback added during the round waits for the next
  // change.
  for (SettingCallback callback : due) callback(&application, setting);
}

Session* FindSession(Instance instance) {
  const auto found = Sessions().find(instance);
  return found == Sessions().end() ? nullptr : found->second.get();
}

Session* FindSession(const Session* session) {
  return session ? FindWhere([session](const Session& s) { return &s == session && s.created; }) : nullptr;
}

Session* FindSession(const Application* application) {
  return application ? FindWhere([application](const Session& s) { return &s.application == application; }) : nullptr;
}

Session* FindSession(const Processor* processor) {
  return processor ? FindWhere([processor](const Session& s) { return &s.processor == processor; }) : nullptr;
}

Session* FindSession(const FileServices* files) {
  return files ? FindWhere([files](const Session& s) { return &s.files == files; }) : nullptr;
}

Session& OpenSession(Instance instance) {
  auto& slot = Sessions()[instance];
  if (!slot) slot = std::make_unique<Session>(instance);
  return *slot;
}

void CloseSession(Instance instance) { Sessions().erase(instance); }

// The sessions of a process belong to one product, so the first one that is open tells its kind.
UINT ProductKindOfProcess() {
  // The map is ordered by instance id, so the first is the lowest id, not the oldest session. With
  // none open the kind is 1.
  const auto& sessions = Sessions();
  return sessions.empty() ? 1 : sessions.begin()->second->productKind;
}

}  // namespace q7
