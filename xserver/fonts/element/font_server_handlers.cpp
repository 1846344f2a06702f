#include "xserver/fonts/element/font_server_handlers.h"

#include <algorithm>
#include <memory>

#include "xserver/core/dispatch/dispatch.h"

namespace xserver {
namespace {

struct FontServerHandlers {
  std::vector<FontPathElement*> wakeupList;
  WaitHandlerId id = WaitHandlerId::None;
  uint32_t generation = 0;  // of the registration: the end of a generation removes every handler
};

FontServerHandlers handlers;

// Every wait ends here, after a time-out too: a font server that stays silent, or one to connect to again, is noticed
// by the time that has passed.
void FontWakeupHandler(int result, SocketSet& readable) {
  std::vector<std::shared_ptr<FontPathElement>> waiting;  // a reply may close the last font that holds an element
  for (FontPathElement* element : handlers.wakeupList) waiting.push_back(element->shared_from_this());
  for (const auto& element : waiting) {
    if (std::ranges::find(handlers.wakeupList, element.get()) != handlers.wakeupList.end())
      element->Wakeup(result > 0, readable);
  }
}

}  // namespace

FontStatus InstallFontServerHandlers(FontPathElement& element, FontServerBlockHandler blockHandler) {
  if (handlers.generation != dispatchState.serverGeneration) {
    handlers.id = WaitHandlerId::None;
    handlers.generation = dispatchState.serverGeneration;
  }
  if (handlers.id == WaitHandlerId::None) handlers.id = RegisterBlockAndWakeupHandlers(blockHandler, FontWakeupHandler);
  if (std::ranges::find(handlers.wakeupList, &element) == handlers.wakeupList.end())
    handlers.wakeupList.push_back(&element);
  return FontStatus::Successful;
}

void RemoveFontServerHandlers(FontPathElement& element, bool all) {
  std::erase(handlers.wakeupList, &element);
  if (!all || !handlers.wakeupList.empty() || handlers.id == WaitHandlerId::None) return;
  if (handlers.generation == dispatchState.serverGeneration) RemoveBlockAndWakeupHandlers(handlers.id);
  handlers.id = WaitHandlerId::None;
}

const std::vector<FontPathElement*>& FontServerWakeupList() { return handlers.wakeupList; }

}  // namespace xserver
