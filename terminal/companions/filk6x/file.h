// An open file. Its bytes pass unchanged until text rules or a conversion are set. Failures leave a LastError.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/win/files.h"
#include "terminal/companions/filk6x/file_error.h"
#include "terminal/companions/filk6x/text/conversion.h"
#include "terminal/companions/filk6x/text/text_filter.h"

namespace terminal::filk {

enum class OpenMode {
  Read,
  Create,     // empties a file that exists
  CreateNew,  // fails with FileError::Exists
  Replace,    // a file that exists is untouched until Close
  Append,
  AppendText,  // writes over a Ctrl-Z at the file's end
  SetTime,
};

class File {
 public:
  static std::optional<File> Open(const std::string& path, OpenMode mode);

  void SetTextRules(const TextRules& rules);
  void SetConversion(const Conversion& conversion);
  void EnableConversion(bool on) { converting_ = on; }

  // Fills the buffer unless the data ends; nothing after an error.
  std::optional<size_t> Read(std::span<char> buffer);
  // Whether Read has delivered the last byte.
  bool AtEnd() const { return exhausted_ && ready_.empty(); }
  bool Write(std::string_view bytes);
  // Forces what has been written out to the disk.
  bool Commit();

  // These count the file's own bytes, before any conversion.
  uint64_t Size() const;
  uint64_t Position() const { return position_; }
  bool Seek(uint64_t position);

  std::optional<FILETIME> Time() const;
  // Takes effect at Close, which a later write would otherwise undo.
  void SetTime(FILETIME time) { time_ = time; }

  // Finishes what was written; a text that is not `complete` gets no end mark. A replacement that is not closed is
  // given up.
  bool Close(bool complete = true);
  // Closes, and undoes what was written as far as that can be done: a replaced or appended file is as it was.
  void Discard();

 private:
  File() = default;
  HANDLE Handle() const { return replacement_ ? replacement_->File() : handle_.Get(); }
  bool SeekForAppending(bool overCtrlZ);
  std::optional<size_t> ReadRaw(std::span<char> buffer);
  bool WriteRaw(std::string_view bytes);

  win::Handle handle_;
  std::unique_ptr<win::FileReplacement> replacement_;
  bool writing_ = false;
  uint64_t position_ = 0;
  uint64_t size_ = 0;  // when it was opened
  std::optional<uint64_t> appendedFrom_;
  std::optional<FILETIME> time_;

  std::optional<TextRules> rules_;
  TextReader reader_;
  TextWriter writer_;
  Conversion conversion_;
  Converter converter_;
  bool converting_ = false;
  std::string ready_;  // converted and not yet read
  bool exhausted_ = false;
};

}  // namespace terminal::filk
