#include "xserver/trace/recorder/secret_masking.h"

#include <algorithm>

namespace xserver::trace {
namespace {

constexpr uint8_t kGenerateAuthorization = 1;  // of SECURITY
constexpr uint8_t kEnablePrinting = 1;         // of the print extension, with the access text behind its header
constexpr size_t kRequestHeader = 4;
constexpr size_t kAuthorizationNameAt = 12;

size_t Padded(size_t length) { return (length + 3) / 4 * 4; }

void Zero(std::span<uint8_t> bytes, size_t offset, size_t count) {
  if (offset >= bytes.size()) return;
  const auto part = bytes.subspan(offset, std::min(count, bytes.size() - offset));
  std::ranges::fill(part, 0);
}

}  // namespace

void MaskRequestSecrets(std::span<uint8_t> request, const SecretOpcodes& opcodes) {
  if (request.size() < kRequestHeader) return;
  const uint8_t major = request[0];
  const uint8_t minor = request[1];
  if (opcodes.print != 0 && major == opcodes.print && minor == kEnablePrinting)
    return Zero(request, kRequestHeader, request.size());
  if (opcodes.security == 0 || major != opcodes.security || minor != kGenerateAuthorization || request.size() < 12)
    return;
  const size_t nameLength = request[4] | request[5] << 8;
  const size_t dataLength = request[6] | request[7] << 8;
  Zero(request, kAuthorizationNameAt + Padded(nameLength), dataLength);
}

bool ReplyDataIsSecret(uint8_t majorOpcode, uint8_t minorOpcode, const SecretOpcodes& opcodes) {
  return opcodes.security != 0 && majorOpcode == opcodes.security && minorOpcode == kGenerateAuthorization;
}

}  // namespace xserver::trace
