// The serializer: one routine measures a record, writes it into a flat buffer and reads it back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ftp {

struct CBufferCursor {
  enum class Mode { Measure, Write, Read };

  uint8_t* position = nullptr;
  size_t count = 0;  // the bytes that remain; when measuring, those gathered so far
  Mode mode = Mode::Measure;
};

// False when fewer than `size` bytes remain.
bool FtpSerializeBytes(CBufferCursor& cursor, void* data, size_t size);

}  // namespace ftp
