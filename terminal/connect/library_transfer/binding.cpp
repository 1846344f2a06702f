#include "terminal/connect/library_transfer/binding.h"

#include <utility>

#include "base/enums.h"
#include "base/win/module.h"

namespace terminal {
namespace {

constexpr size_t kExportCount = kTransferExports.size();

struct TransferExportTable {
  EntryAddress entries[kExportCount];
  bool unavailable[kExportCount] = {};
  HMODULE libraries[2] = {};  // kept until the process ends
};

TransferExportTable& Table();

// From the program's folder only, where the suite installs them: a bare name would let whatever library of that name
// the search order finds first, the current folder's among them, into the process.
HMODULE LibraryOf(TransferLibrary library) {
  HMODULE& module = Table().libraries[base::ToNumber(library)];
  if (!module) module = win::LoadSuiteLibrary(library == TransferLibrary::Zyv ? "tqlk6x.dll" : "xfrk6x.dll").Release();
  return module;
}

template <size_t>
using Word = UINT_PTR;

template <size_t index, size_t... words>
UINT_PTR WINAPI Stub(Word<words>... arguments);

template <size_t index, size_t... words>
EntryAddress StubFor(std::index_sequence<words...>) {
  return reinterpret_cast<EntryAddress>(&Stub<index, words...>);
}

template <size_t index>
EntryAddress StubOf() {
  return StubFor<index>(std::make_index_sequence<static_cast<size_t>(kTransferExports[index].arguments)>{});
}

template <size_t index, size_t... words>
UINT_PTR WINAPI Stub(Word<words>... arguments) {
  TransferExportTable& table = Table();
  if (table.unavailable[index]) return 0;
  // Bound already, and this stub reached some other way: nothing is called.
  if (table.entries[index] != StubOf<index>()) return 0;
  const TransferExportRow& row = kTransferExports[index];
  const HMODULE library = LibraryOf(row.library);
  const auto found = reinterpret_cast<EntryAddress>(library ? GetProcAddress(library, row.name) : nullptr);
  if (!found) {
    table.unavailable[index] = true;
    return 0;
  }
  table.entries[index] = found;
  return reinterpret_cast<UINT_PTR(WINAPI*)(Word<words>...)>(found)(arguments...);
}

template <size_t... indices>
TransferExportTable NewTable(std::index_sequence<indices...>) {
  return {{StubOf<indices>()...}};
}

TransferExportTable& Table() {
  static TransferExportTable table = NewTable(std::make_index_sequence<kExportCount>{});
  return table;
}

}  // namespace

EntryAddress TransferEntry(TransferExport id) { return Table().entries[base::ToNumber(id)]; }

}  // namespace terminal
