// The COM contract between the X server and its client starter: the client starter's object, which the server
// creates and calls, and the four notification interfaces through which the client starter asks things of the
// server. The layouts follow the type library in client_starter.idl, which marshals them between the processes.
#pragma once

#include <windows.h>

#include <ocidl.h>

namespace ztstart {

inline constexpr CLSID kClientStarterClass = {
    0x0F4CB3CF, 0xE27D, 0x11D0, {0x9C, 0x8B, 0x00, 0xA0, 0xC9, 0x22, 0xBA, 0x89}};
inline constexpr GUID kClientStarterTypeLibrary = {
    0x0F4CB3D8, 0xE27D, 0x11D0, {0x9C, 0x8B, 0x00, 0xA0, 0xC9, 0x22, 0xBA, 0x89}};
inline constexpr WORD kTypeLibraryMajor = 1;
inline constexpr WORD kTypeLibraryMinor = 0;
inline constexpr long kLinkVersion = 6;  // what the server passes to Register

// The client starter's window messages: 1027 shows what setting 1125 means now, 1035 carries a request of the view.
inline constexpr UINT kStarterSettingChanged = WM_USER + 3;
inline constexpr UINT kStarterViewRequest = WM_USER + 11;

// WM_COMMAND codes that the server sends to the client starter's window, and to the replay program's: the server has
// been reset, and it is ending.
inline constexpr WPARAM kServerResetCommand = 1034;
inline constexpr WPARAM kServerEndingCommand = 1084;

struct IZtClientStarter : IUnknown {
  STDMETHOD(Register)
  (long processId, LONGLONG instance, BSTR programPath, BSTR commandLine, BSTR profileFile, BSTR profileText,
   long version) = 0;
  STDMETHOD(GetWindow)(LONGLONG* window) = 0;
  STDMETHOD(OpenDefinition)(BSTR path) = 0;
  STDMETHOD(UpdateWindow)(long code, LONGLONG value) = 0;
  STDMETHOD(UpdateState)(long code, LONGLONG value) = 0;
  STDMETHOD(RequestTerminalSession)() = 0;
};

struct IZtClientStarterNotify : IUnknown {
  STDMETHOD(StartDefinition)(BSTR path) = 0;
  STDMETHOD(ToggleScreenWindowShown)() = 0;
  STDMETHOD(CloseServer)() = 0;
  STDMETHOD(OpenCaptureDialog)() = 0;
  STDMETHOD(CopyGraphics)() = 0;
  STDMETHOD(ResetServer)() = 0;
  STDMETHOD(ToggleDialogsShown)() = 0;
  STDMETHOD(ShowSettings)(long page) = 0;
  STDMETHOD(ToggleSetting1125)() = 0;
  STDMETHOD(ShowAbout)() = 0;
  STDMETHOD(HasClients)(VARIANT_BOOL* has) = 0;
  STDMETHOD(IsScreenWindowShown)(VARIANT_BOOL* shown) = 0;
  STDMETHOD(GetDialogsShown)(VARIANT_BOOL* shown) = 0;
};

struct IZtToolbarNotify : IUnknown {
  STDMETHOD(StartDefinition)(BSTR path) = 0;
  STDMETHOD(ToggleScreenWindowShown)() = 0;
  STDMETHOD(OpenCaptureDialog)() = 0;
  STDMETHOD(CopyGraphics)() = 0;
};

struct IZtViewNotify : IUnknown {
  STDMETHOD(StartDefinition)(BSTR path) = 0;
  STDMETHOD(GetKeepSession)(VARIANT_BOOL* keep) = 0;
  STDMETHOD(ToggleKeepSession)() = 0;
  STDMETHOD(PostToStarter)(long value) = 0;
};

struct IZtToolsNotify : IUnknown {
  STDMETHOD(ShowLogFile)(long force) = 0;
  STDMETHOD(ShowTraceDialog)() = 0;
  STDMETHOD(StartTuner)() = 0;
};

}  // namespace ztstart

__CRT_UUID_DECL(ztstart::IZtClientStarter, 0x0F4CB3D0, 0xE27D, 0x11D0, 0x9C, 0x8B, 0x00, 0xA0, 0xC9, 0x22, 0xBA, 0x89)
__CRT_UUID_DECL(ztstart::IZtClientStarterNotify, 0x0F4CB3D4, 0xE27D, 0x11D0, 0x9C, 0x8B, 0x00, 0xA0, 0xC9, 0x22, 0xBA,
                0x89)
__CRT_UUID_DECL(ztstart::IZtToolbarNotify, 0x0F4CB3D5, 0xE27D, 0x11D0, 0x9C, 0x8B, 0x00, 0xA0, 0xC9, 0x22, 0xBA, 0x89)
__CRT_UUID_DECL(ztstart::IZtViewNotify, 0x0F4CB3D6, 0xE27D, 0x11D0, 0x9C, 0x8B, 0x00, 0xA0, 0xC9, 0x22, 0xBA, 0x89)
__CRT_UUID_DECL(ztstart::IZtToolsNotify, 0x0F4CB3D7, 0xE27D, 0x11D0, 0x9C, 0x8B, 0x00, 0xA0, 0xC9, 0x22, 0xBA, 0x89)
