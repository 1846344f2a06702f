// Command objects: commands with their words, chained into lists that the processor runs in order, each able to
// report its completion.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "hostsession/companions/framework/core_session.h"

namespace q7 {

struct CommandObject {
  Instance instance;
  UINT id;
  UINT mode;
  CommandProcessor::Words words;
  CommandCompletion* completion;
  CommandObject* next;
};

namespace {

constexpr UINT kWordSize = sizeof(INT_PTR);

INT_PTR* WordAt(CommandObject* object, UINT offset) {
  if (!object || offset % kWordSize || offset / kWordSize >= object->words.size()) return nullptr;
  return &object->words[offset / kWordSize];
}

}  // namespace

extern "C" {

CommandObject* WINAPI CreateCommandObject(Instance instance, UINT command, UINT mode, const INT_PTR* words) {
  if (!FindSession(instance)) return nullptr;
  auto* object = new CommandObject{instance, command, mode, {}, nullptr, nullptr};
  if (words) std::copy_n(words, kCommandWords, object->words.begin());
  return object;
}

CommandObject* WINAPI AppendCommandObject(CommandObject* list, CommandObject* object) {
  if (!list) return object;
  CommandObject* last = list;
  while (last->next) last = last->next;
  if (last != object) last->next = object;
  return list;
}

CommandObject* WINAPI nextCmd(CommandObject* object) { return object ? object->next : nullptr; }

UINT WINAPI GetCommandObjectId(CommandObject* object) { return object ? object->id : 0; }

INT_PTR WINAPI GetCommandObjectWord(CommandObject* object, UINT offset) {
  const INT_PTR* word = WordAt(object, offset);
  return word ? *word : 0;
}

BOOL WINAPI SetCommandObjectWord(CommandObject* object, UINT offset, INT_PTR value) {
  INT_PTR* word = WordAt(object, offset);
  if (!word) return FALSE;
  *word = value;
  return TRUE;
}

BOOL WINAPI AttachCommandCompletion(CommandObject* object, CommandCompletion* completion) {
  if (!object) return FALSE;
  object->completion = completion;
  if (completion) completion->done = FALSE;
  return TRUE;
}

BOOL WINAPI QueueCommandObject(Processor* processor, UINT flags, CommandObject* list) {
  Session* session = FindSession(processor);
  if (!session || !list) return FALSE;
  while (list) {
    CommandObject* next = list->next;
    session->processor.commands.Queue(list->id, flags, list->words, list->completion);
    delete list;
    list = next;
  }
  return TRUE;
}

void WINAPI FreeCommandObjects(CommandObject* list) {
  while (list) delete std::exchange(list, list->next);
}

}  // extern "C"

}  // namespace q7
