#include "hostsession/shell/automation/conversions.h"

#include <cstring>

namespace hostsession::automation {
namespace {

// The core's string group and id of the default file filter list.
constexpr int kFilterGroup = 34;
constexpr int kFilterList = 1;

bool IsOmitted(const VARIANT& value) { return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND; }

}  // namespace

BSTR AnsiToBstr(const char* text) {
  if (!text) return nullptr;
  const int length = lstrlenA(text);
  const int characters = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, length, nullptr, 0);
  BSTR converted = SysAllocStringLen(nullptr, characters);
  if (!converted) return nullptr;
  if (length && MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, length, converted, characters) != characters) {
    SysFreeString(converted);
    return nullptr;
  }
  return converted;
}

BSTR AnsiToBstrLen(const char* text, size_t count) {
  if (count == 0) return nullptr;
  BSTR converted = SysAllocStringLen(nullptr, static_cast<UINT>(count));
  if (!converted) return nullptr;
  std::memset(converted, 0, count * sizeof(OLECHAR));
  if (text) {
    const int characters = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, static_cast<int>(count), nullptr, 0);
    if (characters > 0 && static_cast<size_t>(characters) <= count) {
      MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, static_cast<int>(count), converted, characters);
    }
  }
  return converted;
}

char* BstrToAnsi(Core& core, BSTR text) {
  if (!text) return nullptr;
  const int length = static_cast<int>(SysStringLen(text));
  const int bytes =
      WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DISCARDNS, text, length, nullptr, 0, nullptr, nullptr);
  char* converted = core.Allocate(static_cast<size_t>(bytes) + 1);
  if (!converted) return nullptr;
  if (length && WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DISCARDNS, text, length, converted, bytes, nullptr,
                                    nullptr) != bytes) {
    core.Free(converted);
    return nullptr;
  }
  return converted;
}

char* BstrToAnsiLen(Core& core, BSTR text, size_t count) {
  char* converted = core.Allocate(count + 1);
  if (!converted || !text || count == 0) return converted;
  const int length = static_cast<int>(SysStringLen(text));
  // A character that would not fit whole is left out.
  for (int characters = length; characters > 0; --characters) {
    const int bytes =
        WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DISCARDNS, text, characters, nullptr, 0, nullptr, nullptr);
    if (bytes > 0 && static_cast<size_t>(bytes) <= count) {
      WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK | WC_DISCARDNS, text, characters, converted, bytes, nullptr,
                          nullptr);
      break;
    }
  }
  return converted;
}

char* DupAnsi(Core& core, const char* text) { return text ? DupAnsiLen(core, text, std::strlen(text)) : nullptr; }

char* DupAnsiLen(Core& core, const char* text, size_t count) {
  if (count == 0 || !text) return nullptr;
  char* copy = core.Allocate(count + 1);
  if (copy) std::memcpy(copy, text, count);
  return copy;
}

char* ResizeAnsi(Core& core, char* text, size_t count) {
  char* resized = core.Resize(text, count + 1);
  if (resized) resized[count] = '\0';
  return resized;
}

void FreeAnsi(Core& core, char* text) {
  if (text) core.Free(text);
}

void SetBstrFromAnsi(Core& core, BSTR& variable, char* text, size_t count) {
  BSTR earlier = variable;
  variable = AnsiToBstrLen(text, count);
  FreeAnsi(core, text);
  SysFreeString(earlier);
}

void SetBstrFromAnsiZ(Core& core, BSTR& variable, char* text) {
  BSTR earlier = variable;
  variable = AnsiToBstr(text);
  FreeAnsi(core, text);
  SysFreeString(earlier);
}

std::optional<char*> VariantToAnsi(Core& core, const VARIANT& value, const char* fallback) {
  if (IsOmitted(value)) return DupAnsi(core, fallback);
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&value), 0, VT_BSTR))) return std::nullopt;
  char* converted = BstrToAnsi(core, text.bstrVal);
  VariantClear(&text);
  return converted;
}

std::optional<short> VariantToShort(const VARIANT& value, short fallback) {
  if (IsOmitted(value)) return fallback;
  VARIANT number;
  VariantInit(&number);
  if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_I2))) return std::nullopt;
  return number.iVal;
}

char* SplitCoreList(Core& core) {
  std::string list = core.CoreString(kFilterGroup, kFilterList);
  if (list.size() > MAX_PATH - 1) list.resize(MAX_PATH - 1);
  if (list.empty()) return nullptr;
  const char separator = list.back();
  for (char& c : list) {
    if (c == separator) c = '\0';
  }
  return DupAnsiLen(core, list.data(), list.size());
}

bool SplitAtCommas(Core& core, char*& text) {
  if (!text) return false;
  const size_t length = std::strlen(text);
  char* resized = ResizeAnsi(core, text, length + 1);
  if (!resized) return false;
  text = resized;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == ',') text[i] = '\0';
  }
  return true;
}

}  // namespace hostsession::automation
