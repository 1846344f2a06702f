#include "hostsession/shell/automation/document.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/win/unicode.h"
#include "hostsession/shell/automation/conversions.h"

namespace hostsession::automation {
namespace {

using shell::CommandOrigin;
using shell::CoreError;
using shell::Setting;

constexpr const char* kErrorSource = "Vantorel for IBM";
// Room for an error's text in an exception, and in the answer of the member that asks for one.
constexpr size_t kErrorTextSize = 132;
constexpr size_t kErrorMemberTextSize = 129;
// A text result of a getter.
constexpr size_t kStringResultSize = kTextResultCapacity + 1;
// Commands that run asynchronously, and what they start.
constexpr int kUploadCommand = 222;
constexpr int kDownloadCommand = 223;
constexpr int kTransferStart = 229;
constexpr int kTransferProgress = 236;
constexpr int kUploadObject = 44;
constexpr int kDownloadObject = 45;
constexpr int kUploadKind = 91;
constexpr int kDownloadKind = 90;
constexpr int kProgressSetting = 448;
// The BASIC engine's error when the session closes under a running script.
constexpr int kScriptClosed = -1005;
// The first and second text of a long text member's callback.
constexpr int kLongTextFirstRoom = 1024;

VARIANT Empty() {
  VARIANT value;
  VariantInit(&value);
  return value;
}

VARIANT Number(LONG number) {
  VARIANT value = Empty();
  value.vt = VT_I4;
  value.lVal = number;
  return value;
}

VARIANT Text(BSTR text) {
  VARIANT value = Empty();
  value.vt = VT_BSTR;
  value.bstrVal = text;
  return value;
}

bool IsText(VARTYPE type) { return type == VT_BSTR || type == (VT_BYREF | VT_BSTR); }
bool IsNumberAddress(VARTYPE type) { return type == (VT_BYREF | VT_I2) || type == (VT_BYREF | VT_I4); }

// Whether an argument of that type may stand where the core expects a parameter of this type.
bool Fits(shell::ParameterType expected, VARTYPE type) {
  switch (expected) {
    case shell::ParameterType::Text:
      return IsText(type);
    case shell::ParameterType::Address:
      return IsNumberAddress(type);
    case shell::ParameterType::TextBuffer:
      return type == (VT_BYREF | VT_BSTR);
    case shell::ParameterType::Number:
    case shell::ParameterType::Boolean:
      return type == VT_I2 || type == VT_I4;
  }
  return false;
}

}  // namespace

class Document::CommandScope {
 public:
  explicit CommandScope(shell::Core& core)
      : core_(core), saved_(core.SetNumber(static_cast<int>(Setting::CommandResult), 0)) {}
  ~CommandScope() { core_.SetNumber(static_cast<int>(Setting::CommandResult), saved_); }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

  int Result() const { return core_.GetNumber(static_cast<int>(Setting::CommandResult)); }

 private:
  shell::Core& core_;
  int saved_;
};

Document::Document(shell::Core& core, Identity identity, BasicEngine* engine)
    : core_(core), identity_(identity), dual_{DualInterfaceTable(), this}, engine_(engine) {}

Document::~Document() {
  // Transfers still queued end without this object.
  for (Completion* completion : transfers_) completion->document = nullptr;
  if (!transfers_.empty()) core_.UnwatchSetting(kProgressSetting, &Document::OnProgress, this);
  SysFreeString(exception_.bstrSource);
  SysFreeString(exception_.bstrDescription);
}

HRESULT Document::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = FindInterface(iid);
  if (!*out) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

void* Document::FindInterface(REFIID iid) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kSessionInterfaceId || iid == kSessionDispatchId) {
    return &dual_;
  }
  return nullptr;
}

ULONG Document::AddRef() { return ++references_; }

ULONG Document::Release() {
  const ULONG left = --references_;
  if (left == 0) {
    typeInfo_.Reset();
    tableInfo_.Reset();
    if (identity_.mainWindow && IsWindow(identity_.mainWindow)) PostMessageA(identity_.mainWindow, WM_CLOSE, 0, 0);
    delete this;
  }
  return left;
}

