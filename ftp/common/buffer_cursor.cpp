/*
 * Copies raw bytes between a record and a buffer, or just adds up their size, as the cursor's mode
 * says.
 */
#include "ftp/common/buffer_cursor.h"

#include <cstring>

namespace ftp {

bool FtpSerializeBytes(CBufferCursor& cursor, void* data, size_t size) {
  if (cursor.mode == CBufferCursor::Mode::Measure) {
    cursor.count += size;
    return true;
  }
  // A refused call leaves cursor and data unchanged.
  if (size > cursor.count) return false;
  if (cursor.mode == CBufferCursor::Mode::Write) std::memcpy(cursor.position, data, size);
  if (cursor.mode == CBufferCursor::Mode::Read) std::memcpy(data, cursor.position, size);
  cursor.position += size;
  cursor.count -= size;
  return true;
}

}  // namespace ftp
