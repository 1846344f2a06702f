// A resource database file: preprocessed, parsed, written back and parsed as the property; and its client options.
#include "xserver/frontend/xrdb/client_options.h"
#include "xserver/frontend/xrdb/resource_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file{reinterpret_cast<const char*>(data), size};
  const xserver::DisplaySymbols display{.width = 1024, .height = 768, .planes = 24, .visualClass = 4};
  const xserver::PreprocessResult selected = xserver::PreprocessResourceFile(file, display);
  const std::string text = xserver::FormatResourceEntries(xserver::ParseResourceEntries(selected.text, true).entries);
  xserver::ParseResourceEntries(text, false);
  const auto scan = xserver::ScanServerResourceOptions(text, {{"EUC-JP", 0x8E80}});
  xserver::LookupClientOption(scan.options, xserver::kDisableLocalImeSetting, {"host", "xterm", "XTerm"});
  return 0;
}
