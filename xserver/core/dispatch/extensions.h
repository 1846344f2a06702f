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
  void (*closeDown)(ExtensionEntry&) = nullptr;
  uint16_t (*minorOpcode)(ClientRec&) = nullptr;  // null: the request's second byte
};

struct ExtensionEntry {
  int index = 0;
  std::string name;
  std::vector<std::string> aliases;
  uint8_t majorOpcode = 0;
  uint8_t eventBase = 0;  // 0 without events
  uint8_t errorBase = 0;  // 0 without errors
  bool secure = false;    // untrusted clients may use it
  ExtensionSpec spec;

  EventType Event(int number) const { return EventType(eventBase + number); }
  Status Error(int number) const { return Status(errorBase + number); }
};

// Null when the opcodes, event codes or error codes are used up, or there are no handlers.
ExtensionEntry* AddExtension(const ExtensionSpec& spec);
void AddExtensionAlias(std::string_view alias, ExtensionEntry& extension);
void DeclareExtensionSecurity(std::string_view name, bool secure);

// By name or alias.
ExtensionEntry* FindExtension(std::string_view name);
ExtensionEntry* ExtensionOfOpcode(uint8_t majorOpcode);
bool ExtensionVisibleTo(const ExtensionEntry& extension, const ClientRec& client);

// The two steps of dispatching by a table, for an extension with its own `run` or `swap`.
Status RunMinorRequest(std::span<const RequestEntry> requests, ClientRec& client);
Status SwapMinorRequest(std::span<const RequestEntry> requests, ClientRec& client);

// 0 for a core request.
uint16_t MinorOpcodeOfRequest(ClientRec& client);

// Procedures that extensions publish to each other by name.
using NamedProc = void (*)();
void RegisterScreenProc(std::string_view name, NamedProc procedure);
NamedProc LookupProc(std::string_view name);

// Newest first.
void CloseDownExtensions();

// QueryExtension and ListExtensions.
void RegisterExtensionRequests();

}  // namespace xserver
