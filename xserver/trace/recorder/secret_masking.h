// The secrets that pass through extension requests and replies: the access text of the print extension and the
// authorization data of SECURITY. A trace keeps their lengths and records zero bytes in their place.
#pragma once

#include <cstdint>
#include <span>

namespace xserver::trace {

// The major opcodes of the extensions that carry secrets; 0 for one that is not there.
struct SecretOpcodes {
  uint8_t security = 0;
  uint8_t print = 0;
};

// Zeros the secret bytes of a copy of a request, in the server's byte order.
void MaskRequestSecrets(std::span<uint8_t> request, const SecretOpcodes& opcodes);
// Whether what follows the fixed part of the reply to this request is a secret.
bool ReplyDataIsSecret(uint8_t majorOpcode, uint8_t minorOpcode, const SecretOpcodes& opcodes);

}  // namespace xserver::trace
