// What passes between the terminal and its BASIC engine library: the one export that fills the table of entry points,
// and the entry points by slot. Slots that the terminal does not call are left unnamed.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstdint>

namespace terminal::nb {

using Session = std::uint32_t;

// The engine calls these while it runs a script. The yield callback answers kYieldAbort to end the script.
using YieldCallback = int(WINAPI*)(int unused, void* context, int code, int flags);
using PumpCallback = int(WINAPI*)();
inline constexpr int kYieldAbort = -1001;
inline constexpr int kYieldStopped = -1005;

enum class Slot : int {
  OpenSession = 0,
  CompileFile = 1,
  EditFile = 2,
  RunFile = 3,
  CloseSession = 4,
  AttachHost = 6,
  GetLastError = 14,
  GetErrorText = 15,
  RaiseError = 16,
  CanClose = 17,
  DefaultService = 20,
  GetDialogWindow = 22,
  IsScriptFile = 23,
  RunSource = 27,
  AddObject = 30,
  ArrayInfo = 31,
  ArrayBounds = 32,
  ArrayElement = 33,
  LoadConstants = 34,
  LoadMethods = 35,
  CompileSource = 36,
  ClearError = 38,
};
inline constexpr int kSlotCount = 39;

// The pointers have the width of the platform.
struct EntryTable {
  void* slots[kSlotCount];
};
static_assert(sizeof(EntryTable) == kSlotCount * sizeof(void*));

using GetFunctionPointers = int WINAPI(EntryTable* table, int size);
inline constexpr char kGetFunctionPointers[] = "nbGetFunctionPointers";

using OpenSessionFunction = int(WINAPI*)(HWND owner, int, YieldCallback, int, PumpCallback, Session* session);
using CompileFileFunction = int(WINAPI*)(Session, const char* file, int flags);
using EditFileFunction = int(WINAPI*)(Session, const char* file);
using RunFileFunction = int(WINAPI*)(Session, const char* file, const char* arguments, int number);
using CloseSessionFunction = void(WINAPI*)(Session, int endingWindows);
using AttachHostFunction = void(WINAPI*)(Session, void* context);
using CanCloseFunction = int(WINAPI*)(Session, int);
using GetDialogWindowFunction = HWND(WINAPI*)(Session);
using IsScriptFileFunction = int(WINAPI*)(Session, const char* file, int);
using RunSourceFunction = int(WINAPI*)(Session, const char* text, int length);
using CompileSourceFunction = int(WINAPI*)(Session, const char* text, int length, int flags);
using ClearErrorFunction = void(WINAPI*)(Session);
using RaiseErrorFunction = void(WINAPI*)(Session, int code);
using GetErrorTextFunction = int(WINAPI*)(Session, int error, char* text, int size);
using LoadConstantsFunction = int(WINAPI*)(Session, const void* image, int* result);
using LoadMethodsFunction = int(WINAPI*)(Session, const char* name, const void* image, int flags, void** type);
using AddObjectFunction = int(WINAPI*)(Session, const char* name, void* type, void** object);
using DefaultServiceFunction = LRESULT(WINAPI*)(HWND owner, UINT message, WPARAM kind, LPARAM record);

// What GetLastError fills.
struct ErrorBlock {
  std::int32_t alreadyReported;
  std::int32_t number;
  char padding[306];
  char text[256];
};
static_assert(offsetof(ErrorBlock, number) == 4 && offsetof(ErrorBlock, text) == 314);
using GetLastErrorFunction = int(WINAPI*)(Session, ErrorBlock* block);

// A script's array reaches an automation member as a Variant of this type, whose number names the array to the array
// services while the call lasts; the member reads it through them.
inline constexpr VARTYPE kEngineArrayType = VT_USERDEFINED;
inline constexpr int kArrayDimensionCount = 10;
inline constexpr int kFirstDimension = 1;
inline constexpr int kOneIndex = 1;
// ArrayInfo gives the number of dimensions as a VT_I4; ArrayBounds the lower and the upper bound of one dimension;
// ArrayElement a copy of one element, a text as a BSTR.
using ArrayInfoFunction = int(WINAPI*)(const VARIANT* array, VARIANT* result, int what);
using ArrayBoundsFunction = int(WINAPI*)(const VARIANT* array, LONG* bounds, int dimension);
using ArrayElementFunction = int(WINAPI*)(const VARIANT* array, LONG index, int indexCount, VARIANT* result);

// The engine asks the program for services by sending its owner window the registered message kServiceMessage, with
// the kind of request as wParam and a global memory block holding a ServiceRecord as lParam. The program fills in the
// answer; it frees the block only when freeAfter is set (requests RunScript, HelpFile, ErrorText, ProductName and
// Stop). The requests RunScript and Stop name as requester the context that AttachHost gave the engine, and count only
// then; the others leave that field undefined.
inline constexpr char kServiceMessage[] = "WM_NB";

enum class ServiceRequest : int {
  RunScript = 1,
  DefaultFont = 2,
  HelpFile = 8,
  ErrorText = 64,
  ProductName = 256,
  Stop = 512,
  UserFolder = 1024,
  ScriptFolder = 2048,
};

// The fields after the requester begin at byte 16 with 32-bit pointers; each kind of request uses some of them.
struct ServiceRecord {
  std::uint32_t fontHeight;  // DefaultFont: the answer
  std::uint32_t freeAfter;   // DefaultFont: the font's width
  std::uint32_t reserved;
  void* requester;
  union {
    std::int32_t runNumber;   // RunScript: passed on to RunFile
    std::uint16_t errorCode;  // ErrorText
    char text[MAX_PATH];      // HelpFile, UserFolder, ScriptFolder, ProductName: the answer
    struct {
      char pad[2];
      char text[128];
    } error;  // ErrorText: the answer
    struct {
      char pad[4];
      char file[261];
      char arguments[261];
    } run;  // RunScript
    struct {
      char pad[12];
      char face[LF_FACESIZE];
    } font;  // DefaultFont: the answer
    struct {
      char pad[32];
      char nameAndVersion[64];
    } product;  // ProductName: the answer, beside the name alone in text
  };
};

inline constexpr int kCompileFileFlags = 16387;
inline constexpr int kCompileSourceFlags = 3;
inline constexpr int kLoadMethodsFlags = 33;

}  // namespace terminal::nb
