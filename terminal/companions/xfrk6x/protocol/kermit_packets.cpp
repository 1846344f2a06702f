/*
 * Writes and reads Kermit packets and works out which parameters both sides can use. Outgoing data
 * passes through Prefixes::Encode, which escapes control characters, and FormatPacket, which adds
 * header and check. On the way in, Decoder finds and checks the packets but leaves their data
 * encoded for Prefixes::Decode. FormatParameters states our offer, and Agree combines our options
 * with the other side's. Numbers travel as single printable characters, made by ToChar and read by
 * FromChar.
 */
#include "terminal/companions/xfrk6x/protocol/kermit_packets.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "terminal/companions/xfrk6x/protocol/checksums.h"

namespace terminal::xfer::kermit {
namespace {

constexpr int kLongestShortPacket = 94;
constexpr int kLengthBase = 95;
constexpr int kLongestPacket = kLengthBase * kLengthBase - 1;
constexpr int kShortestPacket = 20;
constexpr int kDefaultLongPacket = 500;
constexpr int kLargestWindow = 31;
constexpr std::size_t kShortHeader = 3;  // length, sequence, type
constexpr std::size_t kLongHeader = 6;   // and two more of length, and a check
constexpr std::size_t kShortestRun = 3;
constexpr char kEighthBitPrefix = '&';
constexpr char kRepeatPrefix = '~';
constexpr char kWilling = 'Y';
constexpr int kMoreAbilities = 1;
constexpr int kLongPackets = 2;
constexpr int kSlidingWindows = 4;
constexpr int kAttributePackets = 8;
constexpr char kTypeAttribute = '"';
constexpr char kDateAttribute = '#';
constexpr char kSizeAttribute = '1';

// Positions in the parameter string. Abilities may take several characters, so the fields after it
// are found from its last one.
enum Field { MaxLength, Timeout, PadCount, PadByte, End, Control, EighthBit, Check, Repeat, Abilities };

char ToChar(std::size_t number) { return static_cast<char>(number + ' '); }

// Gives less than 0 for a control character, which callers have to expect from a damaged packet.
int FromChar(char c) { return static_cast<std::uint8_t>(c) - ' '; }

// Its own inverse: a carriage return becomes 'M' and 'M' a carriage return; 0x7F pairs with '?'.
char ToggleControl(char c) { return static_cast<char>(c ^ 0x40); }

bool IsPrefix(char c) { return (c > ' ' && c < '?') || (c > '_' && c < '\x7F'); }

std::string BlockCheck(std::string_view bytes, int type) {
  if (type == 3) {
    const unsigned crc = CrcKermit(bytes);
    return {ToChar(crc >> 12), ToChar(crc >> 6 & 0x3F), ToChar(crc & 0x3F)};
  }
  unsigned sum = 0;
  for (const std::uint8_t byte : bytes) sum += byte;
  if (type == 2) return {ToChar(sum >> 6 & 0x3F), ToChar(sum & 0x3F)};
  // Folds the two top bits of the low byte into the lower six: a sum of 197 gives 5 + 3 = 8, sent
  // as '('.
  return {ToChar((sum + (sum >> 6 & 3)) & 0x3F)};
}

char EighthBitOffer(const Options& options) { return options.sevenBitLine ? kEighthBitPrefix : kWilling; }

int OwnPacketSize(const Options& options) { return std::clamp(options.packetSize, kShortestPacket, kLongestPacket); }

// A size of 30000 becomes "1%30000", where '%' is the length 5.
std::string Attribute(char tag, std::string_view value) { return std::string{tag, ToChar(value.size())}.append(value); }

std::optional<std::int64_t> ParseDate(const std::string& text) {
  std::tm time{};
  const int fields = std::sscanf(text.c_str(), "%4d%2d%2d %2d:%2d:%2d", &time.tm_year, &time.tm_mon, &time.tm_mday,
                                 &time.tm_hour, &time.tm_min, &time.tm_sec);
  // The first word must have eight characters, so a two-digit year is refused. Without a time,
  // midnight is taken.
  if (fields < 3 || text.substr(0, text.find(' ')).size() != 8) return std::nullopt;
  time.tm_year -= 1900;
  time.tm_mon -= 1;
  // Lets mktime work out daylight saving time, as the text is taken as local time.
  time.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&time);
  if (seconds < 0) return std::nullopt;
  return seconds;
}

}  // namespace

