#include "xserver/core/access/host_file.h"

#include <algorithm>

#include "base/text.h"

namespace xserver {
namespace {

// The file is read in pieces of this many characters; what a longer line holds beyond them is a further line.
constexpr size_t kLongestLine = 119;

void ParseHostLine(std::string_view line, std::vector<HostLine>& hosts) {
  constexpr std::string_view kLineEnds{"\r\0", 2};
  line = base::TrimLeft(line.substr(0, line.find_first_of(kLineEnds)));
  if (line.empty() || line.front() == ';' || line.front() == '#') return;
  const size_t colon = line.find(':');
  if (colon != std::string_view::npos && line.substr(colon).starts_with("::"))
    hosts.push_back({Transport::DECnet, std::string(line.substr(0, colon))});
  else
    hosts.push_back({Transport::Tcp, std::string(line)});
}

}  // namespace

std::vector<HostLine> ParseHostFile(std::string_view text) {
  std::vector<HostLine> hosts;
  for (std::string_view line : base::Split(text, '\n')) {
    do {
      ParseHostLine(line.substr(0, kLongestLine), hosts);
      line.remove_prefix(std::min(line.size(), kLongestLine));
    } while (!line.empty());
  }
  return hosts;
}

}  // namespace xserver
