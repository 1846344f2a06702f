// "ftp://" addresses, as the client's command line and shortcuts give them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ftp {

struct FtpAddress {
  std::string host;
  std::string port;  // decimal text
  std::string user;
  std::string password;
  std::string path;  // its components joined by "/", without a leading one
};

// Each field is cut to 64 characters.
FtpAddress ParseFtpAddress(std::string_view address);
// None for a port text that is not a number from 1 to 65535.
std::optional<uint16_t> AddressPort(std::string_view text);

}  // namespace ftp