std::string Prefixes::Encode(std::string_view& raw, std::size_t room) const {
  std::string encoded;
  while (!raw.empty()) {
    const std::size_t before = encoded.size();
    // The count must fit one character, so 1024 equal bytes go as ten runs of 94 and one of 84.
    const std::string_view reach = raw.substr(0, kLongestShortPacket);
    std::size_t run = std::min(reach.find_first_not_of(raw.front()), reach.size());
    if (!repeat || run < kShortestRun) run = 1;
    if (run > 1) encoded += {repeat, ToChar(run)};
    char byte = raw.front();
    const char low = byte & 0x7F;
    if (eighthBit && byte != low) {
      encoded += eighthBit;
      byte = low;
    }
    const bool isControl = low < ' ' || low == '\x7F';
    // An unused prefix is 0, which is a control character anyway, so it needs no test of its own.
    // With '&' in use, 0x8D becomes "&#M".
    if (isControl || low == control || low == eighthBit || low == repeat) encoded += control;
    encoded += isControl ? ToggleControl(byte) : byte;
    // Takes back the whole last piece, so that no packet ends between a prefix and its byte; `raw`
    // still starts with it for the next packet.
    if (encoded.size() > room) return encoded.erase(before);
    raw.remove_prefix(run);
  }
  return encoded;
}

std::string Prefixes::Decode(std::string_view encoded) const {
  // Gives 0 past the end, so text cut off after a prefix does not make the decoder read too far.
  const auto take = [&] {
    const char c = encoded.empty() ? '\0' : encoded.front();
    encoded.remove_prefix(encoded.empty() ? 0 : 1);
    return c;
  };
  std::string raw;
  while (!encoded.empty()) {
    char byte = take();
    int count = 1;
    if (repeat && byte == repeat) {
      count = std::clamp(FromChar(take()), 0, kLongestShortPacket);
      byte = take();
    }
    const bool high = eighthBit && byte == eighthBit;
    if (high) byte = take();
    if (byte == control) {
      byte = take();
      // Only '?' to '_' stand for control characters; anything else after the prefix is itself, as
      // in "##". The eighth bit is left out of the test because it may be set without a prefix of
      // its own.
      if ((byte & 0x7F) >= '?' && (byte & 0x7F) <= '_') byte = ToggleControl(byte);
    }
    raw.append(count, high ? static_cast<char>(byte | 0x80) : byte);
  }
  return raw;
}

std::size_t Agreement::DataRoom() const {
  // A size of 94 with a one-character check leaves 90; one of 500 with two leaves 492.
  return packetSize - checkType - (packetSize > kLongestShortPacket ? kLongHeader : kShortHeader);
}

std::string FormatParameters(const Options& options, int timeoutSeconds) {
  // A size of 2048 goes out as 21 and 53, its digits in base 95, while the first field stays at 94
  // for a side without long packets.
  const int size = OwnPacketSize(options);
  const int window = std::clamp(options.windowSize, 1, kLargestWindow);
  const int abilities =
      kAttributePackets | (size > kLongestShortPacket ? kLongPackets : 0) | (window > 1 ? kSlidingWindows : 0);
  return {ToChar(std::min(size, kLongestShortPacket)),
          ToChar(std::min(timeoutSeconds, kLongestShortPacket)),
          ToChar(0),
          ToggleControl(0),
          ToChar(options.receiveEnd),
          Prefixes{}.control,
          EighthBitOffer(options),
          static_cast<char>('0' + options.checkType),
          kRepeatPrefix,
          ToChar(abilities),
          ToChar(window),
          ToChar(size / kLengthBase),
          ToChar(size % kLengthBase)};
}

Agreement Agree(const Options& options, std::string_view theirs) {
  // A field left out reads as a blank, which counts as 0, so a short answer leaves the defaults in
  // place.
  const auto field = [&](std::size_t index) { return index < theirs.size() ? theirs[index] : ' '; };
  const auto number = [&](std::size_t index) { return std::max(FromChar(field(index)), 0); };
  Agreement agreed;
  if (number(MaxLength) != 0) agreed.packetSize = std::min(number(MaxLength), kLongestShortPacket);
  agreed.padding.assign(number(PadCount), ToggleControl(field(PadByte)));
  agreed.end = options.sendEnd;
  if (number(End) != 0 && options.sendEnd == '\r') agreed.end = static_cast<char>(number(End));
  if (field(Check) == '0' + options.checkType) agreed.checkType = options.checkType;
  if (field(Repeat) == kRepeatPrefix) agreed.sent.repeat = kRepeatPrefix;
  const char ours = EighthBitOffer(options);
  const char offer = field(EighthBit);
  // One side must name a prefix and the other be willing or name the same.
  if (IsPrefix(offer) && (ours == kWilling || ours == offer)) agreed.sent.eighthBit = offer;
  if (IsPrefix(ours) && offer == kWilling) agreed.sent.eighthBit = ours;
  agreed.received = agreed.sent;
  // Each side chooses its own control prefix, so this one alone can differ by direction.
  if (IsPrefix(field(Control))) agreed.received.control = field(Control);

  const int abilities = number(Abilities);
  std::size_t last = Abilities;
  while (number(last) & kMoreAbilities) ++last;
  agreed.attributes = abilities & kAttributePackets;
  if (abilities & kSlidingWindows) {
    agreed.windowSize = std::clamp(std::min(number(last + 1), options.windowSize), 1, kLargestWindow);
  }
  if (abilities & kLongPackets) {
    const int size = number(last + 2) * kLengthBase + number(last + 3);
    agreed.packetSize = size == 0 ? kDefaultLongPacket : size;
  }
  agreed.packetSize = std::clamp(agreed.packetSize, kShortestPacket, OwnPacketSize(options));
  return agreed;
}

