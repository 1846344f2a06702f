// The services that a session offers its components: the transfer-status check, the status line, its trace and its
// procedures.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/win/handles.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

constexpr char kScriptExtension[] = ".nbs";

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

std::optional<std::string> ShownStatusText(const Session& session) {
  if (session.status.texts.empty()) return std::nullopt;
  return session.status.texts.back().second;
}

// A container that shows the session hears of each change of what the status line shows.
void TellStatusText(const Session& session, const std::optional<std::string>& before) {
  const std::optional<std::string> now = ShownStatusText(session);
  if (!session.statusTextRoutine || now == before) return;
  session.statusTextRoutine(session.instance, UINT(StatusTextKind::StatusLine), now ? now->c_str() : nullptr);
}

UINT_PTR PushStatusText(Session* session, const char* text) {
  if (!session || !text) return 0;
  const std::optional<std::string> before = ShownStatusText(*session);
  const UINT_PTR token = session->status.nextToken++;
  session->status.texts.emplace_back(token, text);
  TellStatusText(*session, before);
  return token;
}

void PopStatusText(Session* session, UINT_PTR token) {
  if (!session) return;
  const std::optional<std::string> before = ShownStatusText(*session);
  std::erase_if(session->status.texts, [token](const auto& entry) { return entry.first == token; });
  TellStatusText(*session, before);
}

BOOL WINAPI HasStatusLine(Instance instance) { return FindSession(instance) != nullptr; }

UINT_PTR WINAPI StatusText(Instance instance, const char* text, UINT_PTR token) {
  Session* session = FindSession(instance);
  if (text) return PushStatusText(session, text);
  PopStatusText(session, token);
  return 0;
}

UINT WINAPI EnumerateTrace(Instance instance, TraceVisitor visit) {
  Session* session = FindSession(instance);
  if (!session || !visit) return 0;
  UINT count = 0;
  for (const auto& [id, name] : session->trace) {
    TraceNode node{0, 0, LPARAM(id), ""};
    base::CopyText(node.text, name);
    ++count;
    if (visit(instance, &node) < 0) break;
  }
  return count;
}

BOOL WINAPI ProceduresAvailable(Instance instance) {
  Session* session = FindSession(instance);
  if (!session || session->applicationRecord.scriptCommand == -1) return FALSE;
  return session->processor.commands.IsEnabled(UINT(session->applicationRecord.scriptCommand));
}

// In the order of their names, without regard to case.
UINT WINAPI EnumerateProcedures(Instance instance, HWND control, ProcedureVisitor visit) {
  if (!ProceduresAvailable(instance) || !visit) return 0;
  char folder[MAX_PATH] = "";
  if (!GetUserDirectory(folder, sizeof folder)) return 0;
  std::vector<std::string> scripts;
  WIN32_FIND_DATAA found{};
  win::FindHandle search{FindFirstFileA((std::string{folder} + "*" + kScriptExtension).c_str(), &found)};
  if (search) {
    do {
      // The pattern also finds longer extensions through their short names.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          base::EndsWithIgnoringCase(found.cFileName, kScriptExtension)) {
        scripts.push_back(std::string{folder} + found.cFileName);
      }
    } while (FindNextFileA(search, &found));
  }
  std::ranges::sort(scripts, base::LessIgnoringCase{});
  UINT count = 0;
  for (const std::string& script : scripts) {
    ++count;
    if (!visit(instance, control, script.c_str())) break;
  }
  return count;
}

constexpr SessionServices kServices{.enumerateTrace = EnumerateTrace,
                                    .proceduresAvailable = ProceduresAvailable,
                                    .enumerateProcedures = EnumerateProcedures,
                                    .unused3 = {},
                                    .convertText = ConvertText,
                                    .approveValue = ApproveValue,
                                    .unused15 = nullptr,
                                    .hasStatusLine = HasStatusLine,
                                    .unused17 = {},
                                    .statusText = StatusText};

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
