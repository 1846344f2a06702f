// The exports that read and change settings.
#include <windows.h>

#include <algorithm>

#include "base/text.h"
#include "hostsession/companions/framework/core_session.h"
#include "hostsession/companions/framework/setting_choices.h"

namespace q7 {

namespace {

const SettingRow* RowOf(Instance instance, UINT setting) {
  return FindSession(instance) ? FindSetting(setting) : nullptr;
}

}  // namespace

extern "C" {

LONG WINAPI GetNumber(Application* application, UINT setting) {
  Session* session = FindSession(application);
  return session ? session->application.store.Number(setting).value_or(0) : 0;
}

LONG WINAPI SetNumber(Application* application, UINT setting, LONG value) {
  Session* session = FindSession(application);
  return session ? session->application.store.SetNumber(setting, value).value_or(0) : 0;
}

BOOL WINAPI GetString(Application* application, UINT setting, char* buffer, UINT size) {
  Session* session = FindSession(application);
  if (!session || !buffer || size == 0) return FALSE;
  const auto text = session->application.store.Text(setting);
  if (!text) return FALSE;
  base::CopyText({buffer, size}, *text);
  return TRUE;
}

BOOL WINAPI SetString(Application* application, UINT setting, const char* text) {
  Session* session = FindSession(application);
  return session && session->application.store.SetText(setting, text ? text : "");
}

UINT WINAPI GetBinary(Application* application, UINT setting, void* buffer, UINT size) {
  Session* session = FindSession(application);
  if (!session || !buffer) return 0;
  const auto bytes = session->application.store.Binary(setting);
  if (!bytes) return 0;
  const size_t count = std::min<size_t>(size, bytes->size());
  std::copy_n(bytes->begin(), count, static_cast<uint8_t*>(buffer));
  return UINT(count);
}

BOOL WINAPI SetBinary(Application* application, UINT setting, const void* bytes, UINT size) {
  Session* session = FindSession(application);
  if (!session || (!bytes && size)) return FALSE;
  return session->application.store.SetBinary(setting, {static_cast<const uint8_t*>(bytes), size});
}

BOOL WINAPI RegisterSettingCallback(Application* application, UINT setting, SettingCallback callback) {
  Session* session = FindSession(application);
  if (!session || !callback || !FindSetting(setting)) return FALSE;
  session->application.callbacks.emplace(setting, callback);
  return TRUE;
}

BOOL WINAPI UnregisterSettingCallback(Application* application, UINT setting, SettingCallback callback) {
  Session* session = FindSession(application);
  if (!session) return FALSE;
  auto& callbacks = session->application.callbacks;
  const auto [first, last] = callbacks.equal_range(setting);
  for (auto it = first; it != last; ++it) {
    if (it->second == callback) {
      callbacks.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL WINAPI CanChangeSetting(Application* application, UINT setting) {
  return GetSettingState(application, setting) == UINT(SettingState::Changeable);
}

UINT WINAPI GetSettingState(Application* application, UINT setting) {
  Session* session = FindSession(application);
  return session ? UINT(StateOf(session->application, setting)) : UINT(SettingState::Unknown);
}

BOOL WINAPI DisableSetting(Application* application, UINT setting, BOOL available) {
  Session* session = FindSession(application);
  if (!session) return FALSE;
  if (available) {
    session->application.unavailable.erase(setting);
  } else {
    session->application.unavailable.insert(setting);
  }
  return TRUE;
}

UINT WINAPI GetSettingKind(Instance instance, UINT setting) {
  const SettingRow* row = RowOf(instance, setting);
  return row ? UINT(row->kind) : UINT(SettingKind::None);
}

BOOL WINAPI IsSettingViaCommand(Instance instance, UINT setting) {
  const SettingRow* row = RowOf(instance, setting);
  return row && (row->flags & kViaCommand);
}

BOOL WINAPI IsSettingPasswordLike(Instance instance, UINT setting) {
  const SettingRow* row = RowOf(instance, setting);
  return row && (row->flags & kPasswordLike);
}

// A number whose values have names is chosen among them, not typed within its range.
BOOL WINAPI IsSettingRanged(Instance instance, UINT setting) {
  const SettingRow* row = RowOf(instance, setting);
  return row && (row->flags & kRanged) && ChoicesOf(setting).empty();
}

LONG WINAPI GetSettingMinimum(Instance instance, UINT setting, LONG* minimum, void*, void*) {
  const SettingRow* row = RowOf(instance, setting);
  const LONG value = !row ? 0 : row->kind == SettingKind::Number ? row->minimum : 0;
  if (minimum) *minimum = value;
  return value;
}

// For a text, its longest length.
LONG WINAPI GetSettingMaximum(Instance instance, UINT setting, LONG* maximum, void*, void*) {
  const SettingRow* row = RowOf(instance, setting);
  const LONG value = row ? row->maximum : 0;
  if (maximum) *maximum = value;
  return value;
}

}  // extern "C"

SettingState StateOf(const Application& application, uint32_t setting) {
  if (application.unavailable.contains(setting)) return SettingState::Unavailable;
  const SettingRow* row = FindSetting(setting);
  if (!row) return SettingState::Unknown;
  return row->flags & kReadOnly ? SettingState::ReadOnly : SettingState::Changeable;
}

}  // namespace q7
