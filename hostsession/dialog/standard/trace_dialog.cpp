// The internal trace dialog: the commands that the session ran, as a tree whose nodes are recorded or not, handed
// back to the command processor or written to a trace file.
#include <windows.h>

#include <cderr.h>
#include <commdlg.h>

#include <string>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/dialog/framework/dialog_object.h"
#include "hostsession/dialog/q7dialog.h"
#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

// Shows the session's trace as a tree and, when the dialog ends, queues the rows marked for
// recording and drops the rest, optionally starting a trace to a file. Filling runs from
// OnInitDialog through the session's enumerator to iterateTraceProcCallback, which adds one row
// per node. Each row owns a NodeData that the closing pass over the tree frees, so that pass may
// run only once. The exported callbacks get no dialog pointer and find the open dialog through
// CurrentTrace.
enum Control : int {
  kTree = Q7_ID_LIST_FIRST,
  kFileName = Q7_ID_EDIT_FIRST,
  kRecord = Q7_ID_CHECK_FIRST,
  kOtherRecord = 605,  // the record box of a template that gives it the list-notice id
  kBrowse = 301,
  kTraceToFile = 302,
};
constexpr DWORD kTreeStyle = 0x338000;
// The order matters: iterateTraceProcCallback refers to these by position, 0 and 1 for a recorded
// row, 2 and 3 for one that is not.
constexpr const char* kImages[] = {"IRECORD", "IRECORDM", "INORECORD", "INORECORDM"};
constexpr UINT kBrowseTitle = 185;
constexpr UINT kBrowseFilter = 186;
constexpr DWORD kTraceHelp = 265;
constexpr DWORD kTraceTable[] = {kTree,        1240, kFileName, 1241, kRecord,      1242, kBrowse, 1243,
                                 kTraceToFile, 1244, Q7_ID_OK,  1245, Q7_ID_CANCEL, 1246, 0,       0};
constexpr int kAppend = -1;

// What a row carries as its item data. The text is a copy, so it does not depend on the enumerated
// node.
struct NodeData {
  UINT command;
  std::string text;
};

class TraceDialog;

// The dialog that the exported callbacks work for. They refuse any session but this one, and do
// nothing while dialog is null.
struct Current {
  TraceDialog* dialog = nullptr;
  SessionId session = 0;
};

Current& CurrentTrace() {
  static Current current;
  return current;
}

class TraceDialog : public DialogObject {
 public:
  using DialogObject::DialogObject;
  HWND Tree() const { return GetDlgItem(window_, kTree); }

 protected:
  void OnInitDialog(HWND window) override {
    DialogObject::OnInitDialog(window);
    // The new style bits are added to those the template gave, and before the first row goes in.
    vcSetStyle(Tree(), vcGetStyle(Tree()) | kTreeStyle);
    for (const char* image : kImages) treeAddImage(Tree(), -1, image);
    // A session without the enumerator leaves the tree empty, and the dialog still opens.
    if (const q7::SessionServices* services = q7::GetSessionServices(session_); services && services->enumerateTrace) {
      services->enumerateTrace(session_, Iterate);
    }
    if (const HWND first = GetNextDlgTabItem(window, nullptr, FALSE)) SetFocus(first);
  }

