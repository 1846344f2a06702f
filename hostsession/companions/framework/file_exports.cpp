// The exports of the session's file services.
#include <windows.h>

#include <new>
#include <string>
#include <string_view>

#include "base/text.h"
#include "base/win/handles.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

// When the buffer is too short the call returns the size it needs, so a length of MAX_PATH or more
// means that no folder was copied. That and a failure both give an empty string.
std::string CurrentFolder() {
  char folder[MAX_PATH] = "";
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
  return length > 0 && length < MAX_PATH ? std::string{folder, length} : std::string{};
}

}  // namespace

// Allocated by OpenFileQuery and freed by CloseFileQuery; the attributes stay invalid until
// RunFileQuery has succeeded.
struct FileQuery {
  std::string path;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
};

extern "C" {

FileServices* WINAPI GetFileServices(Instance instance) {
  Session* session = FindSession(instance);
  if (!session) return nullptr;
  // The folder is read at first use and then kept, so a later change of the process's folder shows
  // here after SetCurrentFolder. The returned pointer lies inside the session: it ends with it,
  // and the caller does not free it.
  if (session->files.currentFolder.empty()) session->files.currentFolder = CurrentFolder();
  return &session->files;
}

// The words keep the folder that was current before, so that detaching puts it back.
BOOL WINAPI AttachFileServices(FileServices* services, UINT_PTR* word1, UINT_PTR* word2) {
  Session* session = FindSession(services);
  if (!session) return FALSE;
  // Counted before it is handed out, so the first word is at least 1 and DetachFileServices can
  // take 0 as never attached.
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

BOOL WINAPI CheckFileName(FileServices* services, const char* name) {
  if (!FindSession(services)) return FALSE;
  // An empty name, or one with a character that no file name may hold, is refused.
  return !name || !*name || std::string_view{name}.find_first_of("<>|\"*?") != std::string_view::npos;
}

UINT WINAPI GetCurrentFolder(FileServices* services, char* buffer) {
  Session* session = FindSession(services);
  if (!session || !buffer) return 0;
  if (session->files.currentFolder.empty()) session->files.currentFolder = CurrentFolder();
  // The caller's buffer must have room for MAX_PATH bytes, since no size is passed.
  return UINT(base::CopyText({buffer, MAX_PATH}, session->files.currentFolder));
}

FileQuery* WINAPI OpenFileQuery(FileServices* services, const char* name) {
  Session* session = FindSession(services);
  if (!session || !name || !*name) return nullptr;
  if (session->files.currentFolder.empty()) session->files.currentFolder = CurrentFolder();
  const std::string given{name};
  // With the folder C:\data, the name a.txt becomes C:\data\a.txt. A name with a drive, as
  // C:\a.txt, a share name and a rooted name as \a.txt stay as given.
  const bool absolute = given.size() > 1 && (given[1] == ':' || (given[0] == '\\' && given[1] == '\\'));
  const bool rooted = given[0] == '\\' || given[0] == '/';
  std::string path = given;
  if (!absolute && !rooted && !session->files.currentFolder.empty()) {
    const std::string& folder = session->files.currentFolder;
    // A drive's root, as C:\, already ends in a backslash and gets no second one.
    path = folder + (folder.back() == '\\' ? "" : "\\") + given;
  }
  return new (std::nothrow) FileQuery{path};
}

BOOL WINAPI RunFileQuery(FileQuery* query) {
  if (!query) return FALSE;
  // A directory has attributes too, so the query succeeds for it as for a file.
  query->attributes = GetFileAttributesA(query->path.c_str());
  return query->attributes != INVALID_FILE_ATTRIBUTES;
}

DWORD WINAPI GetFileQueryAttributes(FileQuery* query) { return query ? query->attributes : INVALID_FILE_ATTRIBUTES; }

void WINAPI CloseFileQuery(FileQuery* query) { delete query; }

BOOL WINAPI SetCurrentFolder(FileServices* services, const char* path) {
  Session* session = FindSession(services);
  if (!session || !path || !SetCurrentDirectoryA(path)) return FALSE;
  // Read back from the system instead of taken from the path, so that a relative path such as ..
  // is kept as the full folder.
  session->files.currentFolder = CurrentFolder();
  return TRUE;
}

UINT WINAPI EnumerateEntries(FileServices* services, const char* pattern, EntryVisitor visit, void* context) {
  if (!FindSession(services) || !pattern || !visit) return 0;
  WIN32_FIND_DATAA found{};
  win::FindHandle search{FindFirstFileA(pattern, &found)};
  if (!search) return 0;
  UINT count = 0;
  do {
    // The record is made anew for each entry and is gone after the visit, so a visitor copies what
    // it wants to keep.
    EntryRecord entry{};
    base::CopyText(entry.name, found.cFileName);
    // The system leaves the alternate name empty when there is no separate short name; the long
    // name then stands in for it.
    base::CopyText(entry.shortName, found.cAlternateFileName[0] ? found.cAlternateFileName : found.cFileName);
    entry.directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? -1 : 0;
    entry.context = context;
    // Counted before the visit, so the entry at which the visitor stops is included: stopping at
    // the third gives 3.
    ++count;
    if (!visit(&entry)) break;
  } while (FindNextFileA(search, &found));
  return count;
}

UINT WINAPI ConvertEntryName(FileServices* services, const char* name, char* buffer) {
  if (!FindSession(services) || !name || !buffer) return 0;
  // The buffer must hold 262 bytes, the terminating zero included.
  return UINT(base::CopyText({buffer, 262}, name));
}

BOOL WINAPI NoteEntry(FileServices* services, const EntryRecord* entry) { return FindSession(services) && entry; }

// No interface is offered for any instance; the result is still cleared, as COM callers expect
// after a failure.
HRESULT WINAPI QueryInstanceObject(Instance, REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

}  // extern "C"

}  // namespace q7
