#include "xserver/core/access/host_file.h"

#include "base/text.h"

namespace xserver {

std::vector<HostLine> ParseHostFile(std::string_view text) {
  constexpr size_t kLongestLine = 119;
  constexpr std::string_view kLineEnds{"\r\0", 2};
  std::vector<HostLine> hosts;
  for (std::string_view line : base::Split(text, '\n')) {
    line = line.substr(0, kLongestLine);
    line = base::TrimLeft(line.substr(0, line.find_first_of(kLineEnds)));
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && line.substr(colon).starts_with("::"))
      hosts.push_back({Transport::DECnet, std::string(line.substr(0, colon))});
    else
      hosts.push_back({Transport::Tcp, std::string(line)});
  }
  return hosts;
}

}  // namespace xserver
