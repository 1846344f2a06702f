/*
 * Opens a local file and passes its bytes through an optional text filter and character converter.
 * Reading filters first and converts second, and writing does the reverse, so the text rules see
 * the file's own side of the conversion both ways. Converted bytes wait in ready_ until a caller
 * takes them; Seek drops them together with the state of the reader and converter. Close writes
 * what the converter and writer still hold, while Discard leaves that out.
 */
#include "terminal/companions/filk6x/file.h"

#include "base/enums.h"

namespace terminal::filk {
namespace {

constexpr size_t kTextBlock = 512;

struct Access {
  DWORD rights;
  DWORD creation;
};

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
// In the order of OpenMode.
constexpr Access kAccess[] = {
    {GENERIC_READ, OPEN_EXISTING}, {GENERIC_WRITE, CREATE_ALWAYS}, {GENERIC_WRITE, CREATE_NEW},    {},
    {kReadWrite, OPEN_ALWAYS},     {kReadWrite, OPEN_ALWAYS},      {GENERIC_WRITE, OPEN_EXISTING},
};

}  // namespace

// The empty Replace entry in kAccess is never used, since that mode gets its handle from the
// FileReplacement. A writer lets others read but not write; a reader lets them do both.
std::optional<File> File::Open(const std::string& path, OpenMode mode) {
  File file;
  file.writing_ = mode != OpenMode::Read && mode != OpenMode::SetTime;
  if (mode == OpenMode::Replace) {
    file.replacement_ = std::make_unique<win::FileReplacement>(win::FullPath(path));
  } else {
    const Access access = kAccess[base::ToNumber(mode)];
    const DWORD sharing = FILE_SHARE_READ | (mode == OpenMode::Read ? FILE_SHARE_WRITE : 0);
    file.handle_.Reset(
        CreateFileA(path.c_str(), access.rights, sharing, nullptr, access.creation, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  if (!Checked(file.Handle() != nullptr)) return std::nullopt;
  file.size_ = file.Size();
  file.exhausted_ = file.size_ == 0;
  const bool appending = mode == OpenMode::Append || mode == OpenMode::AppendText;
  if (appending && !file.SeekForAppending(mode == OpenMode::AppendText)) return std::nullopt;
  return file;
}

// Finds where appended text begins: with overCtrlZ, a 10-byte file ending in Ctrl-Z gives 9, any
// other 10-byte file 10. Reading the last byte moves the file pointer, so the final Seek is needed
// either way.
bool File::SeekForAppending(bool overCtrlZ) {
  char last = 0;
  if (overCtrlZ && size_ != 0 && !(Seek(size_ - 1) && ReadRaw({&last, 1}))) return false;
  appendedFrom_ = last == kCtrlZ ? size_ - 1 : size_;
  return Seek(*appendedFrom_);
}

void File::SetTextRules(const TextRules& rules) {
  rules_ = rules;
  reader_ = TextReader{rules};
  writer_ = TextWriter{rules};
}

void File::SetConversion(const Conversion& conversion) {
  conversion_ = conversion;
  converter_ = Converter{conversion};
  converting_ = true;
}

std::optional<size_t> File::ReadRaw(std::span<char> buffer) {
  DWORD count = 0;
  if (!Checked(ReadFile(Handle(), buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)))
    return std::nullopt;
  position_ += count;
  // Reaching the size seen at opening counts as the end, so a 100-byte file read with a 100-byte
  // buffer is exhausted without a further, empty read.
  exhausted_ = count < buffer.size() || position_ == size_;
  return count;
}

std::optional<size_t> File::Read(std::span<char> buffer) {
  // ready_ may still hold converted bytes after EnableConversion(false); they must go out before
  // raw reading resumes.
  if (!rules_ && !converting_ && ready_.empty()) return ReadRaw(buffer);
  // One byte more than is asked for tells whether these are the last.
  while (ready_.size() <= buffer.size() && !exhausted_) {
    std::string block(std::max(kTextBlock, buffer.size()), '\0');
    const auto count = ReadRaw(block);
    if (!count) return std::nullopt;
    std::string filtered;
    reader_.Filter({block.data(), *count}, filtered);
    // A reader that met its end mark stops the loop even when the file has more bytes.
    exhausted_ |= reader_.Ended();
    if (!converting_) ready_ += filtered;
    if (converting_) converter_.Convert(filtered, ready_);
    if (exhausted_) converter_.Finish(ready_);
  }
  const size_t count = ready_.copy(buffer.data(), buffer.size());
  ready_.erase(0, count);
  return count;
}

bool File::WriteRaw(std::string_view bytes) {
  position_ += bytes.size();
  return Checked(win::WriteAll(Handle(), base::AsBytes(bytes)));
}

bool File::Write(std::string_view bytes) {
  if (!rules_ && !converting_) return WriteRaw(bytes);
  std::string converted;
  if (converting_) converter_.Convert(bytes, converted);
  std::string filtered;
  writer_.Filter(converting_ ? converted : bytes, filtered);
  return WriteRaw(filtered);
}

bool File::Commit() { return Checked(FlushFileBuffers(Handle())); }

uint64_t File::Size() const {
  LARGE_INTEGER size{};
  GetFileSizeEx(Handle(), &size);
  return size.QuadPart;
}

bool File::Seek(uint64_t position) {
  position_ = position;
  exhausted_ = position >= size_;
  ready_.clear();
  reader_ = TextReader{rules_.value_or(TextRules{})};
  converter_ = Converter{conversion_};
  return Checked(SetFilePointerEx(Handle(), {.QuadPart = static_cast<LONGLONG>(position)}, nullptr, FILE_BEGIN));
}

std::optional<FILETIME> File::Time() const {
  FILETIME time;
  if (!Checked(GetFileTime(Handle(), nullptr, nullptr, &time))) return std::nullopt;
  return time;
}

bool File::Close(bool complete) {
  std::string tail;
  if (writing_) {
    std::string held;
    converter_.Finish(held);
    writer_.Filter(held, tail);
    writer_.Finish(tail, complete);
  }
  bool closed = tail.empty() || WriteRaw(tail);
  if (time_) SetFileTime(Handle(), nullptr, nullptr, &*time_);
  // The replacement is committed only once the tail is written, so a failure there leaves the
  // existing file in place.
  if (closed && replacement_) closed = Checked(replacement_->Commit());
  handle_.Reset();
  replacement_.reset();
  return closed;
}

void File::Discard() {
  if (appendedFrom_ && Seek(*appendedFrom_)) {
    // With 10 bytes of which the last was a Ctrl-Z, the pointer stands at 9; writing the mark back
    // moves it to 10, where SetEndOfFile cuts.
    if (*appendedFrom_ != size_) WriteRaw({&kCtrlZ, 1});
    SetEndOfFile(Handle());
  }
  handle_.Reset();
  replacement_.reset();
}

}  // namespace terminal::filk
