#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "xserver/core/allocator/heap_library.h"

namespace xserver {
namespace {

constexpr char kLibraryName[] = "DU33V32.dll";

// These must match the DLL's export table. A wrong number that still names an export binds without
// an error, to a function of another form.
enum Ordinal : WORD {
  kStart = 4,
  kPrepareExit = 6,
  kCreatePool = 11,
  kDestroyPool = 15,
  kSetFloor = 24,
  kShrink = 30,
  kReadInfo = 40,
  kAllocateBlock = 84,
  kEnd = 94,
  kDefaultPool = 100,
  kAllocate = 101,
  kFree = 102,
  kReallocate = 103,
  kAllocateZeroed = 104,
  kOutOfMemory = 105,
};

// The ordinals, and the forms of the functions behind them.
struct Bound {
  // WINAPI is part of each form: on 32-bit x86 a wrong calling convention would unbalance the
  // stack.
  BOOL(WINAPI* Start)();
  void(WINAPI* PrepareExit)();
  void*(WINAPI* CreatePool)(DWORD size, DWORD reserved, DWORD flags);
  void(WINAPI* DestroyPool)(void* pool);
  void(WINAPI* SetFloor)(void* pool, DWORD bytes);
  void(WINAPI* Shrink)(void* pool);
  BOOL(WINAPI* ReadInfo)(void* pool, DWORD* info);
  void*(WINAPI* AllocateBlock)(void* pool);
  void(WINAPI* End)(DWORD code);
  void*(WINAPI* DefaultPool)();
  void*(WINAPI* Allocate)(SIZE_T size);
  void(WINAPI* Free)(void* block);
  void*(WINAPI* Reallocate)(void* block, SIZE_T size);
  void*(WINAPI* AllocateZeroed)(SIZE_T size);
  BOOL(WINAPI* OutOfMemory)();
};

template <class Function>
bool BindOrdinal(HMODULE library, Ordinal ordinal, Function*& function) {
  // MAKEINTRESOURCEA puts the ordinal where GetProcAddress expects a name pointer.
  function =
      reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))));
  return function != nullptr;
}

// From the program's own folder only. The allocator may be binding it for the very first allocation, so nothing
// here may allocate.
HMODULE LoadBesideProgram() {
  // Room for the longest accepted path and the library's name with its terminating null, so the
  // copy below cannot overrun.
  char path[MAX_PATH + sizeof kLibraryName];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means that the path was cut off.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  // The base of the reverse search is the character after the last backslash: C:\srv\x.exe becomes
  // C:\srv\DU33V32.dll.
  char* const name =
      std::find(std::make_reverse_iterator(path + length), std::make_reverse_iterator(path), '\\').base();
  std::memcpy(name, kLibraryName, sizeof kLibraryName);
  return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Null when the library, or one of its ordinals, is missing. The library stays loaded for the life of the process.
const Bound* Bind() {
  static Bound bound;
  const HMODULE library = LoadBesideProgram();
  if (!library) return nullptr;
  // Stops at the first ordinal that is missing. The half-filled table then stays unused, because
  // the caller gets null.
  const bool complete =
      BindOrdinal(library, kStart, bound.Start) && BindOrdinal(library, kPrepareExit, bound.PrepareExit) &&
      BindOrdinal(library, kCreatePool, bound.CreatePool) && BindOrdinal(library, kDestroyPool, bound.DestroyPool) &&
      BindOrdinal(library, kSetFloor, bound.SetFloor) && BindOrdinal(library, kShrink, bound.Shrink) &&
      BindOrdinal(library, kReadInfo, bound.ReadInfo) && BindOrdinal(library, kAllocateBlock, bound.AllocateBlock) &&
      BindOrdinal(library, kEnd, bound.End) && BindOrdinal(library, kDefaultPool, bound.DefaultPool) &&
      BindOrdinal(library, kAllocate, bound.Allocate) && BindOrdinal(library, kFree, bound.Free) &&
      BindOrdinal(library, kReallocate, bound.Reallocate) &&
      BindOrdinal(library, kAllocateZeroed, bound.AllocateZeroed) &&
      BindOrdinal(library, kOutOfMemory, bound.OutOfMemory);
  return complete ? &bound : nullptr;
}

const Bound* library = nullptr;

// The initializers go by position, so their order must be that of HeapLibrary's members.
const HeapLibrary kDu33v32{
    [] { return library->Start() != FALSE; },
    [] { library->PrepareExit(); },
    [](uint32_t size, uint32_t reserved, uint32_t flags) -> PoolHandle {
      return library->CreatePool(size, reserved, flags);
    },
    [](PoolHandle pool) { library->DestroyPool(pool); },
    [](PoolHandle pool, uint32_t bytes) { library->SetFloor(pool, bytes); },
    [](PoolHandle pool) { library->Shrink(pool); },
    [](PoolHandle pool, PoolInfo& info) {
      // DWORD and uint32_t are distinct types here, so the words are read into an array of DWORD
      // and copied. On failure `info` is left as it was.
      DWORD words[std::tuple_size_v<PoolInfo>] = {};
      if (!library->ReadInfo(pool, words)) return false;
      std::copy(std::begin(words), std::end(words), info.begin());
      return true;
    },
    [](PoolHandle pool) { return library->AllocateBlock(pool); },
    [](uint32_t code) { library->End(code); },
    []() -> PoolHandle { return library->DefaultPool(); },
    [](size_t size) { return library->Allocate(size); },
    [](void* block) { library->Free(block); },
    [](void* block, size_t size) { return library->Reallocate(block, size); },
    [](size_t size) { return library->AllocateZeroed(size); },
    [] { return library->OutOfMemory() != FALSE; },
};

}  // namespace

const HeapLibrary& BoundHeapLibrary() {
  // A static local is initialized once, even when several threads make the first call together;
  // `library` is set before any of them gets the table.
  static const HeapLibrary& chosen = [&]() -> const HeapLibrary& {
    library = Bind();
    return library ? kDu33v32 : StandInHeapLibrary();
  }();
  return chosen;
}

}  // namespace xserver
