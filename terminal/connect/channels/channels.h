// Every byte stream but the display goes through a numbered channel: the host connection, the session log, the event
// trace, print files, the files of scripts and the local file of a transfer.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "terminal/connect/channels/channel_file.h"

namespace terminal {

// Closes the channel first if it is open. An empty name is asked for; `folder` is put in front of the name.
bool OpenChannel(int channel, ChannelKind kind, ChannelMode mode, OpenFlags flags, const std::string& name = {},
                 const std::string& folder = {});
// For the file dialog of the next OpenChannel only.
FileDialogTexts& PendingDialogTexts();
// False when anything went wrong since the channel was opened, or its input was read to the end.
bool CloseChannel(int channel);

// Whether the bytes are local text, whose two-byte characters need converting for the host.
enum class Convert : bool { No, Yes };

bool ChannelWrite(int channel, std::string_view bytes, Convert convert = Convert::No);
// Writes past the buffer, after emptying it.
bool ChannelWriteFlush(int channel, std::string_view bytes, Convert convert = Convert::No);
size_t ChannelRead(int channel, std::span<char> buffer);

// True when nothing is left in the buffer. A `final` flush drops what cannot be written.
bool FlushChannel(int channel, bool final = false);
void FlushAllChannels();

bool IsChannelOpen(int channel);
// Null unless the channel is open on a file.
ChannelFile* ChannelFileRecord(int channel);
// Follows a change of DisableTranslation in the text files that are open with OpenFlag::Translate.
void EnableChannelTranslation(bool on);

inline bool ChannelWriteByte(int channel, char byte) { return ChannelWrite(channel, {&byte, 1}); }
inline bool ChannelWriteByteFlush(int channel, char byte) { return ChannelWriteFlush(channel, {&byte, 1}); }

inline bool OpenHostChannel() {
  return OpenChannel(kHostChannel, ChannelKind::Host, ChannelMode::Output, OpenFlag::Buffered);
}
inline bool HostChannelWrite(std::string_view bytes, Convert convert = Convert::No) {
  return ChannelWrite(kHostChannel, bytes, convert);
}
inline bool HostChannelPutByte(char byte) { return ChannelWriteByte(kHostChannel, byte); }
inline bool HostChannelPutByteFlush(char byte) { return ChannelWriteByteFlush(kHostChannel, byte); }
// Only while online.
void HostChannelSendConverted(char byte);
// Forgets the shift state last announced to the host, after the host character set has changed.
void InitDbcsShiftSequences();

}  // namespace terminal