bool Document::SetTypeInfo(ITypeInfo* info) {
  typeInfo_ = info;
  tableInfo_.Reset();
  HREFTYPE table = 0;
  if (info && SUCCEEDED(info->GetRefTypeOfImplType(UINT(-1), &table))) info->GetRefTypeInfo(table, tableInfo_.Put());
  return bool(tableInfo_);
}

HRESULT Document::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT Document::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return typeInfo_.CopyTo(out);
}

HRESULT Document::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!typeInfo_) return DISP_E_UNKNOWNNAME;
  return DispGetIDsOfNames(typeInfo_.Get(), names, count, ids);
}

bool Document::Refused() {
  if (identity_.internal || core_.AutomationPermitted()) return false;
  RaiseAutomationError(static_cast<int>(CoreError::AutomationForbidden));
  return true;
}

HRESULT Document::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                         EXCEPINFO* exception, UINT* argumentError) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  errorPending_ = false;
  const bool direct = (id & kDirectCommandBit) != 0;
  if (direct && (id < kFirstDirectCommand || id > kLastDirectCommand)) return DISP_E_MEMBERNOTFOUND;
  // Every outside call meets the session's permission, direct commands too.
  HRESULT outcome = S_OK;
  if (!Refused()) {
    if (direct) {
      outcome = InvokeDirect(id, parameters);
    } else {
      // The type information coerces the arguments and calls the member's slot of the interface table, which
      // leaves an error it raises for this call to report.
      const bool outer = std::exchange(invoking_, true);
      outcome = tableInfo_ ? DispInvoke(&dual_, tableInfo_.Get(), id, flags, parameters, result, nullptr, argumentError)
                           : DISP_E_MEMBERNOTFOUND;
      invoking_ = outer;
    }
  }
  if (!errorPending_) return outcome;
  errorPending_ = false;
  if (result) VariantClear(result);
  if (exception) {
    *exception = exception_;
  } else {
    SysFreeString(exception_.bstrSource);
    SysFreeString(exception_.bstrDescription);
  }
  exception_ = {};
  return DISP_E_EXCEPTION;
}

VARIANT Document::CallMember(const Member& member, const VARIANT* arguments) {
  switch (member.kind) {
    case MemberKind::Command:
      return RunCommandMember(member, arguments);
    case MemberKind::NumberGetter:
      return Number(AutomationGetNumber(member.number));
    case MemberKind::NumberSetter:
      AutomationSetNumber(member.number, arguments[0].lVal);
      return Empty();
    case MemberKind::TextGetter:
      return Text(AutomationGetString(member.number));
    case MemberKind::TextSetter:
      AutomationSetString(member.number, arguments[0].bstrVal);
      return Empty();
    default:
      return RunSpecialMember(member, arguments);
  }
}

VARIANT Document::CallMemberBySlot(const Member& member, const VARIANT* arguments) {
  // Within Invoke the permission is met already, and the error goes back to the caller.
  if (invoking_) return CallMember(member, arguments);
  errorPending_ = false;
  VARIANT value = Refused() ? Empty() : CallMember(member, arguments);
  errorPending_ = false;
  SysFreeString(exception_.bstrSource);
  SysFreeString(exception_.bstrDescription);
  exception_ = {};
  return value;
}

