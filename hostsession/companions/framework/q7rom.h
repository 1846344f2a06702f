// The framework core Q7ROM as its callers see it: every export is named here and imported by the ordinal that the
// .def file gives it. The core keeps one session per instance id (the process id of the session's shell): its session
// record, its settings, its command processor, its callbacks and its resource module.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "hostsession/companions/framework/core_ids.h"

namespace q7 {

using Instance = DWORD;

struct Application;  // a session's settings and main window; the shell calls it the settings handle
struct Processor;    // a session's command processor
struct Session;      // a session that CreateSession has bound to a main window
struct InstanceList;

// The session record, read from the profile. Callers read it in place, so its layout is fixed.
#pragma pack(push, 1)
struct SessionRecord {
  static constexpr uint16_t kFormat = 6199;
  uint16_t format;  // kFormat
  uint16_t ready;   // nonzero once the profile has been read
  uint8_t automationPermitted;
  uint8_t basicEngine;
  uint8_t dde;
  uint8_t documentServer;
  uint8_t dropServer;
  uint8_t splash;
  uint8_t passwordRequired;
  uint8_t commandGroups;  // the session offers its command-group commands
  uint32_t sessionKind;
  char productName[64];
  char productVersion[32];
  char profileName[58];
  char password[30];  // up to 29 characters; kept in memory only, and protected in the profile
  char requiredFile[MAX_PATH];
  char owner[64];  // to whom the product is registered
};
static_assert(offsetof(SessionRecord, password) == 170);

// The application record: the program's name and the ids of the commands that the session's components serve.
// -1 marks a command that the session does not have.
struct ApplicationRecord {
  char name[64];
  int32_t openCommand;
  int32_t closeCommand;
  int32_t setNumberCommand;
  int32_t setTextCommand;
  int32_t getNumberCommand;
  int32_t getTextCommand;
  int32_t passThroughCommand;
  int32_t productVariant;        // 1 the host session, 2 its viewer, other values the other editions
  int32_t queueCommand;          // queues the command that its text names
  int32_t saveTraceCommand;      // writes a trace to a file
  int32_t playbackTraceCommand;  // plays a trace back
  int32_t recordCommand;         // records a script, and pauses the recording; both take what is to be recorded
  int32_t pauseRecordCommand;
  int32_t optionCommand;  // sets an option of the command that a file dialog runs: (setting, value)
  int32_t moveCommand;    // places the main window: (left, top, width, height); while disabled it stays put
  char reserved1[354 - 124];
  uint32_t exitMode;  // 2: the session has no exit dialog
  char reserved2[4326 - 358];
  int32_t aboutCommand;
  char reserved3[4498 - 4330];
  int32_t setNumberId;  // the commands of the setting dialogs, as above
  char reserved4[4506 - 4502];
  int32_t setTextId;
  char reserved5[4518 - 4510];
  int32_t scriptCommand;  // the command whose statements name a script
  char reserved6[4526 - 4522];
  int32_t startTraceCommand;
  char reserved7[4578 - 4530];
  int32_t viewSetupSettingsCommand;
  int32_t traceToFileCommand;  // writes the session's trace to the file its first word names
  char reserved8[4658 - 4586];
  int32_t passwordBoxCommand;
  char reserved9[2];
  struct Extension* extension;  // null when the program has none
};
static_assert(offsetof(ApplicationRecord, productVariant) == 92);
static_assert(offsetof(ApplicationRecord, moveCommand) == 120);
static_assert(offsetof(ApplicationRecord, exitMode) == 354);
static_assert(offsetof(ApplicationRecord, aboutCommand) == 4326);
static_assert(offsetof(ApplicationRecord, setNumberId) == 4498);
static_assert(offsetof(ApplicationRecord, setTextId) == 4506);
static_assert(offsetof(ApplicationRecord, scriptCommand) == 4518);
static_assert(offsetof(ApplicationRecord, startTraceCommand) == 4526);
static_assert(offsetof(ApplicationRecord, viewSetupSettingsCommand) == 4578);
static_assert(offsetof(ApplicationRecord, passwordBoxCommand) == 4658);
#pragma pack(pop)

struct Extension {
  uint32_t present;
  char text[MAX_PATH];
};

// A command's arguments: up to 11 pointer-sized words in call order.
inline constexpr int kCommandWords = 11;
using CommandHandler = INT_PTR(WINAPI*)(Instance instance, UINT command, INT_PTR* words);
using SettingCallback = void(WINAPI*)(Application* application, UINT setting);
// The message of the main window that a routine of the callback table is handed.
struct WindowMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// The callback table's key-menu routine: the keyboard's state of 256 bytes, and the system command.
using KeyMenuRoutine = void(WINAPI*)(BYTE* keys, const WindowMessage* message);
using MenuBarRoutine = HMENU(WINAPI*)(DWORD instance);
// Told when a queued command object has run: done is set and result holds what the command answered.
struct CommandCompletion {
  void(WINAPI* routine)(CommandCompletion* completion);
  INT_PTR value;  // the caller's own
  BOOL done;
  INT_PTR result;
};
// One command with its words; objects chain into lists that run in order.
struct CommandObject;
// The kinds of a command's parameters (GetCommandParamCount).
// An optional text may be left out (a null word); when given it is a text as any other.
enum class ParamType : uint8_t {
  None = 0,
  Number = 1,
  Text = 2,
  NumberAddress = 3,
  TextBuffer = 4,
  Boolean = 5,
  OptionalText = 6,
};
inline constexpr int kParamTypes = 12;
// The services of a session that components call back: the check of the transfer-status text (setting 77) and the
// status line.
// One node of the session's command trace: kind 0 a command, 1 a group of calls, other kinds their details.
struct TraceNode {
  UINT kind;
  LPARAM level;
  LPARAM data;
  char text[128];
};
// One trace node; a negative answer (the node could not be kept) ends the enumeration.
using TraceVisitor = INT_PTR(WINAPI*)(Instance instance, TraceNode* node);
// One procedure of the session for a control that lists them; 0 ends the enumeration.
using ProcedureVisitor = BOOL(WINAPI*)(Instance instance, HWND control, const char* procedure);

// The table of ordinal 507: pointer-sized slots, of which the convert and approve routines of the transfer-status
// text hold slots 13 and 14, the status line's presence slot 16 and its text routine slot 25; the trace and the
// procedures take the first three. Empty slots are null.
struct SessionServices {
  // The commands that the session has run, as trace nodes, oldest first; the number visited.
  UINT(WINAPI* enumerateTrace)(Instance instance, TraceVisitor visit);
  // The session's procedures: the BASIC scripts of the user's folder, which the script command of the application
  // record runs. They are there while that command is; the number visited.
  BOOL(WINAPI* proceduresAvailable)(Instance instance);
  UINT(WINAPI* enumerateProcedures)(Instance instance, HWND control, ProcedureVisitor visit);
  void* unused3[10];
  // Converts the text in place; false when it cannot be converted.
  BOOL(WINAPI* convertText)(Instance instance, char* text, UINT size);
  // Approves the first word of a converted text.
  BOOL(WINAPI* approveValue)(Instance instance, DWORD value);
  void* unused15;
  // Whether the session has a status line that shows texts.
  BOOL(WINAPI* hasStatusLine)(Instance instance);
  void* unused17[8];
  // With a text: shows it on the status line until its token, the answer, is popped. Without: pops the token, and
  // answers 0.
  UINT_PTR(WINAPI* statusText)(Instance instance, const char* text, UINT_PTR token);
};
static_assert(offsetof(SessionServices, convertText) == 13 * sizeof(void*));
static_assert(offsetof(SessionServices, approveValue) == 14 * sizeof(void*));
static_assert(offsetof(SessionServices, hasStatusLine) == 16 * sizeof(void*));
static_assert(offsetof(SessionServices, statusText) == 25 * sizeof(void*));

// The status-line routines of a table, or nothing when the session has no status line.
inline UINT_PTR PushStatusText(const SessionServices* services, Instance instance, const char* text) {
  if (!services || !services->hasStatusLine || !services->statusText || !services->hasStatusLine(instance)) return 0;
  return services->statusText(instance, text, 0);
}
inline void PopStatusText(const SessionServices* services, Instance instance, UINT_PTR token) {
  if (!services || !services->hasStatusLine || !services->statusText || !services->hasStatusLine(instance)) return;
  services->statusText(instance, nullptr, token);
}
// The routines of DocumentCallback. The status-text routine is told the text that the status line shows now (null
// when none); its answer is not used. The saved-command routine is handed a command that would set the value about to
// be written (SetNumber with (setting, value), PlaceWindow with (left, top, width, height)); the command it answers, or
// null, gives the words that are written instead. Neither routine keeps or frees what it is handed.
using StatusTextRoutine = INT_PTR(WINAPI*)(Instance instance, UINT kind, const char* text);
using SavedCommandRoutine = CommandObject*(WINAPI*)(Instance instance, CommandObject* command);
// A message that FormatCoreMessage has built; ShowCoreMessage shows and frees it.
struct CoreMessage;

extern "C" {

// Sessions and instances.
SessionRecord* WINAPI OpenSessionRecord(const char* profile, Instance instance);
void WINAPI CloseSessionRecord(Instance instance);
SessionRecord* WINAPI GetSessionRecord(Instance instance);
Session* WINAPI CreateSession(Instance instance, HWND mainWindow);
BOOL WINAPI StartSession(Session* session);
void WINAPI DeleteSession(Session* session);
void WINAPI NotifySessionEnd(Instance instance);
// Other running instances of a kind, in any process; 100 counts every kind.
UINT WINAPI CountInstances(UINT kind);
HWND WINAPI GetInstanceWindow(UINT kind);
InstanceList* WINAPI ListInstances(UINT kind, UINT* count, Instance* first);
void WINAPI FreeInstanceList(InstanceList* list);
ApplicationRecord* WINAPI GetApplicationRecord(Instance instance);
// Which product the process's sessions belong to: 1 the host session, 2 its framework alone.
UINT WINAPI GetProductKind();
Application* WINAPI GetSettings(Instance instance);
HWND WINAPI GetMainWindow(Application* application);
Processor* WINAPI GetCommandProcessor(Instance instance);
HMODULE WINAPI GetResourceModule(Instance instance);
FARPROC* WINAPI GetCallbackTable(Instance instance);
BOOL WINAPI InstallCallback(Instance instance, UINT slot, FARPROC function);
// Installs a routine of DocumentCallback; null removes it. False for another slot or an unknown instance.
BOOL WINAPI SetCoreCallback(Instance instance, UINT slot, FARPROC function);
// The user's folder of profiles and files, with a trailing backslash; the length, 0 when it does not fit.
UINT WINAPI GetUserDirectory(char* buffer, UINT size);
// Null for an unknown instance.
const SessionServices* WINAPI GetSessionServices(Instance instance);
// The text that the status line shows now: the last one pushed and not yet popped.
UINT WINAPI GetStatusText(Instance instance, char* buffer, UINT size);
// A dialog of a component tells the core that it was built over a main window, and the code with which it ended.
void WINAPI NoteDialogBuilt(Application* application, HWND mainWindow);
void WINAPI NoteDialogCode(Application* application, UINT code);
UINT WINAPI GetLastDialogCode(Application* application);
void WINAPI PrepareSettings1(Application* application);
void WINAPI PrepareSettings2(Application* application);
UINT WINAPI GetRequestMessageA();
UINT WINAPI GetRequestMessageB();
// Writes a profile's password, protected for the user. An empty text removes it.
BOOL WINAPI StoreProfilePassword(const char* profile, const char* password);

// Settings by number.
LONG WINAPI GetNumber(Application* application, UINT setting);
LONG WINAPI SetNumber(Application* application, UINT setting, LONG value);  // the previous value
BOOL WINAPI GetString(Application* application, UINT setting, char* buffer, UINT size);
BOOL WINAPI SetString(Application* application, UINT setting, const char* text);
UINT WINAPI GetBinary(Application* application, UINT setting, void* buffer, UINT size);  // bytes copied
BOOL WINAPI SetBinary(Application* application, UINT setting, const void* bytes, UINT size);
BOOL WINAPI RegisterSettingCallback(Application* application, UINT setting, SettingCallback callback);
BOOL WINAPI UnregisterSettingCallback(Application* application, UINT setting, SettingCallback callback);
BOOL WINAPI CanChangeSetting(Application* application, UINT setting);
UINT WINAPI GetSettingState(Application* application, UINT setting);  // SettingState
// Makes a setting unavailable to the session's commands and dialogs, or available again; any id may be named, also
// one that a component serves.
BOOL WINAPI DisableSetting(Application* application, UINT setting, BOOL available);
UINT WINAPI GetSettingKind(Instance instance, UINT setting);  // SettingKind
BOOL WINAPI IsSettingViaCommand(Instance instance, UINT setting);
BOOL WINAPI IsSettingPasswordLike(Instance instance, UINT setting);
BOOL WINAPI IsSettingRanged(Instance instance, UINT setting);
LONG WINAPI GetSettingMinimum(Instance instance, UINT setting, LONG* minimum, void*, void*);
LONG WINAPI GetSettingMaximum(Instance instance, UINT setting, LONG* maximum, void*, void*);

// 1 when the setting, as the dependency of others, keeps them from changing.
BOOL WINAPI DependencyBlocks(Application* application, UINT setting);
// The next named value of a setting (or the next number of a small range): mode 0 from *value, mode 1 from 0. The
// cursor starts 0; 0 at the end.
BOOL WINAPI EnumerateChoice(Instance instance, UINT setting, LONG* value, UINT_PTR* cursor, UINT mode);
// The name of the value in pair (setting, value), under the command that sets it.
UINT WINAPI GetValueName(Instance instance, UINT command, UINT flags, const INT_PTR* pair, char* buffer, UINT size);
// The value of pair (setting, value) as a statement writes it: its choice's name as one word, True or False for a
// boolean, else its number in decimal.
UINT WINAPI GetValueStatementName(Instance instance, UINT command, UINT flags, const INT_PTR* pair, char* buffer,
                                  UINT size);
// Whether the setting of pair (setting, value) is a boolean, a number of 0 or 1, which statements write as True or
// False.
BOOL WINAPI IsBooleanSetting(Instance instance, UINT command, UINT flags, const INT_PTR* pair, char* buffer);
// 1 when the text of the dialog's field is a fit value for the setting; otherwise the user is told.
BOOL WINAPI CheckFieldValue(Application* application, HWND dialog, int controlId, UINT setting);

// The listed settings of a session, for the setting dialogs: every setting that is not only the session's state.
using SettingVisitor = BOOL(WINAPI*)(Instance instance, UINT setting, LPARAM context);
UINT WINAPI GetSettingCount(Instance instance);
// Calls the visitor for each listed setting in number order until it answers 0; the count visited.
UINT WINAPI EnumerateSettings(Instance instance, SettingVisitor visit, LPARAM context);
UINT WINAPI GetSettingDescription(Instance instance, UINT setting, char* buffer, UINT size);
UINT WINAPI GetSettingStatementName(Instance instance, UINT setting, UINT style, char* buffer, UINT size);
// A statement for a setting that the session does not take now, with the note (StatementNote) that says why: the
// core's text of the note, which names the statement, into the buffer; its length, 0 for another note, an unknown
// session or setting.
UINT WINAPI ReportSettingStatement(Instance instance, UINT setting, UINT note, const char* statement, char* buffer,
                                   UINT size);
// The default, and the value when the session record was opened; a number through number, a text into the buffer.
BOOL WINAPI GetSettingDefault(Instance instance, UINT setting, LONG* number, char* buffer, UINT size);
BOOL WINAPI GetSettingStartValue(Instance instance, UINT setting, LONG* number, char* buffer, UINT size);
// The value last written to the session's profile (the start value until the session writes it).
BOOL WINAPI GetSettingSavedValue(Instance instance, UINT setting, LONG* number, char* buffer, UINT size);

// Command names, for completion on the command line.
using CommandVisitor = BOOL(WINAPI*)(Instance instance, UINT command, LPARAM context);
UINT WINAPI CountCommands(Instance instance, UINT reserved);
// In ascending order of name, without regard to case.
UINT WINAPI EnumerateCommands(Instance instance, UINT reserved, CommandVisitor visit, LPARAM context);
UINT WINAPI GetCommandName(Instance instance, UINT command, char* buffer, UINT size);
// The name as the command language writes it in the chosen syntax (alternate or not).
UINT WINAPI GetCommandNameInSyntax(Instance instance, UINT command, BOOL alternate, char* buffer, UINT size);
UINT WINAPI GetCommandDescription(Instance instance, UINT command, char* buffer, UINT size);
// The name that a command's tip shows: as the command language writes it in the session's syntax.
UINT WINAPI GetCommandTipName(Instance instance, UINT command, char* buffer, UINT size);
UINT WINAPI GetObjectPrefix(Instance instance, char* buffer, UINT size);
UINT WINAPI FindCommandByName(Instance instance, Instance session, const char* word, BOOL* prefixed);
UINT WINAPI WriteStatementForm(Instance instance, UINT command, BOOL prefixed, char* text, UINT room);
// A procedure as the argument of the command that calls it (the script command): its file in double quotes. The length
// written, 0 when the command calls no procedures or the text does not fit.
UINT WINAPI FormatProcedure(Instance instance, BOOL alternate, UINT command, const char* procedure, char* text,
                            UINT room);

// Commands.
BOOL WINAPI RegisterCommand(Processor* processor, UINT command, CommandHandler handler);
// Installs a command's handler, or with null takes it away, and gives the handler that it had (null when none), for
// the caller to put back later.
CommandHandler WINAPI SetCommandHandler(Processor* processor, UINT command, CommandHandler handler);
INT_PTR WINAPI RunCommand(Processor* processor, UINT command, UINT flags, UINT mode, INT_PTR* words);
UINT WINAPI GetCommandError(Application* application);
void WINAPI SetCommandError(Application* application, UINT error);
void WINAPI ProcessCommands(Processor* processor, UINT mode);
BOOL WINAPI HasPendingCommands(Processor* processor);
void WINAPI FlushCommands(Processor* processor);
BOOL WINAPI EnableCommand(Processor* processor, UINT command, BOOL enable);
BOOL WINAPI IsCommandEnabled(Processor* processor, UINT command);
BOOL WINAPI IsProcessorReady(Processor* processor);
UINT WINAPI GetCommandKind(Application* application, UINT command);  // CommandKind
// The number of parameters of a command, and their kinds (ParamType) in types[kParamTypes].
UINT WINAPI GetCommandParamCount(Instance instance, UINT command, uint8_t* types);
// Nonzero when word index of words is a fit value for the command's parameter of that index.
BOOL WINAPI ValidateCommandParam(Instance instance, UINT command, UINT index, const INT_PTR* words);
// The words of a command object are addressed by byte offset, one pointer-sized word after another.
CommandObject* WINAPI CreateCommandObject(Instance instance, UINT command, UINT mode, const INT_PTR* words);
CommandObject* WINAPI AppendCommandObject(CommandObject* list, CommandObject* object);
// Exported by the name "_nextCmd" as well.
CommandObject* WINAPI nextCmd(CommandObject* object);
UINT WINAPI GetCommandObjectId(CommandObject* object);
INT_PTR WINAPI GetCommandObjectWord(CommandObject* object, UINT offset);
BOOL WINAPI SetCommandObjectWord(CommandObject* object, UINT offset, INT_PTR value);
BOOL WINAPI AttachCommandCompletion(CommandObject* object, CommandCompletion* completion);
// Queues every object of the list and takes the list over; nonzero when it was queued.
BOOL WINAPI QueueCommandObject(Processor* processor, UINT flags, CommandObject* list);
void WINAPI FreeCommandObjects(CommandObject* list);
// The command that a script line such as SetNumber(91, 23) names, with its words; null when the line names no
// command or its arguments do not fit. Free it with FreeCommandObjects.
CommandObject* WINAPI ParseCommandText(Instance instance, const char* text);

// Strings and messages of the resource module.
UINT WINAPI LoadCoreString(Instance instance, UINT group, UINT number, char* buffer, UINT size);
// The text of string (group, number) with %s replaced by the parameter's text (a string number of the same group, or
// when count is 0 no parameter); with a count above 1 the parameter is the address of that many such values, which
// take the places of the text's first %s, its second and so on. The caption is a string number of the group, 0 for
// the program's name.
CoreMessage* WINAPI FormatCoreMessage(UINT group, UINT number, UINT style, UINT count, UINT_PTR parameter,
                                      UINT caption);
int WINAPI ShowCoreMessage(Instance instance, HWND window, CoreMessage* message);
// Gives the message a Help button that shows the help topic; the message itself is the answer.
CoreMessage* WINAPI SetCoreMessageHelp(CoreMessage* message, UINT topic);
// The message (group * 1000 + number) that says a module is missing: one of the kind of module, or the general one.
UINT WINAPI GetModuleMessage(Instance instance, const char* module);
UINT WINAPI GetErrorText(Instance instance, UINT error, char* buffer, UINT size);
BOOL WINAPI ShowHelpTopic(Instance instance, UINT topic);
// Context help for a window: command HELP_WM_HELP or HELP_CONTEXTMENU, and a table of (control id, help id) pairs.
BOOL WINAPI ShowContextHelp(Instance instance, HWND window, UINT command, const DWORD* table);

// The folders that shortcuts go to: the desktop, the Start menu, and for any other number the programs folder; the
// length written, 0 when the folder is not known.
enum class ShortcutFolder : UINT { Desktop = 6, StartMenu = 7, Programs = 8 };
UINT WINAPI GetShortcutFolder(Instance instance, UINT which, char* buffer, UINT size);

// Host-emulation types and the extensions of their settings files.
UINT WINAPI CountHostTypes(Instance instance);
UINT WINAPI GetHostType(Instance instance, UINT index);
UINT WINAPI GetHostTypeFiles(Instance instance, UINT type, char* buffer, UINT size);

// File services: the session's current folder and its files.
struct FileServices;
FileServices* WINAPI GetFileServices(Instance instance);
// The two words are the caller's to keep and hand back to DetachFileServices.
BOOL WINAPI AttachFileServices(FileServices* services, UINT_PTR* word1, UINT_PTR* word2);
void WINAPI DetachFileServices(FileServices* services, UINT_PTR word1, UINT_PTR word2);
// One entry of a folder, as EnumerateEntries reports it.
struct EntryRecord {
  char name[MAX_PATH];
  char shortName[14];
  LONG directory;  // -1 for a folder, 0 for a file
  void* context;   // the caller's
};
using EntryVisitor = BOOL(WINAPI*)(EntryRecord* entry);
// Nonzero when a file dialog must not accept the name: it is empty or holds a character that no file name may hold.
// 0 for unknown services.
BOOL WINAPI CheckFileName(FileServices* services, const char* name);
// The current folder into a buffer of MAX_PATH characters; its length.
UINT WINAPI GetCurrentFolder(FileServices* services, char* buffer);
// Makes a path the current folder; nonzero on success.
BOOL WINAPI SetCurrentFolder(FileServices* services, const char* path);
// The attributes of a file, a relative name taken from the session's current folder: open a query for the name, run
// it (nonzero when the file exists), read the attributes it found, and close it.
struct FileQuery;
FileQuery* WINAPI OpenFileQuery(FileServices* services, const char* name);
BOOL WINAPI RunFileQuery(FileQuery* query);
DWORD WINAPI GetFileQueryAttributes(FileQuery* query);
void WINAPI CloseFileQuery(FileQuery* query);
// Calls the visitor for each entry that matches the pattern (a path with wildcards); the number of entries.
UINT WINAPI EnumerateEntries(FileServices* services, const char* pattern, EntryVisitor visit, void* context);
// The name of an entry as lists show it, into a buffer of 262 characters.
UINT WINAPI ConvertEntryName(FileServices* services, const char* name, char* buffer);
// Told of each file before a list shows it.
BOOL WINAPI NoteEntry(FileServices* services, const EntryRecord* entry);
// Objects of a session by interface; the core has none that it hands out, and answers E_NOINTERFACE.
HRESULT WINAPI QueryInstanceObject(Instance instance, REFIID iid, void** object);

}  // extern "C"

}  // namespace q7
