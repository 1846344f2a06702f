// The readers of stored actions, action texts, key names and older key records. Whatever action is
// accepted must survive both of its forms.
#include <cstdlib>

#include "terminal/common/settings/settings.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/key_text.h"
#include "terminal/input/model/older_key_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terminal;
  LoadSettingTable();
  const base::ByteSpan bytes{data, size};
  for (const auto& action : {ActionFromBinary(bytes), ParseActionList(base::AsText(bytes))}) {
    if (!action) continue;
    if (ActionFromBinary(ActionToBinary(*action)) != action || ParseActionList(ActionToText(*action)) != action)
      std::abort();
  }

  std::string_view text = base::AsText(bytes);
  ParseKeySpec(text);
  ParseScanCodeSpec(text);
  base::ByteReader record{bytes};
  const int tag = record.U8();
  ReadKeyMapSection(tag, record);
  return 0;
}