VARIANT Document::RunCommandMember(const Member& member, const VARIANT* arguments) {
  std::array<intptr_t, kArgumentWords> words{};
  std::array<intptr_t, kArgumentWords> discarded{};
  std::vector<char*> texts;
  intptr_t resultWord = 0;
  intptr_t capacity = 0;
  char* buffer = nullptr;
  size_t bufferRoom = 0;
  size_t next = 0;
  size_t place = 0;
  for (const char kind : member.words) {
    if (place == words.size()) break;
    switch (Word{kind}) {
      case Word::Number:
        words[place] = arguments[next++].lVal;
        break;
      case Word::Text:
        texts.push_back(BstrToAnsi(core_, arguments[next++].bstrVal));
        words[place] = reinterpret_cast<intptr_t>(texts.back());
        break;
      case Word::Zero:
        words[place] = 0;
        break;
      case Word::Result:
        words[place] = reinterpret_cast<intptr_t>(&resultWord);
        break;
      case Word::TextResult:
        capacity = kTextResultCapacity;
        bufferRoom = kTextResultCapacity;
        buffer = core_.Allocate(kStringResultSize);
        words[place] = reinterpret_cast<intptr_t>(buffer);
        break;
      case Word::SizedTextResult: {
        // The size is the member's last parameter.
        const size_t last = member.parameters.size() - 1;
        const LONG size = arguments[last].lVal;
        if (size < 0) {
          for (char* text : texts) FreeAnsi(core_, text);
          RaiseAutomationError(static_cast<int>(CoreError::BadParameter) + static_cast<int>(last));
          return Empty();
        }
        capacity = size;
        bufferRoom = static_cast<size_t>(size);
        buffer = core_.Allocate(static_cast<size_t>(size) + 1);
        words[place] = reinterpret_cast<intptr_t>(buffer);
        break;
      }
      case Word::Capacity:
        words[place] = reinterpret_cast<intptr_t>(&capacity);
        break;
      case Word::Discard:
        words[place] = reinterpret_cast<intptr_t>(&discarded[place]);
        break;
    }
    ++place;
  }
  AutomationCommand(member.number, words, false);
  for (char* text : texts) FreeAnsi(core_, text);
  if (member.result == ValueType::Text) {
    BSTR text = nullptr;
    if (buffer) {
      // The core may have written the whole room; the terminator past it is ours.
      buffer[bufferRoom] = '\0';
      SetBstrFromAnsiZ(core_, text, buffer);
    }
    return Text(text);
  }
  if (member.result == ValueType::Number) {
    const LONG value = static_cast<LONG>(resultWord);
    return Number(member.boolean && value == 1 ? VARIANT_TRUE : value);
  }
  return Empty();
}

shell::CommandOrigin Document::Origin() const {
  return identity_.internal ? CommandOrigin::Internal : CommandOrigin::Outside;
}

int Document::AutomationCommand(int command, shell::CommandWords words, bool asInternal) {
  CommandScope scope(core_);
  const shell::CommandIds ids = core_.Commands();
  const bool passThrough = command == ids.passThrough;
  const auto types = core_.CommandParameters(command);
  bool valid = true;
  for (size_t i = 0; i < types.size() && i < words.size(); ++i) {
    if (types[i] == shell::ParameterType::Boolean && words[i] == -1) words[i] = 1;
    if (passThrough || core_.ValidateParameter(command, static_cast<int>(i), words)) continue;
    core_.SetCommandError(static_cast<int>(CoreError::BadParameter) + static_cast<int>(i));
    valid = false;
    break;
  }
  if (valid) {
    CommandOrigin origin = CommandOrigin::Outside;
    if (identity_.internal || asInternal) {
      origin = CommandOrigin::Internal;
      if (command == ids.close) {
        if (engine_) {
          engine_->AbortScript();
          engine_->ReportError(kScriptClosed);
        }
        origin = CommandOrigin::Menu;
      }
    }
    if (command == kUploadCommand || command == kDownloadCommand) {
      RunAsynchronous(command, words);
    } else {
      RunCommandWords(command, words, origin);
    }
  }
  if (const int error = core_.CommandError()) RaiseAutomationError(error);
  return scope.Result();
}

void Document::RunCommandWords(int command, shell::CommandWords words, shell::CommandOrigin origin) {
  core_.RunCommand(command, origin, shell::CommandMode::Immediate, words);
  core_.ProcessCommands(shell::ProcessMode::Pending);
}

