// Document mode: what the session saves when a container takes it over, and what it puts back when the container
// lets it go, with the user's choice whether the session goes on as a window of its own.
#include <algorithm>
#include <cwchar>
#include <string>

#include "base/win/unicode.h"
#include "hostsession/shell/document/automation_document.h"
#include "hostsession/shell/ole/ole_state.h"

namespace hostsession::document {
namespace {

using shell::CommandMode;
using shell::CommandOrigin;
using shell::Setting;

// Commands whose objects put the session back: the placement of three windows. A numeric setting goes back
// through the application record's command that sets numbers.
constexpr int kPlaceToolWindowA = 115;
constexpr int kPlaceToolWindowB = 116;
constexpr int kPlaceMainWindow = 119;
constexpr int kOpenCommand = 61;
// Settings that document mode sets, and the values it gives them.
constexpr std::pair<int, int> kDocumentSettings[] = {{29, 2}, {100, 1}, {160, 0}};
// Settings that mark the session as in use.
constexpr int kConnected = 275;
constexpr int kTransferring = 325;
constexpr int kBusy = 36;
// Settings that re-anchor the tool windows.
constexpr int kAnchorToolA = 34;
constexpr int kAnchorToolB = 32;
// The close policy.
enum class ClosePolicy { Ask = 1, KeepSession = 2, EndSession = 3 };
// The style bits that a child window cannot have.
constexpr LONG_PTR kDocumentStyleMask = 0x3F30FFFF;
constexpr int kStatusTextCharacters = 511;

// CommandObjectWord and SetCommandObjectWord take byte offsets, not indexes. Word 3 lies at byte
// 24 in a 64-bit build and at byte 12 in a 32-bit one.
constexpr int WordOffset(int index) { return index * static_cast<int>(sizeof(intptr_t)); }

}  // namespace

// The state is kept in a core setting and read from there each time, so the document holds no copy
// that could differ from it.
DocumentState AutomationDocument::State() {
  return static_cast<DocumentState>(core_.GetNumber(static_cast<int>(Setting::DocumentState)));
}

void AutomationDocument::SetDocumentState(DocumentState state) {
  core_.SetNumber(static_cast<int>(Setting::DocumentState), static_cast<int>(state));
  // Takes back the hold that Load released. Clearing loaded_ makes this happen once at most for
  // each Load. The comparison relies on the order of the values in DocumentState.
  if (loaded_ && state >= DocumentState::Shown) {
    core_.SetProcessorHold(true);
    loaded_ = false;
  }
  // The new state is already stored at this point. RequestClose reads it through State(), and with
  // the former state it would only mark the close as pending again.
  if (state == DocumentState::Closed && closePending_) RequestClose();
  // Read when the document becomes active with a browser, then kept as soon as it is not empty.
  // OnBeforeNavigate compares later addresses with it.
  if (state == DocumentState::Active && location_[0] == '\0' && browser_) {
    BSTR location = nullptr;
    if (SUCCEEDED(browser_->get_LocationURL(&location)) && location) {
      WideCharToMultiByte(CP_ACP, 0, location, -1, location_, kLocationSize - 1, nullptr, nullptr);
      location_[kLocationSize - 1] = '\0';
    }
    SysFreeString(location);
  }
}

// Closes the main window at once if the document is closed already; otherwise the wish is
// remembered and SetDocumentState carries it out on reaching Closed. closePosted_ keeps WM_CLOSE
// from being posted twice, so callers may ask repeatedly.
void AutomationDocument::RequestClose() {
  if (closePosted_) return;
  if (State() == DocumentState::Closed) {
    closePosted_ = true;
    closePending_ = false;
    PostMessageA(identity_.mainWindow, WM_CLOSE, 0, 0);
  } else {
    closePending_ = true;
  }
}

void AutomationDocument::FreeSavedCommands() {
  if (savedSettingCommands_) core_.FreeCommandObjects(std::exchange(savedSettingCommands_, nullptr));
  if (savedWindowCommands_) core_.FreeCommandObjects(std::exchange(savedWindowCommands_, nullptr));
}

// Records the settings and the main window's placement as command objects, so that EndDocumentMode
// can restore them by queueing those objects. Everything is saved before it is changed.
void AutomationDocument::BeginDocumentMode() {
  SetDocumentState(DocumentState::Hidden);
  // Chains left from an earlier round would otherwise be extended with outdated settings or lost
  // when the pointer is overwritten.
  FreeSavedCommands();
  for (const auto& [setting, value] : kDocumentSettings) {
    intptr_t words[automation::kArgumentWords] = {setting, core_.GetNumber(setting)};
    auto object = core_.CreateCommandObject(core_.Commands().setNumber, CommandMode::Queued, words);
    savedSettingCommands_ = savedSettingCommands_ ? core_.AppendCommandObject(savedSettingCommands_, object) : object;
  }
  LONG rectangle[4] = {};
  core_.GetBinary(static_cast<int>(Setting::WindowRectangle),
                  {reinterpret_cast<uint8_t*>(rectangle), sizeof rectangle});
  // The setting holds left, top, right and bottom, while the placement command takes position and
  // size: 10, 20, 810, 620 becomes 10, 20, 800, 600.
  intptr_t place[automation::kArgumentWords] = {rectangle[0], rectangle[1], rectangle[2] - rectangle[0],
                                                rectangle[3] - rectangle[1]};
  savedWindowCommands_ = core_.CreateCommandObject(kPlaceMainWindow, CommandMode::Queued, place);
  for (const int command : {kPlaceToolWindowB, kPlaceToolWindowA}) {
    intptr_t none[automation::kArgumentWords] = {};
    savedWindowCommands_ = core_.AppendCommandObject(savedWindowCommands_,
                                                     core_.CreateCommandObject(command, CommandMode::Deferred, none));
  }
  // Only now do the settings change, since the loop above had to read the former values. For
  // setting 29 the chain holds the value found there, and 2 is set here.
  for (const auto& [setting, value] : kDocumentSettings) core_.SetNumber(setting, value);

  savedStyle_ = GetWindowLongPtrA(identity_.mainWindow, GWL_STYLE);
  // The mask removes the popup, caption, system menu, sizing border, minimize and maximize bits. A
  // visible overlapped window with 0x14CF0000 becomes 0x14000000 and, with WS_CHILD, 0x54000000.
  SetWindowLongPtrA(identity_.mainWindow, GWL_STYLE, (savedStyle_ & kDocumentStyleMask) | WS_CHILD);
  // The core now holds a plain pointer to this document, so LeaveDocumentMode must run before the
  // document is destroyed.
  core_.SetDocumentHooks({&AutomationDocument::OnStatusText, &AutomationDocument::OnSavedCommand, this});
  previousOpenHandler_ = core_.SetCommandHandler(kOpenCommand, {&AutomationDocument::OnOpenCommand, this});
  documentMode_ = true;
}

// Called by EndDocumentMode and again by the destructor. The flag makes the second call harmless,
// and without it a document that was never in document mode would install an open handler that it
// had not saved.
void AutomationDocument::LeaveDocumentMode() {
  if (!documentMode_) return;
  core_.SetDocumentHooks({});
  core_.SetCommandHandler(kOpenCommand, previousOpenHandler_);
  documentMode_ = false;
}

// Returns true when the session is to end and false when it goes on as a window of its own. Only
// in the second case are the saved commands used; otherwise they stay until FreeSavedCommands.
bool AutomationDocument::EndDocumentMode() {
  ConnectBrowserEvents(false);
  if (savedStyle_) SetWindowLongPtrA(identity_.mainWindow, GWL_STYLE, savedStyle_);
  const bool inUse = core_.GetNumber(kConnected) || core_.GetNumber(kTransferring) || core_.ProcessorActive() ||
                     core_.GetNumber(kBusy);
  int policy = core_.GetNumber(static_cast<int>(Setting::ClosePolicy));
  // Still set when no state from Shown upward was reached since the last Load. Such a session was
  // never shown to the user, so it ends without a question.
  if (loaded_) {
    core_.SetProcessorHold(true);
    loaded_ = false;
    policy = static_cast<int>(ClosePolicy::EndSession);
  }
  bool keep = false;
  // Policy 2 keeps the session and 3 ends it, both without asking, while 1 asks. With another
  // value, such as 0, the user is asked only if the session is in use; an idle one ends.
  if (policy == static_cast<int>(ClosePolicy::KeepSession)) {
    keep = true;
  } else if (policy == static_cast<int>(ClosePolicy::Ask) ||
             (policy != static_cast<int>(ClosePolicy::EndSession) && inUse)) {
    // A hidden window cannot serve as the prompt's owner, so the prompt then gets none.
    if (topWindow_ && !IsWindowVisible(topWindow_)) topWindow_ = nullptr;
    keep = core_.BrowserClosePrompt(topWindow_);
  }
  // The hooks and the open handler go before the saved commands are queued, so that the replay
  // does not pass through AdjustSavedCommand.
  LeaveDocumentMode();
  if (!keep) {
    core_.SetNumber(static_cast<int>(Setting::WindowVisible), 0);
    return true;
  }
  core_.SetNumber(static_cast<int>(Setting::ShowingInPlace), 1);
  core_.SetNumber(static_cast<int>(Setting::WindowVisible), 1);
  SetDocumentState(DocumentState::Standalone);
  // The members are cleared as the chains are handed over, so FreeSavedCommands cannot free
  // objects that the queue now has. ShowingInPlace stays 1 until both chains are queued.
  if (savedSettingCommands_) {
    core_.QueueCommandObjects(CommandOrigin::Outside, std::exchange(savedSettingCommands_, nullptr));
  }
  if (savedWindowCommands_) {
    core_.QueueCommandObjects(CommandOrigin::Outside, std::exchange(savedWindowCommands_, nullptr));
  }
  core_.SetNumber(static_cast<int>(Setting::ShowingInPlace), 0);
  return false;
}

void AutomationDocument::OnStatusText(void* context, int kind, const char* text) {
  auto* document = static_cast<AutomationDocument*>(context);
  if (kind != 0 || !document->frame_) return;
  // Converted whole and then cut: a conversion into a short buffer leaves it undefined.
  std::wstring wide = text ? win::ToWide(text) : std::wstring{};
  if (wide.size() > kStatusTextCharacters) wide.resize(kStatusTextCharacters);
  document->frame_->SetStatusText(wide.c_str());
}

shell::Core::CommandObject AutomationDocument::OnSavedCommand(void* context, shell::Core::CommandObject command) {
  return static_cast<AutomationDocument*>(context)->AdjustSavedCommand(command);
}

// Stands in for the session's own open command during document mode: the container is asked to
// open instead. A container without a command target leaves the command without effect.
intptr_t AutomationDocument::OnOpenCommand(void* context, int command, intptr_t) {
  auto* document = static_cast<AutomationDocument*>(context);
  if (command == kOpenCommand && document->containerCommands_) {
    document->containerCommands_->Exec(nullptr, OLECMDID_OPEN, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
  }
  return 0;
}

// Finds the saved counterpart of a command object and returns it, or null if there is none. For an
// anchored tool window it first rewrites the counterpart's rectangle, so that the window later
// stands to the session's own window as it now stands to the container's.
shell::Core::CommandObject AutomationDocument::AdjustSavedCommand(shell::Core::CommandObject command) {
  const int id = core_.CommandObjectId(command);
  const int setNumber = core_.Commands().setNumber;
  shell::Core::CommandObject match = nullptr;
  shell::Core::CommandObject mainPlacement = nullptr;
  // Commands that set numbers all share one identifier, so they are told apart by their first
  // word, the setting. Other commands are matched by identifier in the loop below.
  if (id == setNumber) {
    const intptr_t setting = core_.CommandObjectWord(command, 0);
    for (auto saved = savedSettingCommands_; saved; saved = core_.NextCommandObject(saved)) {
      if (core_.CommandObjectWord(saved, 0) == setting) match = saved;
    }
  }
  for (auto saved = savedWindowCommands_; saved; saved = core_.NextCommandObject(saved)) {
    const int savedId = core_.CommandObjectId(saved);
    if (id != setNumber && savedId == id && !match) match = saved;
    if (savedId == kPlaceMainWindow) mainPlacement = saved;
  }
  const bool anchored = (id == kPlaceToolWindowA && core_.GetNumber(kAnchorToolA)) ||
                        (id == kPlaceToolWindowB && core_.GetNumber(kAnchorToolB));
  // Without the container's window there is nothing to keep the distance to.
  if (anchored && match && mainPlacement && topWindow_) {
    auto rectangleOf = [&](shell::Core::CommandObject object) {
      const auto x = static_cast<LONG>(core_.CommandObjectWord(object, WordOffset(0)));
      const auto y = static_cast<LONG>(core_.CommandObjectWord(object, WordOffset(1)));
      return RECT{x, y, x + static_cast<LONG>(core_.CommandObjectWord(object, WordOffset(2))),
                  y + static_cast<LONG>(core_.CommandObjectWord(object, WordOffset(3)))};
    };
    RECT reference{};
    GetWindowRect(topWindow_, &reference);
    const RECT anchor = rectangleOf(mainPlacement);
    const RECT current = rectangleOf(command);
    RECT result = current;
    // The window keeps its distance from the corner of the reference nearest to it.
    const LONG centreX = (current.left + current.right) / 2;
    const LONG centreY = (current.top + current.bottom) / 2;
    const bool leftHalf = centreX < (reference.left + reference.right) / 2;
    const bool upperHalf = centreY < (reference.top + reference.bottom) / 2;
    // With a reference of 0, 0, 1000, 800 and a tool window at 900, 50, 980, 150, the nearest
    // corner is the upper right. If the main window was saved as 200, 100, 800, 500, the offset is
    // -200 and 100. The result, 700, 150, 780, 250, is again 20 from the right edge and 50 from
    // the top.
    OffsetRect(&result, leftHalf ? anchor.left - reference.left : anchor.right - reference.right,
               upperHalf ? anchor.top - reference.top : anchor.bottom - reference.bottom);
    core_.SetCommandObjectWord(match, WordOffset(0), result.left);
    core_.SetCommandObjectWord(match, WordOffset(1), result.top);
    core_.SetCommandObjectWord(match, WordOffset(2), result.right - result.left);
    core_.SetCommandObjectWord(match, WordOffset(3), result.bottom - result.top);
  }
  return match;
}

}  // namespace hostsession::document
