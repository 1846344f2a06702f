#include "terminal/script/recorder/script/host_history.h"

namespace terminal::recording {
namespace {

// An 8-bit byte is kept behind a marker place.
size_t PlacesOf(uint8_t byte) { return byte >= 128 ? 2 : 1; }

}  // namespace

void HostHistory::Add(uint8_t byte, bool echo) {
  characters_.push_back({byte, echo});
  places_ += PlacesOf(byte);
  while (places_ > kPlaces) {
    places_ -= PlacesOf(characters_.front().byte);
    characters_.pop_front();
    if (lineStart_ > 0) --lineStart_;
  }
}

void HostHistory::Clear() {
  characters_.clear();
  places_ = 0;
  lineStart_ = 0;
}

std::string HostHistory::HostText() const {
  std::string text;
  for (const HostCharacter& c : characters_) {
    if (!c.echo) text += static_cast<char>(c.byte);
  }
  return text;
}

size_t HostHistory::HostOffset(size_t index) const {
  size_t offset = 0;
  for (size_t i = 0; i < index && i < characters_.size(); ++i) {
    if (!characters_[i].echo) ++offset;
  }
  return offset;
}

}  // namespace terminal::recording
