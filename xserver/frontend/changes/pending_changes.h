// The changes of settings that take effect only at the next reset of the server or the next start of the program,
// gathered while the settings dialog is open so that the user is told of them once, when it closes.
#pragma once

#include <string>
#include <vector>

#include "xserver/core/report/message.h"

namespace xserver {

class PendingChanges {
 public:
  static constexpr size_t kMostOfEachKind = 32;

  // Starts gathering, unless that runs already.
  void Begin();
  // Each message names one change; it is listed once. Nothing is noted while not gathering.
  void NoteResetNeeded(Message change);
  void NoteRestartNeeded(Message change);
  // Stops gathering and raises the pending marks. Gives the notice, empty when nothing needs telling; the reset
  // paragraph only while clients are connected, since nobody loses anything otherwise.
  std::string End(bool clientsConnected);
  // The dialog ended without acting on what it changed.
  void Forget();

  bool Gathering() const { return active_; }
  // Whether this gathering has noted anything yet.
  bool AnyNoted() const { return !resets_.empty() || !restarts_.empty(); }
  bool ResetPending() const { return resetPending_; }
  bool RestartPending() const { return restartPending_; }

 private:
  static void Note(std::vector<Message>& list, Message change, bool active);

  bool active_ = false;
  std::vector<Message> resets_;
  std::vector<Message> restarts_;
  bool resetPending_ = false;
  bool restartPending_ = false;
};

}  // namespace xserver
