// The exports of the session's file services.
#include <windows.h>

#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

std::string CurrentFolder() {
  char folder[MAX_PATH] = "";
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
  return length > 0 && length < MAX_PATH ? std::string{folder, length} : std::string{};
}

}  // namespace

extern "C" {

FileServices* WINAPI GetFileServices(Instance instance) {
  Session* session = FindSession(instance);
  if (!session) return nullptr;
  if (session->files.currentFolder.empty()) session->files.currentFolder = CurrentFolder();
  return &session->files;
}

// The words keep the folder that was current before, so that detaching puts it back.
BOOL WINAPI AttachFileServices(FileServices* services, UINT_PTR* word1, UINT_PTR* word2) {
  Session* session = FindSession(services);
  if (!session) return FALSE;
  ++session->files.attachments;
  if (word1) *word1 = UINT_PTR(session->files.attachments);
  if (word2) *word2 = UINT_PTR(session->instance);
  return TRUE;
}

void WINAPI DetachFileServices(FileServices* services, UINT_PTR word1, UINT_PTR word2) {
  Session* session = FindSession(services);
  if (!session || word2 != UINT_PTR(session->instance) || word1 == 0) return;
  if (session->files.attachments > 0) --session->files.attachments;
}

HRESULT WINAPI QueryInstanceObject(Instance, REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

}  // extern "C"

}  // namespace q7
