// The exports that list a session's settings with their names and reference values, for the setting dialogs.
#include <windows.h>

#include <string>

#include "base/text.h"
#include "hostsession/companions/framework/core_session.h"

namespace q7 {

namespace {

bool Listed(const SettingRow& row) { return !(row.flags & kTransient); }

enum class ReferenceStore : UINT { Default = 0, Profile = 1, Start = 2 };

// A reference value: the default, the value last written to the profile, or the value when the session started.
BOOL ReferenceValue(Instance instance, UINT setting, LONG* number, char* buffer, UINT size, ReferenceStore store) {
  Session* session = FindSession(instance);
  const SettingRow* row = FindSetting(setting);
  if (!session || !row) return FALSE;
  if (buffer && size) buffer[0] = 0;
  const auto& saved = store == ReferenceStore::Default ? session->defaults
                      : store == ReferenceStore::Start ? session->startValues
                                                       : session->savedValues;
  const auto found = saved.find(setting);
  if (row->kind == SettingKind::Number) {
    const LONG value = found != saved.end() ? found->second.number : row->defaultNumber;
    if (number) *number = value;
  } else if (buffer && size) {
    base::CopyText({buffer, size}, found != saved.end() ? found->second.text : std::string{row->defaultText});
  }
  return TRUE;
}

}  // namespace

extern "C" {

UINT WINAPI GetSettingCount(Instance instance) {
  if (!FindSession(instance)) return 0;
  UINT count = 0;
  for (const SettingRow& row : SettingRows()) count += Listed(row) ? 1 : 0;
  return count;
}

UINT WINAPI EnumerateSettings(Instance instance, SettingVisitor visit, LPARAM context) {
  if (!FindSession(instance) || !visit) return 0;
  UINT count = 0;
  for (const SettingRow& row : SettingRows()) {
    if (!Listed(row)) continue;
    ++count;
    if (!visit(instance, UINT(row.id), context)) break;
  }
  return count;
}

UINT WINAPI GetSettingDescription(Instance instance, UINT setting, char* buffer, UINT size) {
  const SettingRow* row = FindSession(instance) ? FindSetting(setting) : nullptr;
  if (!row || !buffer || size == 0) return 0;
  return UINT(base::CopyText({buffer, size}, row->description));
}

// Style 2 gives the name that an assignment uses, 0 the one that a call takes as its first argument; they are the
// same, as in Port = 23 and SetNumber(Port, 23), so that a command text can name the setting either way.
UINT WINAPI GetSettingStatementName(Instance instance, UINT setting, UINT, char* buffer, UINT size) {
  const SettingRow* row = FindSession(instance) ? FindSetting(setting) : nullptr;
  if (!row || !buffer || size == 0) return 0;
  return UINT(base::CopyText({buffer, size}, row->name));
}

UINT WINAPI ReportSettingStatement(Instance instance, UINT setting, UINT note, const char* statement, char* buffer,
                                   UINT size) {
  if (!FindSession(instance) || !FindSetting(setting) || !buffer || size == 0) return 0;
  buffer[0] = 0;
  if (note != UINT(StatementNote::FeatureOff) && note != UINT(StatementNote::SetByCore)) return 0;
  char text[512] = "";
  GetErrorText(instance, note, text, sizeof text);
  return UINT(base::CopyText({buffer, size}, base::ReplaceAll(text, "%s", statement ? statement : "")));
}

BOOL WINAPI GetSettingDefault(Instance instance, UINT setting, LONG* number, char* buffer, UINT size) {
  return ReferenceValue(instance, setting, number, buffer, size, ReferenceStore::Default);
}

BOOL WINAPI GetSettingStartValue(Instance instance, UINT setting, LONG* number, char* buffer, UINT size) {
  return ReferenceValue(instance, setting, number, buffer, size, ReferenceStore::Start);
}

BOOL WINAPI GetSettingSavedValue(Instance instance, UINT setting, LONG* number, char* buffer, UINT size) {
  return ReferenceValue(instance, setting, number, buffer, size, ReferenceStore::Profile);
}

}  // extern "C"

}  // namespace q7