std::string FormatAttributes(const FileInfo& file) {
  std::string attributes = Attribute(kTypeAttribute, file.text == true ? "AMJ" : "B8");
  if (file.size) attributes += Attribute(kSizeAttribute, std::to_string(*file.size));
  // localtime needs some value; the date is left out below if there is none.
  const std::time_t seconds = static_cast<std::time_t>(file.modified.value_or(0));
  if (const std::tm* time = std::localtime(&seconds); time && file.modified) {
    char date[32];
    attributes += Attribute(kDateAttribute, {date, std::strftime(date, sizeof date, "%Y%m%d %H:%M:%S", time)});
  }
  return attributes;
}

void ParseAttributes(std::string_view attributes, FileInfo& file) {
  while (attributes.size() >= 2) {
    const char tag = attributes[0];
    const std::string_view value = attributes.substr(2, std::max(FromChar(attributes[1]), 0));
    attributes.remove_prefix(2 + value.size());
    // Senders say "binary" unless told otherwise, so only "text" overrules the user's choice.
    if (tag == kTypeAttribute && value.starts_with('A')) file.text = true;
    if (tag == kDateAttribute) file.modified = ParseDate(std::string{value});
    if (tag != kSizeAttribute) continue;
    std::uint64_t size = 0;
    const auto parsed = std::from_chars(value.data(), value.data() + value.size(), size);
    if (parsed.ec == std::errc{}) file.size = size;
  }
}

std::string FormatPacket(const Packet& packet, char start, const Agreement& agreement) {
  const std::size_t length = packet.data.size() + agreement.checkType;
  // The short length counts sequence, type, data and check. With a check of one character, 91 of
  // data make 94 and still fit; 92 need the long header.
  const bool isLong = length + kShortHeader - 1 > kLongestShortPacket;
  std::string frame{ToChar(isLong ? 0 : length + kShortHeader - 1), ToChar(packet.sequence),
                    static_cast<char>(packet.type)};
  if (isLong) {
    frame += {ToChar(length / kLengthBase), ToChar(length % kLengthBase)};
    frame += BlockCheck(frame, 1);
  }
  frame += packet.data;
  return agreement.padding + start + frame + BlockCheck(frame, agreement.checkType) + agreement.end;
}

Decoder::Event Decoder::Next(std::string_view& input, int checkType) {
  while (!input.empty()) {
    const char byte = options_.sevenBitLine ? input.front() & 0x7F : input.front();
    input.remove_prefix(1);
    // A start byte begins anew even within a packet, so one cut short does not swallow the next.
    if (byte == options_.receiveStart) {
      frame_.emplace();
    } else if (frame_) {
      *frame_ += byte;
      // Examine accepts a packet at its last check character, so an end byte met within a frame
      // shows that characters are missing.
      const Event event = byte == options_.receiveEnd ? Event::Corrupt : Examine(checkType);
      if (event == Event::None) continue;
      frame_.reset();
      return event;
    }
  }
  return Event::None;
}

Decoder::Event Decoder::Examine(int checkType) {
  const std::string_view frame = *frame_;
  const bool isLong = FromChar(frame[0]) == 0;
  const std::size_t header = isLong ? kLongHeader : kShortHeader;
  if (frame.size() < header) return Event::None;
  // The long header has its own check, tested before its length is relied on, as a damaged length
  // could keep the decoder waiting for thousands of characters.
  if (isLong && frame.size() == header && !frame.ends_with(BlockCheck(frame.substr(0, header - 1), 1))) {
    return Event::Corrupt;
  }
  const int length = isLong ? FromChar(frame[3]) * kLengthBase + FromChar(frame[4])
                            : FromChar(frame[0]) - static_cast<int>(kShortHeader - 1);
  const int sequence = FromChar(frame[1]);
  if (length < 1 || sequence < 0 || sequence >= kSequenceCount) return Event::Corrupt;
  if (frame.size() < header + length) return Event::None;

  // These two may come from a side that does not know yet, or no longer, what was agreed.
  const auto type = static_cast<Type>(frame[2]);
  if (type == Type::SendInit) checkType = 1;
  if (type == Type::Nak) checkType = std::min(length, 3);
  if (length < checkType) return Event::Corrupt;
  const std::string_view checked = frame.substr(0, frame.size() - checkType);
  if (!frame.ends_with(BlockCheck(checked, checkType))) return Event::Corrupt;
  packet_ = {type, sequence, std::string{checked.substr(header)}};
  return Event::Packet;
}

}  // namespace terminal::xfer::kermit