int Document::SessionLetterWord() {
  char letter[2] = {};
  core_.GetString(static_cast<int>(Setting::SessionLetter), letter);
  return static_cast<unsigned char>(letter[0]) * 256;
}

void Document::RunAsynchronous(int command, shell::CommandWords words) {
  const int kind = command == kUploadCommand ? kUploadKind : kDownloadKind;
  intptr_t start[kArgumentWords] = {words.size() > 5 ? words[5] : 0, kind, words.size() > 6 ? words[6] : 0};
  core_.RunCommand(kTransferStart, CommandOrigin::Internal, shell::CommandMode::Immediate, start);
  auto* completion = new Completion{this, kind, {}};
  std::array<intptr_t, kArgumentWords> queued{};
  std::copy_n(words.begin(), std::min(words.size(), queued.size()), queued.begin());
  const auto types = core_.CommandParameters(command);
  for (size_t i = 0; i < types.size() && i < queued.size(); ++i) {
    if (types[i] != shell::ParameterType::Text || !queued[i]) continue;
    queued[i] =
        reinterpret_cast<intptr_t>(completion->texts.emplace_back(reinterpret_cast<const char*>(queued[i])).c_str());
  }
  // One progress routine serves every transfer that runs.
  if (transfers_.empty()) core_.WatchSetting(kProgressSetting, &Document::OnProgress, this);
  transfers_.push_back(completion);
  if (!core_.QueueCommand(command == kUploadCommand ? kUploadObject : kDownloadObject, CommandOrigin::Menu, queued,
                          &Document::OnCompleted, completion)) {
    ForgetTransfer(completion);
    delete completion;
  }
}

void Document::OnProgress(void* context, int, int value) {
  auto* document = static_cast<Document*>(context);
  intptr_t words[kArgumentWords] = {0, 1, value, document->SessionLetterWord()};
  document->core_.RunCommand(kTransferProgress, CommandOrigin::Internal, shell::CommandMode::Immediate, words);
}

void Document::OnCompleted(void* context, int result) {
  const std::unique_ptr<Completion> completion{static_cast<Completion*>(context)};
  if (completion->document) completion->document->FinishTransfer(completion.get(), result);
}

void Document::FinishTransfer(Completion* completion, int result) {
  intptr_t words[kArgumentWords] = {result, 0, core_.CommandError(), SessionLetterWord() + 1};
  core_.RunCommand(kTransferProgress, CommandOrigin::Internal, shell::CommandMode::Immediate, words);
  ForgetTransfer(completion);
}

void Document::ForgetTransfer(Completion* completion) {
  std::erase(transfers_, completion);
  if (transfers_.empty()) core_.UnwatchSetting(kProgressSetting, &Document::OnProgress, this);
}

int Document::AutomationSetString(int setting, BSTR text) {
  CommandScope scope(core_);
  char* converted = BstrToAnsi(core_, text);
  intptr_t words[kArgumentWords] = {setting, reinterpret_cast<intptr_t>(converted)};
  RunCommandWords(core_.Commands().setString, words, Origin());
  FreeAnsi(core_, converted);
  if (const int error = core_.CommandError()) RaiseAutomationError(error);
  return scope.Result();
}

BSTR Document::AutomationGetString(int setting) {
  CommandScope scope(core_);
  char buffer[kStringResultSize] = {};
  intptr_t length = kStringResultSize;
  intptr_t words[kArgumentWords] = {setting, reinterpret_cast<intptr_t>(buffer), reinterpret_cast<intptr_t>(&length)};
  RunCommandWords(core_.Commands().getString, words, Origin());
  buffer[kStringResultSize - 1] = '\0';
  if (const int error = core_.CommandError()) RaiseAutomationError(error);
  return AnsiToBstr(buffer);
}

int Document::AutomationSetNumber(int setting, int value) {
  CommandScope scope(core_);
  if (value == VARIANT_TRUE && core_.SettingIsBoolean(setting)) value = 1;
  intptr_t words[kArgumentWords] = {setting, value};
  RunCommandWords(core_.Commands().setNumber, words, Origin());
  if (const int error = core_.CommandError()) RaiseAutomationError(error);
  return scope.Result();
}

