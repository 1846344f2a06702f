// The callback-table entries that the core serves itself: a text, a number setting and a help topic's text, each by
// number. The shell hands them to automation clients.
#include <windows.h>

#include <tlhelp32.h>

#include <cstring>
#include <string>

#include "base/text.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/core_commands.h"
#include "hostsession/companions/framework/help_window.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/companions/framework/q7rom.h"

namespace q7 {

namespace {

constexpr int kNumbersPerGroup = 1000;

// Copies a text into a buffer of the given size and gives its length. A text that does not fit is cut, unless it may
// not be; then the buffer stays empty and the length is the text's, so that the caller can ask again with more room.
void GiveText(const std::string& text, char* buffer, int size, int* length, bool mayCut) {
  if (!buffer || size <= 0) {
    *length = 0;
    return;
  }
  buffer[0] = 0;
  if (text.size() >= size_t(size) && !mayCut) {
    *length = int(text.size());
    return;
  }
  *length = int(base::CopyText({buffer, size_t(size)}, text));
}

void WINAPI CoreTextEntry(Instance instance, int number, char* buffer, int* length) {
  char text[256] = "";
  if (number >= 0) {
    LoadCoreString(instance, UINT(number / kNumbersPerGroup), UINT(number % kNumbersPerGroup), text, sizeof text);
  }
  if (length) GiveText(text, buffer, *length, length, true);
}

void WINAPI CoreNumberEntry(Instance instance, int setting, int* result) {
  if (!result) return;
  Session* session = FindSession(instance);
  *result = session ? session->application.store.Number(uint32_t(setting)).value_or(0) : 0;
}

void WINAPI LongTextEntry(Instance instance, int topic, char* buffer, int* length) {
  const HelpTopic* found = FindSession(instance) && topic >= 0 ? SessionHelp().Find(uint32_t(topic)) : nullptr;
  // The length word gives the room for the text, without its closing zero.
  if (length) GiveText(found ? found->text : std::string{}, buffer, *length + 1, length, false);
}

// The modules loaded in the process from the product's folder, the folder of the core.
char* WINAPI ModulesEntry(Instance instance) {
  if (!FindSession(instance)) return nullptr;
  const std::string core = win::ModulePath(win::ThisModule());
  const std::string folder = base::ToLower(core.substr(0, core.rfind('\\') + 1));
  std::string list;
  win::Handle snapshot{CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId())};
  if (!snapshot) return nullptr;
  MODULEENTRY32 entry{sizeof entry};
  for (BOOL more = Module32First(snapshot.Get(), &entry); more; more = Module32Next(snapshot.Get(), &entry)) {
    const std::string path = base::ToLower(entry.szExePath);
    if (path.starts_with(folder) && path.find('\\', folder.size()) == std::string::npos) {
      list += std::string{entry.szModule} + '\0';
    }
  }
  if (list.empty()) return nullptr;
  list += '\0';
  auto* copy = static_cast<char*>(MiscAllocate(UINT(list.size()), FALSE));
  if (copy) std::memcpy(copy, list.data(), list.size());
  return copy;
}

template <typename Function>
FARPROC AsEntry(Function function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

void InstallCoreCallbacks(Session& session) {
  session.callbacks[size_t(CallbackSlot::CoreText)] = AsEntry(CoreTextEntry);
  session.callbacks[size_t(CallbackSlot::CoreNumber)] = AsEntry(CoreNumberEntry);
  session.callbacks[size_t(CallbackSlot::LongText)] = AsEntry(LongTextEntry);
  session.callbacks[size_t(CallbackSlot::Modules)] = AsEntry(ModulesEntry);
}

}  // namespace q7
