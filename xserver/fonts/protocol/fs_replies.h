// What a font server sends. Each parser gives nothing for a reply that is cut short or contradicts itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "xserver/fonts/names/font_name.h"
#include "xserver/fonts/protocol/fs_requests.h"

namespace xserver::fs {

enum class Framing { Incomplete, Complete, Corrupt };

struct SetupReply {
  bool accepted = false;
  int version = 0;
  std::vector<std::string> alternates;
};

// `size` is set to the bytes that a complete reply takes.
Framing ParseSetupReply(base::ByteSpan bytes, SetupReply& reply, size_t& size);

enum class MessageType : uint8_t { Reply = 0, Error = 1, Event = 2 };

struct ServerMessage {
  bool IsKeepAlive() const { return type == MessageType::Event && detail == 0; }

  MessageType type = MessageType::Reply;
  uint8_t detail = 0;
  uint16_t sequence = 0;
  base::ByteSpan body;  // what follows the header
  size_t size = 0;      // with the header
};

Framing ParseMessage(base::ByteSpan bytes, ServerMessage& message);

struct OpenReply {
  std::optional<Id> otherId;  // under which this connection has the same font open already
  bool cachable = false;
};

std::optional<OpenReply> ParseOpenReply(const ServerMessage& message);
std::optional<FontInfo> ParseInfoReply(const ServerMessage& message, int serverVersion);
std::optional<std::vector<CharMetrics>> ParseExtentsReply(const ServerMessage& message);

struct BitmapsReply {
  bool moreFollow = false;
  std::vector<base::ByteSpan> glyphs;  // views into the message
};

std::optional<BitmapsReply> ParseBitmapsReply(const ServerMessage& message);
std::optional<FontNameList> ParseListReply(const ServerMessage& message);

struct ListInfoReply {
  std::string name;  // empty in the reply that ends the series
  FontInfo info;
  uint32_t remaining = 0;
};

std::optional<ListInfoReply> ParseListInfoReply(const ServerMessage& message, int serverVersion);

}  // namespace xserver::fs