int Document::AutomationGetNumber(int setting) {
  CommandScope scope(core_);
  intptr_t value = 0;
  intptr_t words[kArgumentWords] = {setting, reinterpret_cast<intptr_t>(&value)};
  RunCommandWords(core_.Commands().getNumber, words, Origin());
  if (const int error = core_.CommandError()) RaiseAutomationError(error);
  const int number = static_cast<int>(value);
  return number == 1 && core_.SettingIsBoolean(setting) ? VARIANT_TRUE : number;
}

void Document::RaiseAutomationError(int error) {
  if (identity_.internal) {
    if (engine_) engine_->ReportError(error);
    return;
  }
  if (errorPending_) return;
  errorPending_ = true;
  std::string text = core_.ErrorText(error);
  if (text.size() >= kErrorTextSize) text.resize(kErrorTextSize - 1);
  SysFreeString(exception_.bstrSource);
  SysFreeString(exception_.bstrDescription);
  exception_ = {};
  exception_.wCode = static_cast<WORD>(error & 0xFFFF);
  exception_.bstrDescription = AnsiToBstr(text.c_str());
  exception_.bstrSource = AnsiToBstr(kErrorSource);
}

HRESULT Document::InvokeDirect(DISPID id, DISPPARAMS* parameters) {
  const int command = id & kDirectCommandMask;
  const bool asInternal = (id & kDirectAsInternal) != 0;
  const bool passThrough = command == core_.Commands().passThrough;
  const auto types = core_.CommandParameters(command);
  const UINT count = parameters ? std::min<UINT>(parameters->cArgs, kArgumentWords) : 0;
  auto argument = [&](UINT i) -> VARIANT& { return parameters->rgvarg[parameters->cArgs - 1 - i]; };
  // The count that follows a by-reference text sizes its buffer.
  auto followingCount = [&](UINT i) -> std::optional<LONG> {
    if (i + 1 < count && argument(i + 1).vt == (VT_BYREF | VT_I4)) return *argument(i + 1).plVal;
    return std::nullopt;
  };

  std::array<intptr_t, kArgumentWords> words{};
  std::array<char*, kArgumentWords> copies{};
  std::array<size_t, kArgumentWords> rooms{};
  auto release = [&] {
    for (char* copy : copies) FreeAnsi(core_, copy);
  };
  for (UINT i = 0; i < count; ++i) {
    VARIANT& value = argument(i);
    if (!passThrough && i < types.size() && !Fits(types[i], value.vt)) {
      release();
      RaiseAutomationError(static_cast<int>(CoreError::BadParameter) + static_cast<int>(i));
      return S_OK;
    }
    switch (value.vt) {
      case VT_I2:
        words[i] = value.iVal;
        break;
      case VT_I4:
        words[i] = value.lVal;
        break;
      case VT_BSTR:
        words[i] = passThrough ? reinterpret_cast<intptr_t>(value.bstrVal)
                               : reinterpret_cast<intptr_t>(copies[i] = BstrToAnsi(core_, value.bstrVal));
        break;
      case VT_BYREF | VT_I2:
        words[i] = reinterpret_cast<intptr_t>(value.piVal);
        break;
      case VT_BYREF | VT_I4:
        words[i] = reinterpret_cast<intptr_t>(value.plVal);
        break;
      case VT_BYREF | VT_BSTR: {
        if (passThrough) {
          words[i] = reinterpret_cast<intptr_t>(*value.pbstrVal);
          break;
        }
        const LONG room = followingCount(i).value_or(kTextResultCapacity);
        if (room < 0) {
          release();
          RaiseAutomationError(static_cast<int>(CoreError::BadParameter) + static_cast<int>(i + 1));
          return S_OK;
        }
        rooms[i] = static_cast<size_t>(room);
        copies[i] = BstrToAnsiLen(core_, *value.pbstrVal, rooms[i]);
        words[i] = reinterpret_cast<intptr_t>(copies[i]);
        break;
      }
      default:
        words[i] = 0;
        break;
    }
  }
  AutomationCommand(command, words, asInternal);
  for (UINT i = 0; i < count && !passThrough; ++i) {
    VARIANT& value = argument(i);
    if (value.vt != (VT_BYREF | VT_BSTR) || !copies[i]) continue;
    // The count may have changed; the buffer's room bounds it.
    const LONG now = followingCount(i).value_or(kTextResultCapacity);
    const size_t length = std::min(static_cast<size_t>(std::max<LONG>(now, 0)), rooms[i]);
    SetBstrFromAnsi(core_, *value.pbstrVal, std::exchange(copies[i], nullptr), length);
  }
  release();
  return S_OK;
}

