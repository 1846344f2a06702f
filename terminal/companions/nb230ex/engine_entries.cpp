// The engine's entry points, as the terminal's table of slots expects them, and its plain editor window.
#include <windows.h>

#include <commdlg.h>

#include <map>
#include <memory>

#include "base/byte_reader.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/companions/nb230ex/dispatch_host.h"

namespace nb230ex {
namespace {

using terminal::nb::Session;
using terminal::nb::Slot;

constexpr uint32_t kConstantsMagic = 65000;
constexpr size_t kConstantEntry = 50;
constexpr size_t kConstantName = 40;
constexpr size_t kLargestConstants = 1 << 20;
constexpr int kErrorNoSession = 91;
constexpr int kFileError = 53;
constexpr char kEditorClass[] = "NB230EX.Editor";
constexpr int kEditorSave = 1;
constexpr int kEditorClose = 2;
constexpr int kEditorRun = 3;
constexpr int kEditorStop = 4;

std::map<Session, std::unique_ptr<SessionState>>& Sessions() {
  static std::map<Session, std::unique_ptr<SessionState>> sessions;
  return sessions;
}

SessionState* Find(Session session) {
  const auto found = Sessions().find(session);
  return found == Sessions().end() ? nullptr : found->second.get();
}

int Fail(SessionState& state, nb::ScriptError error) {
  state.lastError = std::move(error);
  state.errorReported = false;
  return 0;
}

// Runs source text as a script: its Main, with Command$ giving the arguments.
int RunText(Session session, std::string_view source, std::string_view command) {
  SessionState* state = Find(session);
  if (!state) return 0;
  state->lastError.reset();
  nb::ScriptError error;
  const auto program = nb::Program::Compile(source, error);
  if (!program) return Fail(*state, error);
  DispatchHost host{*state};
  if (auto failure = program->Run(host, command)) return Fail(*state, *failure);
  return 1;
}

std::optional<std::string> ReadScript(const char* file) {
  if (!file) return std::nullopt;
  auto bytes = win::ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

int WINAPI OpenSession(HWND owner, int, terminal::nb::YieldCallback yield, int, terminal::nb::PumpCallback,
                       Session* session) {
  static Session next = 1;
  auto state = std::make_unique<SessionState>();
  state->owner = owner;
  state->yield = yield;
  *session = next;
  Sessions()[next++] = std::move(state);
  return 0;
}

void WINAPI CloseSession(Session session, int) {
  if (SessionState* state = Find(session); state && IsWindow(state->editor)) DestroyWindow(state->editor);
  Sessions().erase(session);
}

void WINAPI AttachHost(Session session, void* context) {
  if (SessionState* state = Find(session)) state->hostContext = context;
}

int WINAPI CompileSource(Session session, const char* text, int length, int) {
  SessionState* state = Find(session);
  if (!state || !text || length < 0) return 0;
  nb::ScriptError error;
  if (!nb::Program::Compile({text, static_cast<size_t>(length)}, error)) return Fail(*state, error);
  return 1;
}

int WINAPI CompileFile(Session session, const char* file, int) {
  SessionState* state = Find(session);
  if (!state) return 0;
  const auto source = ReadScript(file);
  if (!source) return Fail(*state, {kFileError, 0, std::string{"The file cannot be read: "} + file});
  return CompileSource(session, source->data(), static_cast<int>(source->size()), 0);
}

int WINAPI RunFile(Session session, const char* file, const char* arguments, int) {
  SessionState* state = Find(session);
  if (!state) return 0;
  const auto source = ReadScript(file);
  if (!source) return Fail(*state, {kFileError, 0, std::string{"The file cannot be read: "} + (file ? file : "")});
  return RunText(session, *source, arguments ? arguments : "");
}

int WINAPI RunSource(Session session, const char* text, int length) {
  if (!text || length < 0) return 0;
  return RunText(session, {text, static_cast<size_t>(length)}, {});
}

int WINAPI GetLastErrorBlock(Session session, terminal::nb::ErrorBlock* block) {
  SessionState* state = Find(session);
  if (!state || !block) return kErrorNoSession;
  *block = {};
  if (state->lastError) {
    block->number = state->lastError->number;
    const std::string text = state->lastError->line > 0
                                 ? base::Format("Line %d: %s", state->lastError->line, state->lastError->text.c_str())
                                 : state->lastError->text;
    base::CopyText(block->text, text);
  }
  block->alreadyReported = state->errorReported;
  return 0;
}

int WINAPI GetErrorText(Session session, int number, char* text, int size) {
  SessionState* state = Find(session);
  if (!state || !text || size <= 0) return 0;
  const std::string message = state->lastError && state->lastError->number == number
                                  ? state->lastError->text
                                  : "BASIC error " + std::to_string(number);
  base::CopyText({text, static_cast<size_t>(size)}, message);
  return 1;
}

void WINAPI ClearError(Session session) {
  if (SessionState* state = Find(session)) state->lastError.reset();
}

void WINAPI RaiseError(Session session, int code) {
  // The first error of a call is the one the script sees.
  if (SessionState* state = Find(session); state && !state->raisedError) state->raisedError = code;
}

int WINAPI CanClose(Session, int) { return 1; }

HWND WINAPI GetDialogWindow(Session session) {
  SessionState* state = Find(session);
  return state && IsWindow(state->editor) ? state->editor : nullptr;
}

int WINAPI IsScriptFile(Session, const char* file, int) {
  return file && base::EndsWithIgnoringCase(file, ".nbs") ? 1 : 0;
}

// The constants table: a header, then entries of a name and a value. Nothing beyond its stated size is read.
int WINAPI LoadConstants(Session session, const void* image, int* result) {
  SessionState* state = Find(session);
  if (!state || !image) return 1;
  base::ByteReader header{{static_cast<const uint8_t*>(image), 16}};
  const uint32_t magic = header.U32();
  header.U32();
  const uint32_t size = header.U32();
  const uint32_t count = header.U32();
  if (magic != kConstantsMagic || size > kLargestConstants || size < 4 || count > (size - 4) / kConstantEntry) return 1;
  base::ByteReader in{{static_cast<const uint8_t*>(image) + 16, size - 4}};
  for (uint32_t i = 0; i < count && in; ++i) {
    const std::string name = base::ToUpper(in.FixedText(kConstantName));
    in.U32();
    in.U16();
    const int32_t value = in.I32();
    if (in) state->constants[name] = value;
  }
  if (result) *result = 0;
  return in ? 0 : 1;
}

int WINAPI LoadMethods(Session session, const char*, const void* image, int, void** type) {
  if (!Find(session) || !type) return 1;
  *type = const_cast<void*>(image);
  return 0;
}

int WINAPI AddObject(Session session, const char* name, void*, void** object) {
  SessionState* state = Find(session);
  if (!state || !name || !base::EqualsIgnoringCase(name, "Application")) return 1;
  state->application = reinterpret_cast<IDispatch**>(object);
  return 0;
}

// The array services, for members that were given a script's array. The engine's arrays have one dimension.
constexpr int kArrayFailed = 1;

int WINAPI ArrayInfo(const VARIANT* array, VARIANT* result, int what) {
  if (!array || !result || what != terminal::nb::kArrayDimensionCount || !FindLentArray(*array)) return kArrayFailed;
  VariantInit(result);
  result->vt = VT_I4;
  result->lVal = 1;
  return 0;
}

int WINAPI ArrayBounds(const VARIANT* array, LONG* bounds, int dimension) {
  const nb::ArrayRef* found = array ? FindLentArray(*array) : nullptr;
  if (!found || !bounds || dimension != terminal::nb::kFirstDimension) return kArrayFailed;
  bounds[0] = (*found)->lower;
  bounds[1] = (*found)->lower + static_cast<LONG>((*found)->items.size()) - 1;
  return 0;
}

int WINAPI ArrayElement(const VARIANT* array, LONG index, int indexCount, VARIANT* result) {
  const nb::ArrayRef* found = array ? FindLentArray(*array) : nullptr;
  if (!found || !result || indexCount != terminal::nb::kOneIndex) return kArrayFailed;
  const int64_t offset = static_cast<int64_t>(index) - (*found)->lower;
  if (offset < 0 || offset >= static_cast<int64_t>((*found)->items.size())) return kArrayFailed;
  *result = ElementVariant((*found)->items[static_cast<size_t>(offset)]);
  return 0;
}

LRESULT WINAPI DefaultService(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The plain editor: the script's text, saved back to its file.
struct Editor {
  std::string file;
  const SessionState* session = nullptr;
  HWND edit = nullptr;
  HFONT font = nullptr;
};

// The editor writes in the program's default screen font, of the size that the program gives.
HFONT CreateEditorFont(const SessionState& session) {
  const auto answer = AskProgram(session, terminal::nb::ServiceRequest::DefaultFont);
  if (!answer || answer->font.face[0] == '\0') return nullptr;
  LOGFONTA font{};
  font.lfHeight = -static_cast<LONG>(answer->fontHeight);
  font.lfWidth = static_cast<LONG>(answer->freeAfter);
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  base::CopyText(font.lfFaceName, std::string_view{answer->font.face, strnlen(answer->font.face, LF_FACESIZE)});
  return CreateFontIndirectA(&font);
}

// Where a new script is saved first: the program's script folder, else the user's folder.
std::string ScriptFolder(const SessionState& session) {
  for (const auto kind : {terminal::nb::ServiceRequest::ScriptFolder, terminal::nb::ServiceRequest::UserFolder}) {
    const auto answer = AskProgram(session, kind);
    if (answer && answer->text[0] != '\0') return std::string{answer->text, strnlen(answer->text, MAX_PATH)};
  }
  return {};
}

// A script without a file is given one before it is saved; false when the user cancels.
bool NameNewScript(HWND window, Editor& editor) {
  if (!editor.file.empty()) return true;
  char name[MAX_PATH] = "";
  const std::string folder = ScriptFolder(*editor.session);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window;
  dialog.lpstrFilter = "BASIC scripts (*.nbs)\0*.nbs\0All files (*.*)\0*.*\0";
  dialog.lpstrFile = name;
  dialog.nMaxFile = sizeof name;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrDefExt = "nbs";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&dialog)) return false;
  editor.file = name;
  SetWindowTextA(window, ("BASIC - " + editor.file).c_str());
  return true;
}

// False when the script has no file yet and the user gave it none, or the file could not be written.
bool SaveScript(HWND window, Editor& editor) {
  if (!NameNewScript(window, editor)) return false;
  const int length = GetWindowTextLengthA(editor.edit);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(editor.edit, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  if (win::ReplaceFileContents(editor.file, base::AsBytes(text))) return true;
  MessageBoxA(window, "The script could not be saved.", ProgramName(*editor.session).c_str(), MB_OK | MB_ICONERROR);
  return false;
}

// The program runs the script, as it runs any other, so that it shows it running and can stop it.
void RunInProgram(const Editor& editor) {
  terminal::nb::ServiceRecord request{};  // zeroed: the script gets no arguments
  base::CopyText(request.run.file, editor.file);
  AskProgram(*editor.session, terminal::nb::ServiceRequest::RunScript, request);
}

LRESULT CALLBACK EditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* editor = reinterpret_cast<Editor*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      editor = static_cast<Editor*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(editor));
      editor->edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                     WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                         ES_AUTOHSCROLL | ES_WANTRETURN,
                                     0, 0, 0, 0, window, nullptr, nullptr, nullptr);
      editor->font = CreateEditorFont(*editor->session);
      SendMessageA(editor->edit, WM_SETFONT,
                   reinterpret_cast<WPARAM>(editor->font ? editor->font : GetStockObject(ANSI_FIXED_FONT)), TRUE);
      if (const auto text = ReadScript(editor->file.c_str())) SetWindowTextA(editor->edit, text->c_str());
      return 0;
    }
    case WM_SIZE:
      MoveWindow(editor->edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(editor->edit);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kEditorSave:
          SaveScript(window, *editor);
          break;
        case kEditorRun:
          if (SaveScript(window, *editor)) RunInProgram(*editor);
          break;
        case kEditorStop:
          AskProgram(*editor->session, terminal::nb::ServiceRequest::Stop);
          break;
        case kEditorClose:
          DestroyWindow(window);
          break;
        default:
          break;
      }
      return 0;
    case WM_NCDESTROY:
      if (editor && editor->font) DeleteObject(editor->font);
      delete editor;
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int WINAPI EditFile(Session session, const char* file) {
  SessionState* state = Find(session);
  if (!state || !file) return kErrorNoSession;
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = EditorProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // The editor belongs to its host program and wears the host's icon.
  const auto hostIcon = state->owner ? reinterpret_cast<HICON>(GetClassLongPtrA(state->owner, GCLP_HICON)) : nullptr;
  windowClass.hIcon = hostIcon ? hostIcon : LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.lpszClassName = kEditorClass;
  RegisterClassA(&windowClass);
  if (IsWindow(state->editor)) DestroyWindow(state->editor);
  const HMENU menu = CreateMenu();
  const HMENU fileMenu = CreatePopupMenu();
  AppendMenuA(fileMenu, MF_STRING, kEditorSave, "&Save");
  AppendMenuA(fileMenu, MF_STRING, kEditorClose, "&Close");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(fileMenu), "&File");
  const HMENU runMenu = CreatePopupMenu();
  AppendMenuA(runMenu, MF_STRING, kEditorRun, "&Start");
  AppendMenuA(runMenu, MF_STRING, kEditorStop, "S&top");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(runMenu), "&Run");
  auto* editor = new Editor{file, state};
  state->editor = CreateWindowExA(0, kEditorClass, (std::string{"BASIC - "} + file).c_str(), WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 600, 400, state->owner, menu, nullptr, editor);
  if (!state->editor) {
    delete editor;
    return kFileError;
  }
  ShowWindow(state->editor, SW_SHOW);
  return 0;
}

