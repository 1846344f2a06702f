// The reader of the settings files of earlier program generations.
#include <memory>

#include "terminal/common/settings/settings.h"
#include "terminal/input/model/older_key_records.h"
#include "terminal/settings/format/older_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terminal;
  LoadSettingTable();
  OlderFileTitle({data, size});
  const OlderFile file = ReadOlderFile({data, size}, CheckKeyMapItem);
  // Only a file that was read without error fills a record; the record lives on the heap and goes
  // away when the statement ends.
  if (file.error == OlderFileError::None) FillRecord(file, *std::make_unique<SettingsRecord>());
  return 0;
}
