#include "xserver/ext/lbx/extension_record.h"

#include <algorithm>
#include <new>

#include "xserver/core/hooks/extension_hooks.h"

namespace xserver::lbx {
namespace {

std::vector<LbxExtensionRecord> records;  // in registration order

size_t MaskSize(int requestCount) { return static_cast<size_t>(requestCount) / 8 + 1; }

}  // namespace

bool LbxAddExtension(std::string_view name, int opcode, int eventBase, int errorBase) {
  try {
    records.push_back({.name = std::string(name),
                       .index = static_cast<int>(records.size()),
                       .opcode = opcode,
                       .eventBase = eventBase,
                       .errorBase = errorBase});
  } catch (const std::bad_alloc&) {
    return false;  // the list is as it was
  }
  return true;
}

bool LbxAddExtensionAlias(int index, std::string_view alias) {
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return false;
  try {
    records[static_cast<size_t>(index)].aliases.emplace_back(alias);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void LbxDeclareExtensionSecurity(std::string_view, bool) {}

bool LbxRegisterExtensionMasks(int index, int requestCount, std::span<const uint8_t> replyMask,
                               std::span<const uint8_t> eventMask) {
  if (index < 0 || static_cast<size_t>(index) >= records.size() || requestCount < 0) return false;
  const size_t size = MaskSize(requestCount);
  if (replyMask.size() < size || eventMask.size() < size) return false;
  LbxExtensionRecord& record = records[static_cast<size_t>(index)];
  record.replyMask.assign(replyMask.begin(), replyMask.begin() + static_cast<ptrdiff_t>(size));
  record.eventMask.assign(eventMask.begin(), eventMask.begin() + static_cast<ptrdiff_t>(size));
  record.requestCount = requestCount;
  return true;
}

void LbxCloseDownExtensions() { records = {}; }

const LbxExtensionRecord* LbxFindExtension(std::string_view name) {
  const auto found = std::ranges::find_if(records, [&](const LbxExtensionRecord& record) {
    return record.name == name || std::ranges::count(record.aliases, name) != 0;
  });
  return found == records.end() ? nullptr : &*found;
}

void LbxInstallExtensionRecord() {
  lbxHooks.AddExtension = &LbxAddExtension;
  lbxHooks.AddExtensionAlias = &LbxAddExtensionAlias;
  lbxHooks.DeclareExtensionSecurity = &LbxDeclareExtensionSecurity;
  lbxHooks.CloseDownExtensions = &LbxCloseDownExtensions;
}

}  // namespace xserver::lbx
