// The interfaces of the FTP engine, vFtpCom.dll.
//
// Every call finishes before it returns and pumps the thread's messages meanwhile, so that Stop can
// be called. Any other operation that arrives during that time fails with kEngineBusy. The engine
// reports its errors itself, through EngineEvent::Error. The caller frees the BSTRs it receives.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <shlobj.h>

#include "base/com/ptr.h"
#include "ftp/common/site.h"

// The methods have fixed places in their tables; these fill the places that are not in use.
#define FTP_UNUSED_1(name) \
  STDMETHOD(name)() { return E_NOTIMPL; }
#define FTP_UNUSED_2(name) FTP_UNUSED_1(name##a) FTP_UNUSED_1(name##b)
#define FTP_UNUSED_3(name) FTP_UNUSED_2(name##a) FTP_UNUSED_1(name##b)
#define FTP_UNUSED_4(name) FTP_UNUSED_2(name##a) FTP_UNUSED_2(name##b)
#define FTP_UNUSED_7(name) FTP_UNUSED_4(name##a) FTP_UNUSED_3(name##b)
#define FTP_UNUSED_11(name) FTP_UNUSED_7(name##a) FTP_UNUSED_4(name##b)
#define FTP_UNUSED_22(name) FTP_UNUSED_11(name##a) FTP_UNUSED_11(name##b)
#define FTP_UNUSED_55(name) FTP_UNUSED_22(name##a) FTP_UNUSED_22(name##b) FTP_UNUSED_11(name##c)

