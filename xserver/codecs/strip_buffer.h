// What a decoder has been fed and has not used yet.
#pragma once

#include "base/bytes.h"

namespace xserver::codecs {

class StripBuffer {
 public:
  void Append(base::ByteSpan strip, bool final) {
    // Waiting until half is used keeps the moves linear when a caller feeds faster than it decodes.
    if (used_ >= bytes_.size() / 2) {
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(used_));
      used_ = 0;
    }
    bytes_.insert(bytes_.end(), strip.begin(), strip.end());
    final_ = final;
  }

  base::ByteSpan Unread() const { return base::ByteSpan{bytes_}.subspan(used_); }
  void Consume(size_t count) { used_ += count; }
  bool Final() const { return final_; }

 private:
  base::ByteVector bytes_;
  size_t used_ = 0;
  bool final_ = false;
};

}  // namespace xserver::codecs
