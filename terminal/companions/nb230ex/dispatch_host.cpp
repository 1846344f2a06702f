#include "terminal/companions/nb230ex/dispatch_host.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "base/win/unicode.h"

namespace nb230ex {
namespace {

std::map<LONG, nb::ArrayRef>& LentArrays() {
  static std::map<LONG, nb::ArrayRef> arrays;
  return arrays;
}

// Lends an array for the length of one call; the number is never used twice.
LONG LendArray(const nb::ArrayRef& array) {
  static LONG next = 0;
  LentArrays()[++next] = array;
  return next;
}

VARIANT ToVariant(const nb::Value& value, std::vector<LONG>& lent) {
  VARIANT variant;
  VariantInit(&variant);
  if (const auto* integer = std::get_if<int64_t>(&value)) {
    if (*integer >= INT_MIN && *integer <= INT_MAX) {
      variant.vt = VT_I4;
      variant.lVal = static_cast<LONG>(*integer);
    } else {
      variant.vt = VT_R8;
      variant.dblVal = static_cast<double>(*integer);
    }
  } else if (const auto* number = std::get_if<double>(&value)) {
    variant.vt = VT_R8;
    variant.dblVal = *number;
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    const std::wstring wide = win::ToWide(*text);
    variant.vt = VT_BSTR;
    variant.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  } else if (const auto* truth = std::get_if<bool>(&value)) {
    variant.vt = VT_BOOL;
    variant.boolVal = *truth ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const auto* object = std::get_if<nb::ObjectRef>(&value)) {
    variant.vt = VT_DISPATCH;
    variant.pdispVal = static_cast<IDispatch*>(object->handle);
    if (variant.pdispVal) variant.pdispVal->AddRef();
  } else if (const auto* array = std::get_if<nb::ArrayRef>(&value)) {
    variant.vt = terminal::nb::kEngineArrayType;
    variant.lVal = LendArray(*array);
    lent.push_back(variant.lVal);
  } else {
    // An argument left out.
    variant.vt = VT_ERROR;
    variant.scode = DISP_E_PARAMNOTFOUND;
  }
  return variant;
}

nb::Value FromVariant(VARIANT& variant, std::vector<IDispatch*>& held) {
  switch (variant.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return nb::Empty{};
    case VT_BOOL:
      return variant.boolVal != VARIANT_FALSE;
    case VT_BSTR:
      return win::ToAnsi(std::wstring_view{variant.bstrVal, SysStringLen(variant.bstrVal)});
    case VT_DISPATCH:
      if (variant.pdispVal) {
        variant.pdispVal->AddRef();
        held.push_back(variant.pdispVal);
      }
      return nb::ObjectRef{variant.pdispVal};
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_CY: {
      VARIANT number;
      VariantInit(&number);
      if (FAILED(VariantChangeType(&number, &variant, 0, VT_R8))) return nb::Empty{};
      return number.dblVal;
    }
    default: {
      VARIANT integer;
      VariantInit(&integer);
      if (FAILED(VariantChangeType(&integer, &variant, 0, VT_I8))) return nb::Empty{};
      return static_cast<int64_t>(integer.llVal);
    }
  }
}

struct NamedKey {
  std::string_view name;
  BYTE key;
  bool extended;  // the grey key, not the keypad's
};

constexpr NamedKey kNamedKeys[] = {
    {"BACKSPACE", VK_BACK, false},    {"BS", VK_BACK, false},          {"BKSP", VK_BACK, false},
    {"BREAK", VK_CANCEL, true},       {"CAPSLOCK", VK_CAPITAL, false}, {"DELETE", VK_DELETE, true},
    {"DEL", VK_DELETE, true},         {"DOWN", VK_DOWN, true},         {"END", VK_END, true},
    {"ENTER", VK_RETURN, false},      {"ESC", VK_ESCAPE, false},       {"ESCAPE", VK_ESCAPE, false},
    {"HELP", VK_HELP, false},         {"HOME", VK_HOME, true},         {"INSERT", VK_INSERT, true},
    {"INS", VK_INSERT, true},         {"LEFT", VK_LEFT, true},         {"NUMLOCK", VK_NUMLOCK, true},
    {"PGDN", VK_NEXT, true},          {"PGUP", VK_PRIOR, true},        {"RIGHT", VK_RIGHT, true},
    {"SCROLLLOCK", VK_SCROLL, false}, {"TAB", VK_TAB, false},          {"UP", VK_UP, true},
};
constexpr int kFunctionKeys = 16;

void PressKey(const NamedKey& key) {
  const auto scan = static_cast<BYTE>(MapVirtualKeyA(key.key, MAPVK_VK_TO_VSC));
  const DWORD extended = key.extended ? KEYEVENTF_EXTENDEDKEY : 0;
  keybd_event(key.key, scan, extended, 0);
  keybd_event(key.key, scan, extended | KEYEVENTF_KEYUP, 0);
}

void TypeCharacter(char c) {
  const SHORT key = VkKeyScanA(c);
  if (key == -1) return;
  const bool shift = (key & 0x100) != 0;
  if (shift) keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event(static_cast<BYTE>(key & 0xFF), 0, 0, 0);
  keybd_event(static_cast<BYTE>(key & 0xFF), 0, KEYEVENTF_KEYUP, 0);
  if (shift) keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
}

std::optional<NamedKey> FindNamedKey(std::string_view name) {
  const auto same = [&](std::string_view other) {
    return std::ranges::equal(name, other, [](char a, char b) { return std::toupper(a) == std::toupper(b); });
  };
  for (const NamedKey& key : kNamedKeys) {
    if (same(key.name)) return key;
  }
  for (int i = 1; i <= kFunctionKeys; ++i) {
    if (same("F" + std::to_string(i))) return NamedKey{"", static_cast<BYTE>(VK_F1 + i - 1), false};
  }
  return std::nullopt;
}

struct KeyPresses {
  NamedKey key;
  int count;
};

// "{NAME}" or "{NAME count}", such as "{F5}" or "{LEFT 3}", at the start of the text, which moves past it.
std::optional<KeyPresses> TakeNamedKey(std::string_view& text) {
  constexpr int kMostPresses = 255;
  if (!text.starts_with('{')) return std::nullopt;
  const size_t close = text.find('}', 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inside = text.substr(1, close - 1);
  int count = 1;
  if (const size_t blank = inside.find(' '); blank != std::string_view::npos) {
    const std::string_view digits = inside.substr(blank + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error != std::errc{} || end != digits.data() + digits.size() || count < 0 || count > kMostPresses)
      return std::nullopt;
    inside = inside.substr(0, blank);
  }
  const auto key = FindNamedKey(inside);
  if (!key) return std::nullopt;
  text.remove_prefix(close + 1);
  return KeyPresses{*key, count};
}

}  // namespace

std::optional<terminal::nb::ServiceRecord> AskProgram(const SessionState& session, terminal::nb::ServiceRequest kind,
                                                      const terminal::nb::ServiceRecord& request) {
  using terminal::nb::ServiceRecord;
  static const UINT message = RegisterWindowMessageA(terminal::nb::kServiceMessage);
  if (!session.owner || !session.hostContext) return std::nullopt;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ServiceRecord));
  if (!block) return std::nullopt;
  if (auto* record = static_cast<ServiceRecord*>(GlobalLock(block))) {
    // The engine frees its own block; the answer is copied out first. Only a run and a stop name the requester.
    *record = request;
    record->freeAfter = 0;
    const bool named = kind == terminal::nb::ServiceRequest::RunScript || kind == terminal::nb::ServiceRequest::Stop;
    record->requester = named ? session.hostContext : nullptr;
    GlobalUnlock(block);
  }
  SendMessageA(session.owner, message, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(block));
  std::optional<ServiceRecord> answer;
  if (const auto* record = static_cast<const ServiceRecord*>(GlobalLock(block))) {
    answer = *record;
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return answer;
}

std::string ProgramName(const SessionState& session) {
  const auto answer = AskProgram(session, terminal::nb::ServiceRequest::ProductName);
  if (!answer) return "BASIC";
  return std::string{answer->text, strnlen(answer->text, sizeof answer->text)};
}

const nb::ArrayRef* FindLentArray(const VARIANT& array) {
  if (array.vt != terminal::nb::kEngineArrayType) return nullptr;
  const auto found = LentArrays().find(array.lVal);
  return found == LentArrays().end() ? nullptr : &found->second;
}

VARIANT ElementVariant(const nb::Value& value) {
  if (std::holds_alternative<nb::Empty>(value)) {
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_BSTR;
    variant.bstrVal = SysAllocString(L"");
    return variant;
  }
  // An array inside an array is not lent: its element reads as a type that no member takes.
  if (std::holds_alternative<nb::ArrayRef>(value)) {
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_ERROR;
    variant.scode = DISP_E_TYPEMISMATCH;
    return variant;
  }
  std::vector<LONG> unused;
  return ToVariant(value, unused);
}

DispatchHost::~DispatchHost() {
  for (IDispatch* object : held_) object->Release();
}

std::optional<nb::ObjectRef> DispatchHost::GlobalObject(std::string_view name) {
  if (name != "APPLICATION" || !session_.application || !*session_.application) return std::nullopt;
  return nb::ObjectRef{*session_.application};
}

std::optional<nb::Value> DispatchHost::Invoke(nb::ObjectRef object, std::string_view member,
                                              std::vector<nb::Value>& arguments, nb::Access access,
                                              std::string& error) {
  auto* dispatch = static_cast<IDispatch*>(object.handle);
  std::wstring name = win::ToWide(member);
  LPOLESTR names[] = {name.data()};
  DISPID id = 0;
  if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
    error = "The object has no member " + std::string{member};
    return std::nullopt;
  }
  // Automation takes the arguments last first.
  std::vector<VARIANT> variants;
  std::vector<LONG> lent;
  for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
    variants.push_back(ToVariant(*argument, lent));
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{variants.data(), nullptr, static_cast<UINT>(variants.size()), 0};
  WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  if (access == nb::Access::Put) {
    parameters.rgdispidNamedArgs = &putId;
    parameters.cNamedArgs = 1;
    flags = DISPATCH_PROPERTYPUT;
  }
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception{};
  session_.raised.reset();
  const HRESULT status = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                          access == nb::Access::Put ? nullptr : &result, &exception, nullptr);
  for (VARIANT& variant : variants) {
    if (variant.vt == terminal::nb::kEngineArrayType) variant.vt = VT_EMPTY;
    VariantClear(&variant);
  }
  for (const LONG number : lent) LentArrays().erase(number);
  // A member of the program's own instance raises its error through RaiseError, and the call itself succeeds.
  if (SUCCEEDED(status) && session_.raised) {
    failureNumber_ = *std::exchange(session_.raised, std::nullopt);
    terminal::nb::ServiceRecord request{};
    request.errorCode = static_cast<std::uint16_t>(failureNumber_);
    const auto answer = AskProgram(session_, terminal::nb::ServiceRequest::ErrorText, request);
    error = answer && answer->error.text[0]
                ? std::string{answer->error.text, strnlen(answer->error.text, sizeof answer->error.text)}
                : "The call of " + std::string{member} + " failed";
    VariantClear(&result);
    return std::nullopt;
  }
  if (FAILED(status)) {
    // The program's members raise their errors by number, which is what scripts compare with the vcErr constants.
    failureNumber_ = status == DISP_E_EXCEPTION && exception.wCode != 0 ? static_cast<int>(exception.wCode)
                                                                        : static_cast<int>(nb::kErrorObjectFailed);
    if (status == DISP_E_EXCEPTION && exception.bstrDescription) {
      error = win::ToAnsi(std::wstring_view{exception.bstrDescription, SysStringLen(exception.bstrDescription)});
    } else {
      error = "The call of " + std::string{member} + " failed";
    }
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    return std::nullopt;
  }
  nb::Value value = FromVariant(result, held_);
  VariantClear(&result);
  return value;
}