namespace ftp {

inline constexpr CLSID kEngineClassId = {0xDF3C96A2, 0x8437, 0x11D0, {0xA2, 0xC4, 0x00, 0xA0, 0x24, 0x89, 0x3A, 0x8D}};
inline constexpr CLSID kDropHandlerClassId = {
    0xBF33AAD2, 0xCED3, 0x11D0, {0xBB, 0x61, 0x00, 0xA0, 0xC9, 0x25, 0x26, 0xF5}};

inline constexpr HRESULT kEngineBusy = __HRESULT_FROM_WIN32(ERROR_BUSY);
// The user stopped or declined the operation.
inline constexpr HRESULT kEngineCancelled = __HRESULT_FROM_WIN32(ERROR_CANCELLED);

enum EngineState : DWORD { kStateConnected = 0x01, kStateDirectoryKnown = 0x10 };

enum class CommandSource : DWORD {
  Program = 1,        // a script or the program itself; never asks for a transfer type
  CommandWindow = 4,  // its errors stay out of the error queue
};

enum class ScriptErrorMode : int { Continue = 0, Stop = 1 };

enum class EngineOption : int {
  Routing = 4,          // Route bits: where the text of the present event belongs
  ConnectOnDemand = 5,  // 1 at first: a folder connects its site when it is listed
};
enum Route : DWORD { kRouteErrorQueue = 1, kRouteCommandWindow = 2, kRouteLog = 4, kRouteRecorder = 8, kRouteAll = 15 };

// The texts of the first seven end with CR LF and never show a password.
enum class EngineEvent : int {
  Command = 1,  // an operation, as the command line that repeats it
  Error = 2,
  Sent = 3,  // a command of the protocol
  Listing = 4,
  Reply = 5,
  Progress = 6,
  Help = 7,
  SiteName = 8,  // a name that begins with "<" stands for a site that is not stored
  Connected = 9,
  Disconnected = 11,
  LocalDirectorySet = 12,
  LocalContents = 13,
  RemoteDirectorySet = 14,
  LocalFilesReceived = 15,
  RemoteContents = 16,       // carries the path
  TransferTypeChanged = 17,  // carries a number
  Busy = 18,                 // each is followed by one Idle, during which the engine is free again
  BusyState = 19,            // carries a number
  Idle = 20,
};

struct IFtpEngineEvents : IUnknown {
  // `data` is an ANSI text, or a number; `target` is what SetOutputTarget was given.
  STDMETHOD(OnMessage)(EngineEvent event, LPARAM data, void* target) = 0;
};

// clang-format off
struct IFtpEngine : IUnknown {
  FTP_UNUSED_4(Slot3)
  // The connect value is the time-out in seconds. Asks the user for what the login lacks.
  STDMETHOD(ConnectToHost)(BSTR address, BSTR user, BSTR password, BSTR account, WORD port, int connectValue) = 0;  // 7
  STDMETHOD(Disconnect)() = 0;
  FTP_UNUSED_3(Slot9)
  STDMETHOD(ChangeDirectory)(BSTR path) = 0;  // 12
  STDMETHOD(GetRemoteDirectory)(BSTR* path) = 0;
  FTP_UNUSED_4(Slot14)
  STDMETHOD(Stop)() = 0;  // 18
  FTP_UNUSED_4(Slot19)
  STDMETHOD(MakeDirectory)(BSTR path) = 0;  // 23
  FTP_UNUSED_3(Slot24)
  STDMETHOD(ExecuteCommandLine)(BSTR line, CommandSource source, BSTR* errorText) = 0;  // 27
  FTP_UNUSED_1(Slot28)
  // Both may be full paths.
  STDMETHOD(RenameFile)(BSTR oldName, BSTR newName) = 0;  // 29
  FTP_UNUSED_55(Slot30)
  STDMETHOD(GetConnectTime)(BSTR* text) = 0;  // 85
  FTP_UNUSED_4(Slot86)
  STDMETHOD(GetConnectedFor)(BSTR* text) = 0;  // 90
  STDMETHOD(GetLastTransferTime)(BSTR* text) = 0;
  STDMETHOD(SetLastTransferTime)(BSTR text) = 0;
  STDMETHOD(GetIfExistsMode)(IfExists* mode) = 0;
  STDMETHOD(SetIfExistsMode)(IfExists mode) = 0;
  FTP_UNUSED_2(Slot95)
  // Rates are in KB a second.
  STDMETHOD(GetLastTransferRate)(LONG* rate) = 0;  // 97
  STDMETHOD(SetLastTransferRate)(LONG rate) = 0;
  FTP_UNUSED_11(Slot99)
  STDMETHOD(GetState)(DWORD* state) = 0;  // 110
  FTP_UNUSED_1(Slot111)
  STDMETHOD(SetOutputTarget)(void* target) = 0;  // 112
  STDMETHOD(GetAnonymousPassword)(BSTR* password) = 0;
  FTP_UNUSED_1(Slot114)
  STDMETHOD(SelectSite)(BSTR name) = 0;  // 115
  FTP_UNUSED_1(Slot116)
  STDMETHOD(ResetSite)() = 0;  // 117
  STDMETHOD(GetSiteName)(BSTR* name) = 0;
  STDMETHOD(SetSiteName)(BSTR name) = 0;
  STDMETHOD(GetAddress)(BSTR* address) = 0;  // 120
  STDMETHOD(SetAddress)(BSTR address) = 0;
  STDMETHOD(GetUser)(BSTR* user) = 0;
  // A real name ends the anonymous login and forgets its password.
  STDMETHOD(SetUser)(BSTR user) = 0;
  STDMETHOD(GetPassword)(BSTR* password) = 0;
  STDMETHOD(SetPassword)(BSTR password) = 0;
  STDMETHOD(GetAccount)(BSTR* account) = 0;
  STDMETHOD(SetAccount)(BSTR account) = 0;
  STDMETHOD(GetBanner)(BSTR* banner) = 0;  // 128
  STDMETHOD(GetPort)(WORD* port) = 0;
  STDMETHOD(SetPort)(WORD port) = 0;
  STDMETHOD(GetAverageRate)(LONG* rate) = 0;  // 131
  STDMETHOD(SetAverageRate)(LONG rate) = 0;
  STDMETHOD(GetConnectValue)(int* value) = 0;
  STDMETHOD(SetSite)(const CFtpSite* site) = 0;
  STDMETHOD(SetFtpSettings)(const CFtpSettings* settings) = 0;
  // S_OK when the folder should be listed again.
  STDMETHOD(RunDirectoryWizard)() = 0;
  STDMETHOD(GetServerType)(BSTR* type) = 0;  // 137
  STDMETHOD(GetSocketsVersion)(BSTR* text) = 0;
  STDMETHOD(GetSocketsDescription)(BSTR* text) = 0;
  STDMETHOD(GetLocalHostName)(BSTR* name) = 0;
  STDMETHOD(GetLocalAddress)(BSTR* address) = 0;
  STDMETHOD(GetDownloadDirectory)(BSTR* path) = 0;  // 142
  FTP_UNUSED_2(Slot143)
  STDMETHOD(SetStartDirectory)(BSTR path) = 0;  // 145
  STDMETHOD(GetSite)(CFtpSite* site) = 0;
  STDMETHOD(GetFtpSettings)(CFtpSettings* settings) = 0;
  STDMETHOD(GetTransferType)(TransferType* type) = 0;
  STDMETHOD(SetTransferType)(TransferType type) = 0;
  STDMETHOD(SetClientViewSettings)(const CClientViewSettings* settings) = 0;  // 150
  STDMETHOD(GetClientViewSettings)(CClientViewSettings* settings) = 0;
  FTP_UNUSED_3(Slot152)
  STDMETHOD(GetScriptErrorMode)(ScriptErrorMode* mode) = 0;  // 155
};

struct IFtpEngineShell : IUnknown {
  STDMETHOD(ConnectSite)() = 0;  // 3
  // The current remote folder.
  STDMETHOD(GetRootFolder)(IShellFolder** folder) = 0;
  // The list holds the site's item, and perhaps folders below it.
  STDMETHOD(BindToSiteFolder)(LPCITEMIDLIST absolute, IBindCtx* context, REFIID iid, void** folder) = 0;
  // The owner of the engine's prompts and of its progress window.
  STDMETHOD(SetUiWindow)(HWND window) = 0;
  FTP_UNUSED_4(Slot7) FTP_UNUSED_2(Slot11)
  STDMETHOD(GoToParent)() = 0;  // 13
  STDMETHOD(SetLocalDirectory)(const char* path) = 0;
  FTP_UNUSED_3(Slot15)
  // Makes the file's site the current one.
  STDMETHOD(ConvertSettingsFile)(const char* path) = 0;  // 18
  FTP_UNUSED_4(Slot19)
  // Local files; each path ends with a NUL, and the list with another.
  STDMETHOD(DeleteItems)(const char* paths, BOOL permanently) = 0;  // 23
  FTP_UNUSED_1(Slot24)
  // Fills two such lists, each of `size` bytes at most, from the root down.
  STDMETHOD(SplitRemotePath)(const char* path, char* levelPaths, char* levelNames, int size) = 0;  // 25
  STDMETHOD(GetOption)(EngineOption option, DWORD* value) = 0;
  STDMETHOD(SetOption)(EngineOption option, DWORD value) = 0;
};

// Offered by the engine's shell folders.
struct IFtpEngineFolder : IUnknown {
  STDMETHOD(MakeRemoteDirectory)(const char* name) = 0;  // 3
  FTP_UNUSED_2(Slot4)
  STDMETHOD(GetCurrentPath)(char* path, int size) = 0;  // 6
  // Absolute, in task memory.
  STDMETHOD(GetFolderIdList)(LPITEMIDLIST* list) = 0;
  // An interface of the engine, or the IContextMenu of the folder itself.
  STDMETHOD(GetFolderObject)(REFIID iid, void** object) = 0;
  FTP_UNUSED_7(Slot9)
  STDMETHOD(RenameItem)(LPCITEMIDLIST item, const char* newName) = 0;  // 16
};
// clang-format on

// Uploads, downloads and copies. Null data means the clipboard. The target is `item` inside
// `folderList`, or without an item that list itself; `folder` is a folder of the same namespace.
struct IFtpDropHandler : IUnknown {
  // S_OK when the data can be dropped there.
  STDMETHOD(CanDropData)(IDataObject* data, IShellFolder* folder, LPCITEMIDLIST folderList, LPCITEMIDLIST item) = 0;
  // The engine, which may be null, hears of changed local folders.
  STDMETHOD(DropData)
  (IDataObject* data, IShellFolder* folder, LPCITEMIDLIST folderList, LPCITEMIDLIST item, IFtpEngine* engine) = 0;
};

// The columns of a remote folder, for CompareIDs.
enum class RemoteColumn { Name, Size, Type, Modified, Attributes };

// The command offsets of the item menus throughout the FTP namespace.
enum class ItemCommand : UINT {
  Open = 1,
  Explore = 2,
  Copy = 3,
  Paste = 4,
  Delete = 5,
  Rename = 6,
  Properties = 7,
  DeleteFolder = 8,  // the same as Delete
  Download = 9,
  AddSite = 10,
  Disconnect = 11,
  StartClient = 12,
  NewFolder = 13,
  Connect = 37,
};

}  // namespace ftp

__CRT_UUID_DECL(ftp::IFtpEngine, 0xDF3C96A1, 0x8437, 0x11D0, 0xA2, 0xC4, 0x00, 0xA0, 0x24, 0x89, 0x3A, 0x8D)
__CRT_UUID_DECL(ftp::IFtpEngineShell, 0x5CC6080F, 0xCB06, 0x11D0, 0xBB, 0x5D, 0x00, 0xA0, 0xC9, 0x25, 0x26, 0xF5)
__CRT_UUID_DECL(ftp::IFtpEngineFolder, 0x9EE2814B, 0xBC2E, 0x11D0, 0xBB, 0x5A, 0x00, 0xA0, 0xC9, 0x25, 0x26, 0xF5)
__CRT_UUID_DECL(ftp::IFtpDropHandler, 0xBF33AAD1, 0xCED3, 0x11D0, 0xBB, 0x61, 0x00, 0xA0, 0xC9, 0x25, 0x26, 0xF5)
__CRT_UUID_DECL(ftp::IFtpEngineEvents, 0xCCE84212, 0xDB31, 0x11CF, 0x9D, 0x75, 0x00, 0xA0, 0xC9, 0x03, 0x91, 0xD3)