VARIANT Document::RunSpecialMember(const Member& member, const VARIANT* arguments) {
  switch (member.kind) {
    case MemberKind::ClipboardText:
      return Text(ClipboardText());
    case MemberKind::ErrorText:
      return Text(ErrorText(arguments[0].lVal));
    case MemberKind::OpenFileName:
      return Text(FileDialog(false, arguments));
    case MemberKind::SaveFileName:
      return Text(FileDialog(true, arguments));
    case MemberKind::LongText:
      return Text(LongText(arguments[0].lVal));
    case MemberKind::CoreText:
      return Text(ShortText(arguments[0].lVal));
    case MemberKind::CoreNumber:
      return Number(core_.CallbackNumber(arguments[0].lVal));
    case MemberKind::Object:
      return Self();
    case MemberKind::ObjectAgain: {
      // Through the interface table, as a client bound to it would.
      using Getter = VARIANT*(STDMETHODCALLTYPE*)(DualInterface*, VARIANT*);
      VARIANT value = Empty();
      reinterpret_cast<Getter>(const_cast<void*>(dual_.table[kObjectSlot]))(&dual_, &value);
      return value;
    }
    default:
      return Empty();
  }
}

BSTR Document::ClipboardText() {
  if (!OpenClipboard(identity_.mainWindow)) return nullptr;
  BSTR text = nullptr;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const auto* ansi = static_cast<const char*>(GlobalLock(data))) {
      // The result keeps the text's terminator as its last character.
      const int characters = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, ansi, -1, nullptr, 0);
      if (characters > 0) text = SysAllocStringLen(nullptr, static_cast<UINT>(characters));
      if (text && MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, ansi, -1, text, characters) != characters) {
        SysFreeString(text);
        text = nullptr;
      }
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

BSTR Document::ErrorText(int error) {
  std::string text = core_.ErrorText(error);
  if (text.size() >= kErrorMemberTextSize) text.resize(kErrorMemberTextSize - 1);
  return AnsiToBstr(text.c_str());
}

BSTR Document::LongText(int number) {
  std::vector<char> buffer(kLongTextFirstRoom + 1);
  int length = kLongTextFirstRoom;
  core_.LongText(number, buffer, length);
  if (buffer[0] == '\0' && length > 0) {
    buffer.assign(static_cast<size_t>(length) + 1, '\0');
    core_.LongText(number, buffer, length);
  }
  const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), buffer.size() - 1);
  return AnsiToBstrLen(buffer.data(), count);
}

BSTR Document::ShortText(int number) {
  std::vector<char> buffer(kStringResultSize);
  int length = kStringResultSize;
  core_.ShortText(number, buffer, length);
  const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), buffer.size() - 1);
  return AnsiToBstrLen(buffer.data(), count);
}

VARIANT Document::Self() {
  VARIANT value = Empty();
  if (identity_.internal) {
    RaiseAutomationError(static_cast<int>(CoreError::InternalObjectOnly));
    return value;
  }
  IDispatch* self = nullptr;
  if (SUCCEEDED(QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&self)))) {
    value.vt = VT_DISPATCH;
    value.pdispVal = self;
  }
  return value;
}

}  // namespace hostsession::automation
