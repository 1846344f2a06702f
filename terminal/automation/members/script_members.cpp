// Members that run command-language text and scripts. They go through the interfaces of the script layer; where that
// layer has installed nothing, they refuse as not available.
#include <algorithm>

#include "base/scope_guard.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/app_state.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/nb230ex/engine_api.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/executor.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/command_table.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/script/basic/script_files.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/recorder/recorder.h"

namespace terminal::automation {
namespace {

// The recording targets of StopRecording.
enum RecordingTargetCode : int { kBasicSource = 8, kOuterSource = 9, kYclSource = 13 };
enum IfFileExists : int { kOverwrite = 1, kCancel = 4 };
enum TranslationOption : int { kTranslate = 0, kNoTranslation = 1 };

// The options of the two command-language members; nothing when they are refused, with the error raised.
std::optional<int> TranslationOf(Call& call) {
  const auto options = OptionalInteger(call, 1, kTranslate);
  if (!options) {
    call.Raise(AutomationError::TypeMismatch);
    return std::nullopt;
  }
  if (*options != kTranslate && *options != kNoTranslation) {
    call.Raise(AutomationError::InvalidArgument);
    return std::nullopt;
  }
  return options;
}

void EvaluateYclExpression(Call& call) {
  const auto options = TranslationOf(call);
  if (!options) return;
  const std::string text = call.IsLeftOut(0) ? std::string{} : call.Text(0);
  if (text.empty()) return call.ReturnText({});
  // The interpreter works on text in the host's character set.
  const auto value =
      ycl::EvaluateExpression(*options == kNoTranslation ? text : Engine().translation.TranslateLocalToHost(text));
  if (!value) return call.Raise(AutomationError::InvalidYCLExpression);
  call.ReturnText(*value);
}

void CompileScript(Call& call) {
  const std::string file = call.Text(0);
  if (file.empty()) {
    call.ReturnInteger(0);
    return call.Raise(AutomationError::InvalidArgument);
  }
  // 1 when the engine accepted the script, else 0.
  call.ReturnInteger(NbCompileScriptFile(file, false) ? 1 : 0);
}

// A command-language script is edited in the command window, as RunScript runs it in its own language; the BASIC
// engine's editor would take it for BASIC.
void EditScript(Call& call) {
  if (App().mode.Has(AppMode::Embedded)) return call.Raise(AutomationError::OperationFailed);
  const std::string file = call.Text(0);
  if (GetScriptType(file) == ScriptKind::Ycl) {
    EditScriptRequest({.file = file, .kind = ScriptKind::Ycl});
    return;
  }
  NbEditScript(file);
}

// A recording already under way goes on as it is, a quiet one of a log-in too.
void StartRecordingWith(Call& call, bool withToolbar) {
  if (IsRecorderOn()) return;
  RecorderStart(false, withToolbar);
  if (!IsRecorderOn()) call.Raise(AutomationError::OperationFailed);
}

void StartRecording(Call& call) { StartRecordingWith(call, true); }

// The same without the recorder toolbar; Options is taken and not used.
void StartRecordingSilently(Call& call) { StartRecordingWith(call, false); }

void StopRecording(Call& call) {
  const auto ifExists = OptionalInteger(call, 2, kCancel);
  if (!ifExists) return call.Raise(AutomationError::TypeMismatch);
  if (*ifExists != kCancel && *ifExists != kOverwrite) return call.Raise(AutomationError::InvalidIfFileExists);
  const int target = call.Integer(1);
  if (target != kBasicSource && target != kOuterSource && target != kYclSource)
    return call.Raise(AutomationError::InvalidTarget);
  if (!IsRecorderOn()) return;
  const std::string file = call.Text(0);
  if (file.empty()) return call.Raise(AutomationError::CantCreateLocalFile);
  const RecordingTarget kind = target == kBasicSource   ? RecordingTarget::Inner
                               : target == kOuterSource ? RecordingTarget::Outer
                                                        : RecordingTarget::YclSource;
  App().commandErrorStatus = CommandStatus::Success;
  if (RecorderStop(file, kind, *ifExists == kOverwrite)) {
    SetPendingScriptRequest(std::nullopt);
    return;
  }
  switch (App().commandErrorStatus) {
    case CommandStatus::Success:
      return call.Raise(AutomationError::OperationFailed);
    case CommandStatus::FileExists:
      return call.Raise(AutomationError::LocalFileExists);
    default:
      return call.Raise(AutomationError::CantCreateLocalFile);
  }
}

// Runs the statements as the command line would, with every failure forgiven: none stops the text or shows a
// message, and the caller learns of the last statement's failure from the error.
void ExecuteYclCommand(Call& call) {
  const auto options = TranslationOf(call);
  if (!options) return;
  const std::string text = call.IsLeftOut(0) ? std::string{} : call.Text(0);
  if (text.empty()) return;
  const std::string hostText = *options == kNoTranslation ? text : Engine().translation.TranslateLocalToHost(text);
  ycl::RunOutcome outcome;
  {
    const base::ScopedValue forgiving(ycl::Ycl().globalTolerance, true);
    outcome = ycl::RunCommandLine(hostText);
  }
  switch (outcome) {
    case ycl::RunOutcome::Refused:
      return call.Raise(AutomationError::CommandDisabled);
    case ycl::RunOutcome::Busy:
      return call.Raise(AutomationError::VantorelBusy);
    case ycl::RunOutcome::Finished:
    case ycl::RunOutcome::Ended:
      if (ycl::Ycl().resultCode != ycl::kSuccess) call.Raise(AutomationError::InvalidYCLCommand);
      return;
  }
}

// A BASIC script's failure is the engine's error, raised as it is and not shown to the user. A command-language
// script, told by its name as GetFileType tells it, runs through the script request, whose refusal is raised.
void RunScript(Call& call) {
  const std::string file = call.IsLeftOut(0) ? std::string{} : call.Text(0);
  if (file.empty()) return call.Raise(AutomationError::InvalidArgument);
  const auto arguments = OptionalText(call, 1);
  if (!arguments) return call.Raise(AutomationError::TypeMismatch);
  if (!Scripts().RunScriptFile) return call.Raise(AutomationError::NotImplemented);
  if (GetScriptType(file) == ScriptKind::Ycl) {
    if (const int error = Scripts().RunScriptFile(ScriptLanguage::Ycl, file, *arguments); error != 0)
      call.Raise(static_cast<std::uint16_t>(error));
    return;
  }
  if (!IsSettingOn(SettingId::EnableBasic)) return call.Raise(AutomationError::CommandDisabled);
  if (const int error = NbRunScriptFile(file, *arguments, false); error != 0)
    call.Raise(static_cast<std::uint16_t>(error));
}

void StopScript(Call& call) {
  if (IsSettingOn(SettingId::DisableInterrupt)) return;
  if (call.IsEngineInstance()) {
    // The script that asked ends at once, through the error that the engine takes for a stop.
    NbStopScript();
    return call.Raise(static_cast<std::uint16_t>(nb::kYieldAbort));
  }
  // An outside client stops a BASIC script only.
  if (NbIsScriptRunning()) NbStopScript();
}

void ReadRecording(Call& call) { call.ReturnBool(Scripts().IsRecording()); }

// Whether the profile has switched off a command of the action; such a command stays refused.
bool HasDisabledCommand(const KeyAction& action) {
  return std::ranges::any_of(action.Items(), [](const ActionItem& item) {
    return item.kind == ActionItem::Kind::Command && item.command != CommandId::Character &&
           !FindCommandDescriptor(item.command).switchedOn;
  });
}

void ExecuteBuiltInFunction(Call& call) {
  const std::string text = call.Text(0);
  if (text.empty()) return call.Raise(AutomationError::InvalidBuiltInFunction);
  const auto action = ParseActionList(text);
  if (!action) return call.Raise(AutomationError::InvalidBuiltInFunction);
  if (HasDisabledCommand(*action)) return call.Raise(AutomationError::CommandDisabled);
  const base::ScopedValue overridden(Availability().overridden, true);
  ExecuteAction(*action);
  // A single command waits as the pending key; the caller expects it done when the call returns. It runs as the main
  // loop would run it, as the user's key that the action handed over.
  RunPendingKey();
}

constexpr MemberBinding kBindings[] = {
    {Member::EvaluateYCLExpression, EvaluateYclExpression},
    {Member::ExecuteYCLCommand, ExecuteYclCommand},
    {Member::CompileScript, CompileScript},
    {Member::EditScript, EditScript},
    {Member::StartRecording, StartRecording},
    {Member::StartRecordingSilently, StartRecordingSilently},
    {Member::StopRecording, StopRecording},
    {Member::RunScript, RunScript},
    {Member::StopScript, StopScript},
    {Member::Recording, ReadRecording},
    {Member::ExecuteBuiltInFunction, ExecuteBuiltInFunction},
};

}  // namespace

void BindScriptMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
