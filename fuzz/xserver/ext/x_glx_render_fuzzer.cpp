#include <vector>

#include "xserver/ext/glx/render_commands.h"

// The first byte chooses the byte order; the rest is a GLXRender buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> commands(data + 1, data + size);
  size_t fieldBytes = 0;
  xserver::glx::WalkRenderCommands(commands, data[0] & 1, [&](const auto&, std::span<const uint8_t> fields) {
    for (const uint8_t byte : fields) fieldBytes += byte;  // reads every byte that a command would
  });
  return fieldBytes == 1 ? 1 : 0;
}
