// The extension registry of the current server generation.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xserver/core/dispatch/request.h"
#include "xserver/core/protocol/events.h"

namespace xserver {

struct ExtensionEntry;
struct GCRec;
struct ScreenRec;

// The four procedures are required: a table gives the two request procedures by itself, an extension that
// dispatches by itself gives `run` and `swap`.
struct ExtensionSpec {
  std::string_view name;
  int eventCount = 0;
  int errorCount = 0;
  // The handlers by minor opcode; the table must outlive the extension. Others get BadRequest.
  std::span<const RequestEntry> requests{};
  // An extension that dispatches by itself gives these instead. `swap` only converts the request in
  // place (null leaves that to `run`); `run` is then reached through the request layers.
  RequestProc run = nullptr;
  RequestProc swap = nullptr;
  void (*closeDown)(ExtensionEntry&) = nullptr;   // NothingToCloseDown for an extension that keeps no state
  uint16_t (*minorOpcode)(ClientRec&) = nullptr;  // StandardMinorOpcode, or the extension's own
};

struct ExtensionEntry {
  int index = 0;
  std::string name;
  std::vector<std::string> aliases;
  uint8_t majorOpcode = 0;
  uint8_t eventBase = 0;       // 0 without events
  uint8_t errorBase = 0;       // 0 without errors
  bool secure = false;         // untrusted clients may use it
  void* devPrivate = nullptr;  // the extension's own; the registry never reads it
  ExtensionSpec spec;

  EventType Event(int number) const { return EventType(eventBase + number); }
  Status Error(int number) const { return Status(errorBase + number); }
};

// Null, with nothing registered, when a procedure is missing, the opcodes, event codes (64-127) or error codes
// (128-254) are used up, or memory is.
ExtensionEntry* AddExtension(const ExtensionSpec& spec);
// False, with the aliases unchanged, when memory runs out; else what the LBX copy of the registry answers.
bool AddExtensionAlias(std::string_view alias, ExtensionEntry& extension);
void DeclareExtensionSecurity(std::string_view name, bool secure);

// By name or alias.
ExtensionEntry* FindExtension(std::string_view name);
ExtensionEntry* ExtensionOfOpcode(uint8_t majorOpcode);
bool ExtensionVisibleTo(const ExtensionEntry& extension, const ClientRec& client);

// The two steps of dispatching by a table, for an extension with its own `run` or `swap`.
Status RunMinorRequest(std::span<const RequestEntry> requests, ClientRec& client);
Status SwapMinorRequest(std::span<const RequestEntry> requests, ClientRec& client);

// The second byte of the current request.
uint16_t StandardMinorOpcode(ClientRec& client);
void NothingToCloseDown(ExtensionEntry& extension);

// 0 for a core request.
uint16_t MinorOpcodeOfRequest(ClientRec& client);

// Procedures that extensions publish to each other by name, for each screen. A name registered again replaces
// the procedure. False when memory runs out, with the list unchanged.
using NamedProc = void (*)();
bool RegisterScreenProc(std::string_view name, const ScreenRec& screen, NamedProc procedure);
bool RegisterProc(std::string_view name, const GCRec& gc, NamedProc procedure);
// Null when nothing is registered under the name for the GC's screen.
NamedProc LookupProc(std::string_view name, const GCRec& gc);

// Newest first. Their request, reply and event entries are emptied too, so that a later generation without
// one of them answers its opcode with BadRequest rather than reach the code of an extension that is gone.
void CloseDownExtensions();

// QueryExtension and ListExtensions.
void RegisterExtensionRequests();

}  // namespace xserver
