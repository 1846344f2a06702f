#include "terminal/companions/xfrk6x/protocol/batch_header.h"

#include <sstream>

namespace terminal::xfer {

std::string FormatBatchHeader(const FileInfo& info) {
  std::ostringstream header;
  header << info.name << '\0';
  if (info.size) header << *info.size << ' ' << std::oct << info.modified.value_or(0);
  header << '\0';
  return header.str();
}

FileInfo ParseBatchHeader(std::string_view header) {
  FileInfo info;
  std::istringstream in{std::string{header}};
  std::getline(in, info.name, '\0');
  if (std::uint64_t size = 0; in >> size) info.size = size;
  if (std::uint32_t time = 0; in >> std::oct >> time && time != 0) info.modified = time;
  return info;
}

}  // namespace terminal::xfer
