// The X authority file, as xauth writes it.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace xserver {

struct AuthRecord {
  std::string protocol;
  std::vector<uint8_t> data;
};

// The records before the first incomplete one, whatever display they are for.
std::vector<AuthRecord> ParseAuthorityFile(std::span<const uint8_t> bytes);

}  // namespace xserver
