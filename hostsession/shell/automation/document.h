// The session's automation object: the dual interface of the members, its dispatch into the framework core, and
// the raising of the core's errors as automation exceptions.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "base/com/ptr.h"
#include "hostsession/shell/automation/members.h"
#include "hostsession/shell/core/basic_engine.h"
#include "hostsession/shell/core/core.h"

namespace hostsession::automation {

using shell::BasicEngine;

// {C196DF80-5585-101C-9596-040224007802}
inline constexpr IID kSessionInterfaceId = {
    0xC196DF80, 0x5585, 0x101C, {0x95, 0x96, 0x04, 0x02, 0x24, 0x00, 0x78, 0x02}};
// {83E172E0-5585-101C-9596-040224007802}, the same interface by its older name.
inline constexpr IID kSessionDispatchId = {
    0x83E172E0, 0x5585, 0x101C, {0x95, 0x96, 0x04, 0x02, 0x24, 0x00, 0x78, 0x02}};
// {13298D80-5585-101C-9596-040224007802}
inline constexpr GUID kTypeLibraryId = {0x13298D80, 0x5585, 0x101C, {0x95, 0x96, 0x04, 0x02, 0x24, 0x00, 0x78, 0x02}};
inline constexpr WORD kTypeLibraryMajor = 6;
inline constexpr WORD kTypeLibraryMinor = 20;
inline constexpr LCID kTypeLibraryLocale = 1033;

// Member ids of this range run a framework command directly: the command in the low 14 bits, and 0x4000 to run it
// as the internal client would.
inline constexpr DISPID kFirstDirectCommand = 0x60028000;
inline constexpr DISPID kLastDirectCommand = 0x6002FFFF;
inline constexpr DISPID kDirectCommandBit = 0x8000;
inline constexpr DISPID kDirectCommandMask = 0x3FFF;
inline constexpr DISPID kDirectAsInternal = 0x4000;

class Document;

// The interface table of the members: clients that bind to the dual interface call through it.
struct DualInterface {
  const void* const* table;
  Document* owner;
};

class Document {
 public:
  struct Identity {
    DWORD instance = 0;
    HWND mainWindow = nullptr;
    // The object that the BASIC engine drives: never refused, and its errors go to the engine.
    bool internal = false;
  };

  Document(shell::Core& core, Identity identity, BasicEngine* engine);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  virtual ~Document();

  IDispatch* Dispatch() { return reinterpret_cast<IDispatch*>(&dual_); }
  // The type information of the dual interface, through which Invoke reaches the members.
  bool SetTypeInfo(ITypeInfo* info);
  // The engine whose script a close run as the engine's stops; only the internal object reports its errors there.
  void SetBasicEngine(BasicEngine* engine) { engine_ = engine; }

  // IUnknown and IDispatch of the dual interface.
  HRESULT QueryInterface(REFIID iid, void** out);
  ULONG AddRef();
  ULONG Release();
  HRESULT GetTypeInfoCount(UINT* count);
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** out);
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids);
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError);

  // A member called through the interface table: the arguments in call order, already of the member's types. The
  // caller owns them; the result is the caller's.
  VARIANT CallMember(const Member& member, const VARIANT* arguments);
  // The entry of every slot of the interface table. Within Invoke, which reaches the slots through the type
  // information, an error raised is kept for Invoke to report; a client bound to the table itself has no way to
  // receive an exception, and a refused call does nothing.
  VARIANT CallMemberBySlot(const Member& member, const VARIANT* arguments);

  // The dispatch routines of the members.
  int AutomationCommand(int command, shell::CommandWords words, bool asInternal);
  int AutomationSetString(int setting, BSTR text);
  BSTR AutomationGetString(int setting);
  int AutomationSetNumber(int setting, int value);
  int AutomationGetNumber(int setting);
  void RaiseAutomationError(int error);

 protected:
  // The object's other interfaces; null when it has none of that kind.
  virtual void* FindInterface(REFIID iid);

  shell::Core& core_;
  Identity identity_;

 private:
  // Keeps setting 6 at 0 for one dispatch and puts it back afterwards.
  class CommandScope;
  // One per transfer that the core has queued; the core hands it back when the transfer ends, and the document
  // forgets it when it goes first.
  struct Completion {
    Document* document;
    // 91 for an upload, 90 for a download.
    int kind;
    // The transfer's texts: the caller's copies are freed when the call returns, before the transfer runs.
    std::list<std::string> texts;
  };

  shell::CommandOrigin Origin() const;
  bool Refused();
  HRESULT InvokeDirect(DISPID id, DISPPARAMS* parameters);
  void RunCommandWords(int command, shell::CommandWords words, shell::CommandOrigin origin);
  void RunAsynchronous(int command, shell::CommandWords words);
  static void OnProgress(void* context, int setting, int value);
  static void OnCompleted(void* context, int result);
  void FinishTransfer(Completion* completion, int result);
  void ForgetTransfer(Completion* completion);
  int SessionLetterWord();

  VARIANT RunCommandMember(const Member& member, const VARIANT* arguments);
  VARIANT RunSpecialMember(const Member& member, const VARIANT* arguments);
  BSTR ClipboardText();
  BSTR ErrorText(int error);
  BSTR FileDialog(bool save, const VARIANT* arguments);
  BSTR LongText(int number);
  BSTR ShortText(int number);
  VARIANT Self();

  DualInterface dual_;
  std::atomic<ULONG> references_ = 0;
  BasicEngine* engine_;
  com::Ptr<ITypeInfo> typeInfo_;
  // Its interface-table side, which describes the slots.
  com::Ptr<ITypeInfo> tableInfo_;
  bool invoking_ = false;
  bool errorPending_ = false;
  EXCEPINFO exception_{};
  std::vector<Completion*> transfers_;
};

// The interface table that every document shares.
const void* const* DualInterfaceTable();

}  // namespace hostsession::automation
