// What happens to a file in an ASCII transfer: line ends, tabs, trailing spaces, Ctrl-Z and
// character sets. Both the wire and a local file end their lines with CR LF.
#pragma once

#include <vector>

#include "protocols/ftp/character_sets.h"
#include "protocols/ftp/network.h"

namespace ftp {

struct TextOptions {
  int spacesPerTab = 8;
  // To the server.
  bool tabsToSpaces = false;
  bool readCtrlZ = false;
  // From the server.
  bool spacesToTabs = false;
  bool deleteTrailingSpaces = false;
  bool writeCtrlZ = false;
};

// Converts one text in one direction.
class TextConverter {
 public:
  TextConverter(Direction direction, const TextOptions& options, std::unique_ptr<TextFilter> characterSet = nullptr);

  // `last` ends the text. The result is valid until the next call.
  std::string_view Convert(std::string_view text, bool last);

 private:
  std::vector<std::unique_ptr<TextFilter>> filters_;
  std::array<std::string, 2> buffers_;
};

class ConvertingSource final : public ByteSource {
 public:
  ConvertingSource(ByteSource& file, TextConverter converter) : file_(file), converter_(std::move(converter)) {}
  Result<std::size_t> Read(std::span<char> buffer) override;

 private:
  ByteSource& file_;
  TextConverter converter_;
  std::string_view converted_;
  bool ended_ = false;
};

class ConvertingSink final : public ByteSink {
 public:
  ConvertingSink(ByteSink& file, TextConverter converter) : file_(file), converter_(std::move(converter)) {}
  Status Write(std::string_view bytes) override { return file_.Write(converter_.Convert(bytes, false)); }
  // Must follow the last Write.
  Status Finish() { return file_.Write(converter_.Convert({}, true)); }

 private:
  ByteSink& file_;
  TextConverter converter_;
};

// Passes a short text through a filter, which may be null.
std::string Filtered(std::unique_ptr<TextFilter> filter, std::string_view text);

}  // namespace ftp
