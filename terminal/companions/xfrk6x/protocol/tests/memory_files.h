// Files in memory at either end of a transfer, for tests and fuzzers.
#pragma once

#include <map>
#include <vector>

#include "terminal/companions/xfrk6x/protocol/machine.h"

namespace terminal::xfer {

using Files = std::map<std::string, std::string>;

// Hands out its files in the order of their names and counts those that the other side declined.
class MemorySource final : public Source {
 public:
  explicit MemorySource(Files files) : files_(std::move(files)) {}

  bool HasNext() const override { return !files_.empty(); }
  Status OpenNext(FileInfo& info) override {
    // Needs HasNext() to be true, and takes the file out, so a source serves for one batch.
    auto file = files_.extract(files_.begin());
    contents_ = std::move(file.mapped());
    position_ = 0;
    info = {file.key(), contents_.size(), kModified, false};
    return Status::Ok;
  }
  std::optional<size_t> Read(std::span<char> buffer) override {
    // copy would throw for a position past the end, which Seek never sets.
    const size_t count = contents_.copy(buffer.data(), buffer.size(), position_);
    position_ += count;
    return count;
  }
  bool Seek(uint64_t offset) override {
    if (offset <= contents_.size()) position_ = offset;
    return offset <= contents_.size();
  }
  void Close(bool accepted) override { declined += !accepted; }

  static constexpr int64_t kModified = 1'000'000'000;
  int declined = 0;

 private:
  Files files_;
  std::string contents_;
  size_t position_ = 0;
};

// Plays a disk of limited size that answers Begin as told for each name.
class MemorySink final : public Sink {
 public:
  Answer Begin(const FileInfo& info) override {
    last = info;
    contents_.clear();
    // A name without an entry is accepted from its start.
    const auto answer = answers.find(info.name);
    return answer == answers.end() ? Answer{} : answer->second;
  }
  bool Write(std::string_view bytes) override {
    contents_ += bytes;
    return contents_.size() <= capacity;
  }
  bool Commit() override {
    // A file shows up here only when committed, so a test can tell an abandoned one by its
    // absence.
    files[last.name] = contents_;
    return true;
  }

  std::map<std::string, Answer> answers;
  size_t capacity = std::string::npos;
  Files files;
  FileInfo last;

 private:
  std::string contents_;
};

}  // namespace terminal::xfer
