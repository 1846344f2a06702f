// The numbers that the framework core and its callers share: settings, commands, string groups, callback slots and
// command modes. The resource script includes this header too, so the string ids are macros.
#pragma once

// A core string is found by group and number; its resource id is group * 1000 + number.
#define Q7_CORE_STRING(group, number) ((group)*1000 + (number))

#define Q7_GROUP_SHELL 16
#define Q7_GROUP_FONTS 17
#define Q7_GROUP_ERRORS 20
#define Q7_GROUP_SETTING_NAMES 30
#define Q7_GROUP_LISTS 34

#ifndef RC_INVOKED

#include <cstdint>

namespace q7 {

// A setting by number. The numbers are stored in profiles, so they never change.
enum class Setting : uint32_t {
  CommandResult = 6,
  ConfirmExit = 7,
  WindowState = 29,
  ScriptLanguage = 37,
  ProfileUser = 40,
  WindowRectangle = 44,
  ScriptFile = 50,       // the script that a recording writes or a run starts
  ScriptArguments = 51,  // the words handed to that script
  FontFile = 52,
  OnePlaceOffered = 56,  // the Open dialog offers to keep settings files in one folder
  TransferStatus = 77,
  PlaybackToWindow = 86,
  RecordingStyle = 88,  // what a recording writes; the choices depend on the script language
  ProfilePort = 91,
  HostTypeList = 120,
  StatementPrefix = 177,
  TraceMask = 188,
  ProfileHost = 203,
  ProfileService = 204,
  TerminalFace = 230,
  TerminalFontStyle = 231,
  UserLanguage = 244,
  WindowVisible = 253,
  AnyCharacterSet = 266,
  StatementStyle = 267,  // 0 statements are calls, as SetNumber(Port, 23); 1 assignments, as Port = 23
  SettingsInOnePlace = 316,
  SessionStarted = 334,
  Closing = 335,
  CloseWaiting = 336,  // the close command waits for the running command, which is to end soon
  HelpPending = 344,   // context-help mode: a click on a part of the window shows its help
  Busy = 351,
  Modified = 352,
  ModalRunning = 361,
  CommandLineDone = 373,
  WindowsCharacterSet = 380,
  ApplicationName = 423,
  ExtensionName = 433,
  CommandLine = 435,
  TransferProgress = 448,
  CreateShortcut = 465,
  ShortcutFolder = 466,
  DownloadChoice = 476,
};

enum class SettingKind : uint32_t { None = 0, Number = 1, Text = 2, Binary = 3 };

// What a session lets its user do with a setting (GetSettingState): bit 1 a setting of the session, with bit 2 its
// feature is off, with bit 4 the core alone sets it.
enum class SettingState : uint32_t {
  Unknown = 0,
  Changeable = 1,
  Unavailable = 3,
  ReadOnly = 5,
};

// Why a statement that sets a setting does not run now (ReportSettingStatement); message numbers of the core.
enum class StatementNote : uint32_t {
  FeatureOff = 4090,  // of a setting in state Unavailable
  SetByCore = 4096,   // of a setting in state ReadOnly
};

// What a command is for (GetCommandKind). The command list offers every kind but Internal, whose words are
// addresses that no typed line can give.
enum class CommandKind : uint32_t { Unknown = 0, Action = 1, Value = 2, Internal = 3 };

// The core's own commands. Components register more through the command processor. The shell runs some numbers
// itself, as 15, 19, 21 and 63 for the window's clear, copy, cut and paste and 139 for a typed character; the core's
// commands keep off them. Each number lies where the automation member that runs it gives the words
// that the command takes: the value commands a setting and a value or a result, the pass-through command a command
// and ten words. Numbers 1 to 4 and 6 are no command's, for their members give no such words.
enum class Command : uint32_t {
  Close = 5,
  SetNumber = 107,   // (setting, value): also the window's state and place when the shell restores it
  SetText = 112,     // (setting, text)
  GetNumber = 211,   // (setting, result)
  GetText = 213,     // (setting, buffer, its size)
  PassThrough = 65,  // (command, its words)
  OpenFile = 7,      // (kind, file name): what a drop or the command line opens
  ViewSetupSettings = 18,
  About = 20,
  DdeService = 22,  // served by the DDE component
  PasswordBox = 27,
  RunScript = 29,  // (file, arguments): served by the BASIC engine, as the recorder's commands
  QueueCommandText = 56,
  RecordScript = 85,
  PauseRecording = 86,
  PlayBackTrace = 130,
  PlaceWindow = 119,  // (left, top, width, height): served by the display component when it comes
  StartInternalTrace = 23,
  Help = 24,  // (help file, topic, keyword): the session's help when no file is named
  TraceToFile = 25,
  SetSettingsPassword = 26,
};

// How RunCommand runs a command.
enum class CommandMode : uint32_t {
  Now = 1,          // at once, on the caller's stack
  Queued = 2,       // after the commands already queued
  NowOrQueued = 3,  // at once unless a command is running, else queued
};

// Who asks for a command; the flags of RunCommand.
enum CommandOrigin : uint32_t {
  kOriginInternal = 16,
  kOriginDialog = 24,
  kOriginBasic = 31,
  kOriginOther = 32,
  kOriginAutomation = 47,
};

// How ProcessCommands waits. Each mode runs the queued commands first.
enum class PumpMode : uint32_t {
  QueueOnly = 1,   // runs what is queued, and no message
  Waiting = 6,     // and the messages that are waiting, without blocking
  OneMessage = 8,  // and blocks for one message
  Session = 15,    // as OneMessage; the shell's main loop
};

// Slots of the callback table. The core fills its own entries, by which the shell reads texts and numbers of the
// session; components hand the core their functions in the others.
enum class CallbackSlot : uint32_t {
  CoreText = 1,    // (instance, number, buffer, length word with its size): a core string, group * 1000 + number
  CoreNumber = 2,  // (instance, setting, result word): a number setting
  DialogClient = 3,
  CommandFileName = 4,
  ExitDialog = 5,
  AboutVantorel = 6,
  // (instance): the modules of the product that the session has loaded, each name ended by a zero and the list by an
  // empty name, in the support library's memory, which the caller frees; null when there are none.
  Modules = 7,
  // (keyboard state, the message): a component's routine for the system command that opens the menu by key
  // (KeyMenuRoutine in q7rom.h).
  KeyMenu = 8,
  // (instance): the session's menu bar, which the menus component made; null without one (MenuBarRoutine in q7rom.h).
  MenuBar = 9,
  LongText = 45,  // (instance, help topic, buffer, length word with its room): a text that does not fit is not cut
  Count = 46,
};

// The routines that a session shown in a container hands the core (SetCoreCallback) while it is so shown.
enum class DocumentCallback : uint32_t {
  StatusText = 103,    // StatusTextRoutine: the status line's text has changed
  SavedCommand = 104,  // SavedCommandRoutine: a value is about to be written to the profile
};

// The kinds of text that the status-text routine is told; the core tells it of the status line's alone.
enum class StatusTextKind : uint32_t { StatusLine = 0 };

// The platform query of the support library.
enum class PlatformKind : uint32_t { Windows95 = 1, WindowsNt = 2 };

// What the core says about a command failure (GetCommandError).
enum class CoreError : uint32_t {
  None = 0,
  UnknownCommand = 4100,
  CommandDisabled = 4101,
  UnknownSetting = 4102,
  WrongKind = 4103,
  OutOfRange = 4104,
  ReadOnly = 4105,
  Unavailable = 4106,
  ScriptFailed = 4107,  // the script did not run to its end
  BadParameter = 4132,  // plus the index of the parameter
};

}  // namespace q7

#endif
