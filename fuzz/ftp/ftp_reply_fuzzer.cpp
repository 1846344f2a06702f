// The control connection's replies, and the values and paths inside them.
#include "base/bytes.h"
#include "protocols/ftp/remote_path.h"
#include "protocols/ftp/reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = base::AsText({data, size});
  ftp::ReplyParser parser;
  parser.Feed(text);
  while (const auto reply = parser.Next()) reply->Message();
  ftp::ParsePassivePort(text);
  ftp::ParseAnnouncedSize(text);
  // Without a quoted path the whole text stands in, so that the path functions below are reached
  // by every input.
  const std::string path = ftp::ParseQuotedPath(text).value_or(std::string{text});
  ftp::SplitRemotePath(path);
  // The path is joined with its own last name.
  ftp::JoinRemotePath(path, ftp::SplitRemoteFile(path).name);
  return 0;
}