  INT_PTR OnSlot(int slot, INT_PTR a, INT_PTR b, INT_PTR c) override {
    if (slot == kOnButton + (kBrowse - Q7_ID_BUTTON_FIRST)) Browse();
    if (slot == kOnButton + (kTraceToFile - Q7_ID_BUTTON_FIRST)) TraceToFile();
    // Either record box, when it reports, sets the current node's recording to its own state.
    if (slot == kOnCheck) RecordAsBox(kRecord);
    if (slot == kOn605) RecordAsBox(kOtherRecord);
    if (slot == kOnListSelect) {
      BOOL parentIncluded = TRUE;
      const int row = treeGetCurSel(Tree());
      // The box follows the selected row; only the answer 1 counts as recorded.
      CheckDlgButton(window_, kRecord,
                     treeItemSelected(Tree(), row, &parentIncluded) == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    if (slot == kOnListDoubleClick) {
      const int row = treeGetCurSel(Tree());
      BOOL parentIncluded = TRUE;
      // Turns the row's recording over: a state of 1 switches it off, any other switches it on.
      if (row >= 0) treeEnableItem(Tree(), row, treeItemSelected(Tree(), row, &parentIncluded) != 1);
    }
    return DialogObject::OnSlot(slot, a, b, c);
  }

  void OnOK() override {
    // The pass frees the data of the rows it visits, so the dialog must end right after it; a
    // second pass would use freed pointers.
    treeIterate(Tree(), QueueEach);
    EndDialogWith(IDOK);
  }

  void OnCancel() override {
    // Cancelling queues nothing but still has to visit the tree, since the rows' data would leak
    // otherwise.
    treeIterate(Tree(), DeleteEach);
    EndDialogWith(IDCANCEL);
  }

  DWORD GetHelpContext() override { return kTraceHelp; }
  const DWORD* GetHelpTable() override { return kTraceTable; }

 private:
  static INT_PTR WINAPI Iterate(q7::Instance instance, q7::TraceNode* node) {
    return iterateTraceProcCallback(instance, node);
  }

  static BOOL WINAPI QueueEach(SessionId session, int, BOOL included, LPARAM data) {
    // A row left out still has its data freed. "|| TRUE" makes the answer TRUE even when the
    // callback refuses.
    if (!included) return deleteTraceNodesCallback(session, nullptr, 0, data) || TRUE;
    return queueCommandsCallback(session, nullptr, 0, data) || TRUE;
  }

  static BOOL WINAPI DeleteEach(SessionId session, int, BOOL, LPARAM data) {
    return deleteTraceNodesCallback(session, nullptr, 0, data) || TRUE;
  }

  void RecordAsBox(int box) const {
    const int row = treeGetCurSel(Tree());
    if (row >= 0) treeEnableItem(Tree(), row, IsDlgButtonChecked(window_, box) == BST_CHECKED);
  }

  std::string DefaultName() const {
    const std::string typed = GetItemText(kFileName);
    // With nothing typed the name is a pattern, which the file dialog takes as a filter and
    // TraceToFile recognises as incomplete.
    return typed.empty() ? "*.rit" : base::ToLower(typed);
  }

  void Browse() {
    char name[MAX_PATH] = "";
    base::CopyText(name, DefaultName());
    std::string filter = win::LoadText(resources_, kBrowseFilter);
    if (filter.empty()) filter = "Trace files (*.rit)|*.rit|";
    // The common dialog wants its filter as texts split by zeros with an empty one at the end:
    // "Trace files (*.rit)|*.rit|" becomes two texts, and the zero added next closes the list. The
    // replacement must come before any use of c_str().
    for (char& c : filter) c = c == '|' ? '\0' : c;
    filter += '\0';
    const std::string title = win::LoadText(resources_, kBrowseTitle);
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = window_;
    open.lpstrFilter = filter.c_str();
    open.lpstrFile = name;
    open.nMaxFile = sizeof name;
    open.lpstrTitle = title.empty() ? nullptr : title.c_str();
    open.lpstrDefExt = "rit";
    // OFN_NOCHANGEDIR keeps the process's current folder as it was, however far the user browses.
    open.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
    BOOL chosen = GetSaveFileNameA(&open);
    // A typed name that the dialog rejects would stop it from opening, so it is tried once more
    // with an empty name. A plain cancel reports no error and is not retried.
    if (!chosen && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
      name[0] = 0;
      chosen = GetSaveFileNameA(&open);
    }
    if (chosen) SetItemText(kFileName, name);
  }

  void TraceToFile() {
    if (GetItemText(kFileName).empty()) SetItemText(kFileName, DefaultName().c_str());
    // The default name is a pattern, which names no file to write: the user completes it in the file dialog.
    if (GetItemText(kFileName).find_first_of("*?") != std::string::npos) Browse();
    // Still a pattern, so the user cancelled the file dialog: nothing has been queued or freed
    // yet, and this dialog stays open. An empty field thus goes to "*.rit", then to the file
    // dialog, and then either to a real name or back here.
    if (GetItemText(kFileName).find_first_of("*?") != std::string::npos) return;
    const std::string name = base::ToLower(GetItemText(kFileName));
    if (name.empty()) return;
    // The chosen commands are queued before the trace command runs, and every way to give up lies
    // above this line because the rows' data is gone after it.
    treeIterate(Tree(), QueueEach);
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(session_);
    // The remaining words are zero. name must live until RunCommand returns, since the word is
    // only its address.
    INT_PTR words[q7::kCommandWords] = {INT_PTR(name.c_str())};
    if (names)
      q7::RunCommand(processor_, UINT(names->traceToFileCommand), q7::kOriginDialog, UINT(q7::CommandMode::Now), words);
    EndDialogWith(IDOK);
  }
};

}  // namespace

INT_PTR RunTraceDialog(DialogClient& client, HWND owner) {
  TraceDialog dialog{client.session, owner};
  Current& current = CurrentTrace();
  if (current.dialog != &dialog && current.session != client.session) current = {&dialog, client.session};
  const INT_PTR result = dialog.RunModal("STARTINTERNALTRACE");
  // Cleared because dialog lives on this stack; a later callback then finds no dialog instead of a
  // dangling pointer.
  current = {};
  return result;
}

extern "C" {

INT_PTR WINAPI iterateTraceProcCallback(SessionId session, q7::TraceNode* node) {
  Current& current = CurrentTrace();
  if (!current.dialog || session != current.session || !node) return INT_PTR(current.session);
  // The command that opened this dialog is left out: queued again by OK, it would open the dialog once more.
  const q7::ApplicationRecord* names = q7::GetApplicationRecord(session);
  if (names && node->kind == 0 && node->data == names->startTraceCommand) return TRUE;
  // Kind 0 is the top level, kind 1 lies below it, and any other kind goes to the third level.
  const int level = node->kind == 0 ? 0 : node->kind == 1 ? 1 : 2;
  // Ownership passes to the row when it is added. If it is not, the data is deleted below;
  // otherwise queueCommandsCallback or deleteTraceNodesCallback deletes it.
  auto* data = new NodeData{UINT(node->data), node->text};
  // Commands and their groups are recorded from the start; their details are not.
  const bool recording = level < 2;
  const int image = recording ? 0 : 2;
  // The tree's answer is the row, or -1 when the node could not be added, which ends the enumeration.
  const int row = treeAppendItem(current.dialog->Tree(), kAppend, 0, level, node->text, nullptr, nullptr, recording,
                                 FALSE, FALSE, TRUE, image, image + 1, LPARAM(data));
  if (row < 0) delete data;
  return row;
}

BOOL WINAPI queueCommandsCallback(SessionId session, HWND, int, LPARAM data) {
  Current& current = CurrentTrace();
  if (!current.dialog || session != current.session) return FALSE;
  auto* node = reinterpret_cast<NodeData*>(data);
  if (node) {
    // The core reads the node's statement again and queues what it names.
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(session);
    INT_PTR words[q7::kCommandWords] = {INT_PTR(node->text.c_str())};
    // A command number of -1 means that there is nothing to run; the node is freed all the same.
    if (names && names->queueCommand != -1) {
      q7::RunCommand(q7::GetCommandProcessor(session), UINT(names->queueCommand), q7::kOriginDialog,
                     UINT(q7::CommandMode::Now), words);
    }
    delete node;
  }
  return TRUE;
}

BOOL WINAPI deleteTraceNodesCallback(SessionId session, HWND, int, LPARAM data) {
  Current& current = CurrentTrace();
  if (!current.dialog || session != current.session) return FALSE;
  // Null data is harmless here, as delete ignores it.
  delete reinterpret_cast<NodeData*>(data);
  return TRUE;
}

}  // extern "C"

}  // namespace q7dlg