std::optional<int64_t> DispatchHost::Constant(std::string_view name) {
  const auto found = session_.constants.find(std::string{name});
  if (found == session_.constants.end()) return std::nullopt;
  return found->second;
}

// The program's idle work runs here; it answers that the script is to end when the user stops it.
bool DispatchHost::MayGoOn() {
  if (!session_.yield) return true;
  const int answer = session_.yield(0, session_.hostContext, 0, 0);
  return answer != terminal::nb::kYieldAbort && answer != terminal::nb::kYieldStopped;
}

int DispatchHost::ShowMessage(const std::string& text, const std::string& title, int style) {
  const std::string caption = title.empty() ? ProgramName(session_) : title;
  return MessageBoxA(session_.owner, text.c_str(), caption.c_str(), static_cast<UINT>(style));
}

void DispatchHost::SendKeys(const std::string& keys) {
  for (std::string_view rest = keys; !rest.empty();) {
    if (const auto named = TakeNamedKey(rest)) {
      for (int i = 0; i < named->count; ++i) PressKey(named->key);
      continue;
    }
    // A brace around one character, such as "{{}", stands for that character.
    const bool braced = rest.size() >= 3 && rest[0] == '{' && rest[2] == '}';
    TypeCharacter(braced ? rest[1] : rest[0]);
    rest.remove_prefix(braced ? 3 : 1);
  }
}

}  // namespace nb230ex
