// The exports that name a setting's values and check the value of a dialog field.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/core_session.h"
#include "hostsession/companions/framework/setting_choices.h"

namespace q7 {

namespace {

// A ranged setting without names offers its numbers when there are not too many of them.
constexpr int32_t kMostNumbers = 256;
constexpr UINT kOutOfRange = UINT(CoreError::OutOfRange);

enum class EnumerationMode : UINT { FromValue = 0, FromZero = 1 };

}  // namespace

extern "C" {

// No setting of this core holds others back.
BOOL WINAPI DependencyBlocks(Application*, UINT) { return FALSE; }

BOOL WINAPI EnumerateChoice(Instance instance, UINT setting, LONG* value, UINT_PTR* cursor, UINT mode) {
  const SettingRow* row = FindSession(instance) ? FindSetting(setting) : nullptr;
  if (!row || !value || !cursor || row->kind != SettingKind::Number) return FALSE;
  const auto choices = ChoicesOf(setting);
  if (!choices.empty()) {
    if (*cursor >= choices.size()) return FALSE;
    *value = choices[*cursor].value;
    ++*cursor;
    return TRUE;
  }
  if (!(row->flags & kRanged) || int64_t(row->maximum) - row->minimum >= kMostNumbers) return FALSE;
  // The value holds the choice given last.
  const int64_t first = EnumerationMode(mode) == EnumerationMode::FromZero ? 0 : int64_t(*value);
  const int64_t next = *cursor == 0 ? std::max<int64_t>(first, row->minimum) : int64_t(*value) + 1;
  if (next > row->maximum) return FALSE;
  *value = LONG(next);
  ++*cursor;
  return TRUE;
}

// The words hold (setting, value).
UINT WINAPI GetValueName(Instance instance, UINT, UINT, const INT_PTR* pair, char* buffer, UINT size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  if (!FindSession(instance) || !pair) return 0;
  const auto choices = ChoicesOf(UINT(pair[0]));
  const auto found = std::ranges::find(choices, LONG(pair[1]), &SettingChoice::value);
  const std::string name = found != choices.end() ? std::string{found->name} : std::to_string(LONG(pair[1]));
  return UINT(base::CopyText({buffer, size}, name));
}

UINT WINAPI GetValueStatementName(Instance instance, UINT, UINT, const INT_PTR* pair, char* buffer, UINT size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = 0;
  if (!FindSession(instance) || !pair || !FindSetting(UINT(pair[0]))) return 0;
  return UINT(base::CopyText({buffer, size}, ValueStatementName(UINT(pair[0]), int32_t(pair[1]))));
}

BOOL WINAPI IsBooleanSetting(Instance instance, UINT, UINT, const INT_PTR* pair, char*) {
  return FindSession(instance) && pair && IsBoolean(UINT(pair[0]));
}

BOOL WINAPI CheckFieldValue(Application* application, HWND dialog, int controlId, UINT setting) {
  Session* session = FindSession(application);
  const SettingRow* row = FindSetting(setting);
  if (!session || !row || !dialog || !IsWindow(dialog)) return FALSE;
  char text[261] = "";
  GetDlgItemTextA(dialog, controlId, text, sizeof text);
  bool valid = true;
  if (row->kind == SettingKind::Number) {
    const std::string_view value = base::Trim(text);
    const auto number = base::ParseNumber<int64_t>(value);
    valid = number && (!(row->flags & kRanged) || (*number >= row->minimum && *number <= row->maximum));
  } else if (row->kind == SettingKind::Text) {
    valid = strlen(text) <= size_t(std::max(row->maximum, 0));
  }
  if (!valid) {
    char message[256] = "";
    LoadStringA(win::ThisModule(), kOutOfRange, message, sizeof message);
    MessageBoxA(dialog, message, row->description.data(), MB_ICONEXCLAMATION | MB_OK);
    SetFocus(GetDlgItem(dialog, controlId));
  }
  return valid;
}

}  // extern "C"

}  // namespace q7