template <class Function>
void Put(terminal::nb::EntryTable& table, Slot slot, Function function) {
  table.slots[static_cast<int>(slot)] = reinterpret_cast<void*>(function);
}

}  // namespace
}  // namespace nb230ex

extern "C" int WINAPI nbGetFunctionPointers(terminal::nb::EntryTable* table, int size) {
  using namespace nb230ex;
  if (!table || size < static_cast<int>(sizeof(terminal::nb::EntryTable))) return 0;
  *table = {};
  Put(*table, Slot::OpenSession, OpenSession);
  Put(*table, Slot::CompileFile, CompileFile);
  Put(*table, Slot::EditFile, EditFile);
  Put(*table, Slot::RunFile, RunFile);
  Put(*table, Slot::CloseSession, CloseSession);
  Put(*table, Slot::AttachHost, AttachHost);
  Put(*table, Slot::GetLastError, GetLastErrorBlock);
  Put(*table, Slot::GetErrorText, GetErrorText);
  Put(*table, Slot::RaiseError, RaiseError);
  Put(*table, Slot::CanClose, CanClose);
  Put(*table, Slot::DefaultService, DefaultService);
  Put(*table, Slot::GetDialogWindow, GetDialogWindow);
  Put(*table, Slot::IsScriptFile, IsScriptFile);
  Put(*table, Slot::RunSource, RunSource);
  Put(*table, Slot::AddObject, AddObject);
  Put(*table, Slot::ArrayInfo, ArrayInfo);
  Put(*table, Slot::ArrayBounds, ArrayBounds);
  Put(*table, Slot::ArrayElement, ArrayElement);
  Put(*table, Slot::LoadConstants, LoadConstants);
  Put(*table, Slot::LoadMethods, LoadMethods);
  Put(*table, Slot::CompileSource, CompileSource);
  Put(*table, Slot::ClearError, ClearError);
  return 1;
}
