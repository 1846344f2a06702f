// The services that a session offers its components: the transfer-status check and the status line.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

// The transfer-status text holds a number of bytes per block first; it converts when that number parses.
BOOL WINAPI ConvertText(Instance instance, char* text, UINT size) {
  if (!FindSession(instance) || !text || size < sizeof(DWORD) + 1) return FALSE;
  const std::string_view value = base::Trim(std::string_view{text, strnlen(text, size)});
  const auto number = base::ParseNumber<uint32_t>(value);
  if (!number) return FALSE;
  std::fill_n(text, size, 0);
  std::memcpy(text, &*number, sizeof(DWORD));
  return TRUE;
}

constexpr DWORD kLargestBlock = 65536;

BOOL WINAPI ApproveValue(Instance instance, DWORD value) {
  return FindSession(instance) && value > 0 && value <= kLargestBlock;
}

UINT_PTR WINAPI PushStatusText(Instance instance, const char* text) {
  Session* session = FindSession(instance);
  if (!session || !text) return 0;
  const UINT_PTR token = session->status.nextToken++;
  session->status.texts.emplace_back(token, text);
  return token;
}

void WINAPI PopStatusText(Instance instance, UINT_PTR token) {
  Session* session = FindSession(instance);
  if (!session) return;
  auto& texts = session->status.texts;
  std::erase_if(texts, [token](const auto& entry) { return entry.first == token; });
}

UINT WINAPI EnumerateTrace(Instance instance, TraceVisitor visit) {
  Session* session = FindSession(instance);
  if (!session || !visit) return 0;
  UINT count = 0;
  for (const auto& [id, name] : session->trace) {
    TraceNode node{0, 0, LPARAM(id), ""};
    base::CopyText(node.text, name);
    ++count;
    if (!visit(instance, &node)) break;
  }
  return count;
}

constexpr SessionServices kServices{ConvertText, ApproveValue, PushStatusText, PopStatusText, EnumerateTrace};

}  // namespace

extern "C" {

const SessionServices* WINAPI GetSessionServices(Instance instance) {
  return FindSession(instance) ? &kServices : nullptr;
}

UINT WINAPI GetStatusText(Instance instance, char* buffer, UINT size) {
  Session* session = FindSession(instance);
  if (!session || !buffer || size == 0) return 0;
  const auto& texts = session->status.texts;
  return UINT(base::CopyText({buffer, size}, texts.empty() ? std::string{} : texts.back().second));
}

}  // extern "C"

}  // namespace q7
