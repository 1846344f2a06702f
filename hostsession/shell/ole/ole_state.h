// The shell's presence in COM: OLE started with a message filter, the session's document object with its class
// object and active-object registration, and the running-object names that follow the session's settings.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <array>
#include <memory>
#include <string>

#include "base/com/ptr.h"
#include "hostsession/shell/core/basic_engine.h"
#include "hostsession/shell/core/core.h"
#include "hostsession/shell/document/automation_document.h"

namespace hostsession::ole {

// {FE48A0A1-4A75-101C-9596-04022400A427}
inline constexpr CLSID kSessionClassId = {0xFE48A0A1, 0x4A75, 0x101C, {0x95, 0x96, 0x04, 0x02, 0x24, 0x00, 0xA4, 0x27}};
inline constexpr const char* kWindowNamePrefix = "_VHWND_";
inline constexpr const char* kLetterNamePrefix = "_VHLL_";

using SessionDocument = document::AutomationDocument;

class OleState {
 public:
  struct Identity {
    DWORD instance = 0;
    HWND mainWindow = nullptr;
    HINSTANCE module = nullptr;
  };

  OleState(shell::Core& core, Identity identity);
  OleState(const OleState&) = delete;
  OleState& operator=(const OleState&) = delete;
  ~OleState();

  // False when OLE or the document cannot be had; the caller then stops and deletes the record.
  bool Start(bool automation);
  void Stop();
  // The class object (when started for automation), the active object and the running-object names; once.
  bool RegisterServer();
  // Takes back what RegisterServer did, as a container's Close does.
  void RevokeRegistrations();

  SessionDocument* Document() const { return document_; }
  bool StartedForAutomation() const { return automation_; }
  // The object that the BASIC engine drives, made on the first request.
  IDispatch* GetInternalDocument(shell::BasicEngine* engine);
  void SetDocumentLock(int value);
  // True without a document; otherwise the document decides whether the session may end.
  bool CanCloseDocument();
  // A browser-quit notice from another session.
  void NotifyDocument(LPARAM value);
  // The document's own object, once it is gone.
  void ForgetDocument(SessionDocument* document);

  // The running-object name of the window: "_VHWND_" and the handle in decimal.
  std::string WindowName() const;

 private:
  enum Slot { kWindowSlot, kNameSlotA, kFileSlot, kLetterSlot, kSlots };
  static constexpr std::array<int, kSlots> kSlotSetting = {0, 246, 43, 77};

  com::Ptr<ITypeInfo> SessionTypeInfo();
  SessionDocument* CreateDocumentObject(bool automation);
  void RegisterName(Slot slot, const std::string& name);
  void RevokeSlot(Slot slot);
  std::string SettingName(Slot slot);
  void RenameSlot(Slot slot);
  static void OnNameSettingChanged(void* context, int setting, int value);
  static void OnVisibleChanged(void* context, int setting, int value);
  void ReportError(shell::CoreError error);

  shell::Core& core_;
  Identity identity_;
  bool automation_ = false;
  bool oleInitialised_ = false;
  com::Ptr<IMessageFilter> filter_;
  com::Ptr<IMalloc> allocator_;
  SessionDocument* document_ = nullptr;
  SessionDocument* internal_ = nullptr;
  // The BASIC engine, once the session has one: a close run as the engine's stops its script.
  shell::BasicEngine* engine_ = nullptr;
  bool locked_ = false;
  DWORD classCookie_ = 0;
  DWORD activeCookie_ = 0;
  std::array<DWORD, kSlots> names_{};
  bool registered_ = false;
  bool watching_ = false;
};

}  // namespace hostsession::ole
