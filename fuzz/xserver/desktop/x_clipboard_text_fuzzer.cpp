// The clipboard's translation file, and Compound Text from a client.
#include "xserver/desktop/rules/clipboard_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text{reinterpret_cast<const char*>(data), size};
  xserver::FilterCompoundText(text);
  xserver::ClipboardTranslation{"change " + text}.Apply(text);
  return 0;
}
