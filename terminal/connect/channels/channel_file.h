// The file behind a channel of a file kind: finding its name, asking about a file that exists, converting its text.
#pragma once

#include <optional>

#include "terminal/companions/filk6x/file.h"
#include "terminal/connect/channels/channel_types.h"
#include "terminal/connect/files/file_request.h"

namespace terminal {

struct ChannelFile : FileRequest {
  int channel = 0;
  OpenFlags flags;
  bool writing = false;
  std::optional<filk::File> file;
  uint64_t count = 0;  // reading: the file's size; writing: the bytes written so far
  int tabWidth = 8;
  bool endOfData = false;  // nothing more can be read from the file
  bool endOfFile = false;  // and the reader has been given the last byte
  bool failed = false;
  // A download takes the place of the old file only if this has been set when it is closed.
  bool downloadComplete = false;
  bool hadEarlierFile = false;     // writing: the file existed when it was opened
  std::optional<char> pushedBack;  // for the line reader of the command language
};

// The request's name may be empty; `folder` is put in front of it.
bool OpenChannelFile(ChannelFile& file, const std::string& folder);
size_t ChannelFileRead(ChannelFile& file, std::span<char> buffer);
bool ChannelFileWrite(ChannelFile& file, std::string_view bytes);
bool ChannelFileCommit(ChannelFile& file);
bool CloseChannelFile(ChannelFile& file);

// Applies the text conventions to a chunk that the caller has read from a binary channel, `offset` bytes into the file.
std::string ReadTextChunk(ChannelFile& file, std::string_view chunk, uint64_t offset);

// The path last opened on the older-settings or the event-trace channel.
std::string LastChannelPath(int channel);

}  // namespace terminal
