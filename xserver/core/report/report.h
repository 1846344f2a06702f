// Reporting by message number, for every layer of the server. The front end supplies the texts, the
// log and the message boxes.
//
//   ReportServerWarning(Message::UnknownXdmHost, hostName);
#pragma once

#include <array>
#include <string>

#include "xserver/core/report/message.h"
#include "xserver/core/support/hook.h"

struct HWND__;

namespace xserver {

// An HWND, for code that includes no Windows header.
using WindowHandle = HWND__*;

enum class ReportKind : uint8_t {
  Information,  // logged
  FileOnly,     // logged, but never to the event log
  Notice,
  Warning,
  Error,
  AskYesNo,
  AskYesOther,
  AskYesIgnore,
  AskYesNoCancel,
  AskOkCancel,
};

// OK counts as Yes. A report that shows no box gives None.
enum class Answer : uint8_t { None, Yes, No, Cancel };

struct ReportHooks {
  Hook<Answer(ReportKind, WindowHandle owner, Message, Inserts)> Report;
  Hook<std::string(Message, Inserts)> Format;
  Hook<void()> AbortServer;  // ends the process
};

inline ReportHooks reportHooks;

// Whether warnings and errors show a box. Questions always do.
inline bool messageBoxesEnabled = true;
// Raised while the box of ReportServerWarning or ReportServerFatalError is open.
inline int reportBoxCount = 0;

inline void EnableMessageBoxes(bool on) { messageBoxesEnabled = on; }

template <class... Values>
std::array<Insert, sizeof...(Values)> InsertsOf(const Values&... values) {
  return {Insert(values)...};
}

// Empty when the message has no text.
template <class... Values>
std::string FormatMessageString(Message message, const Values&... values) {
  return reportHooks.Format(message, InsertsOf(values...));
}

template <class... Values>
void LogInformationMessage(Message message, const Values&... values) {
  reportHooks.Report(ReportKind::Information, nullptr, message, InsertsOf(values...));
}

template <class... Values>
void LogMessageToFile(Message message, const Values&... values) {
  reportHooks.Report(ReportKind::FileOnly, nullptr, message, InsertsOf(values...));
}

template <class... Values>
void ReportNoticeMessage(WindowHandle owner, Message message, const Values&... values) {
  reportHooks.Report(ReportKind::Notice, owner, message, InsertsOf(values...));
}

template <class... Values>
void ReportWarningMessage(WindowHandle owner, Message message, const Values&... values) {
  reportHooks.Report(ReportKind::Warning, owner, message, InsertsOf(values...));
}

template <class... Values>
void ReportErrorMessage(WindowHandle owner, Message message, const Values&... values) {
  reportHooks.Report(ReportKind::Error, owner, message, InsertsOf(values...));
}

// `kind` is one of the questions.
template <class... Values>
Answer AskMessage(ReportKind kind, WindowHandle owner, Message message, const Values&... values) {
  return reportHooks.Report(kind, owner, message, InsertsOf(values...));
}

template <class... Values>
bool AskYesNoMessage(WindowHandle owner, Message message, const Values&... values) {
  return AskMessage(ReportKind::AskYesNo, owner, message, values...) == Answer::Yes;
}

// A report without an owner, counted as a message loop while its box is open.
void ReportFromServer(ReportKind kind, Message message, Inserts inserts);
// Ends the process with exit code 3.
[[noreturn]] void AbortServer();

template <class... Values>
void ReportServerWarning(Message message, const Values&... values) {
  ReportFromServer(ReportKind::Warning, message, InsertsOf(values...));
}

template <class... Values>
[[noreturn]] void ReportServerFatalError(Message message, const Values&... values) {
  ReportFromServer(ReportKind::Error, message, InsertsOf(values...));
  AbortServer();
}

}  // namespace xserver
