#include "xserver/frontend/changes/pending_changes.h"

#include <algorithm>

#include "xserver/core/report/report.h"

namespace xserver {
namespace {

constexpr size_t kLongestChangeText = 260;

std::string ChangeLines(const std::vector<Message>& changes) {
  std::string lines;
  for (const Message change : changes) lines += "\n\t" + FormatMessageString(change).substr(0, kLongestChangeText);
  return lines;
}

}  // namespace

void PendingChanges::Begin() {
  if (active_) return;
  resets_.clear();
  restarts_.clear();
  active_ = true;
}

void PendingChanges::Note(std::vector<Message>& list, Message change, bool active) {
  if (!active || list.size() >= kMostOfEachKind || std::ranges::find(list, change) != list.end()) return;
  list.push_back(change);
}

void PendingChanges::NoteResetNeeded(Message change) { Note(resets_, change, active_); }

void PendingChanges::NoteRestartNeeded(Message change) { Note(restarts_, change, active_); }

std::string PendingChanges::End(bool clientsConnected) {
  if (!active_) return "";
  active_ = false;
  resetPending_ |= !resets_.empty();
  restartPending_ |= !restarts_.empty();
  std::string notice;
  if (!resets_.empty() && clientsConnected)
    notice = FormatMessageString(Message::ChangesNeedReset) + "\n" + ChangeLines(resets_);
  if (!restarts_.empty()) {
    if (!resets_.empty()) notice += "\n\n";
    notice += FormatMessageString(Message::ChangesNeedRestart) + "\n" + ChangeLines(restarts_);
  }
  return notice;
}

void PendingChanges::Forget() {
  resetPending_ = false;
  restartPending_ = false;
}

}  // namespace xserver
