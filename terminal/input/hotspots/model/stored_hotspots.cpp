#include "terminal/input/hotspots/model/stored_hotspots.h"

#include <array>
#include <string>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace terminal {
namespace {

constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 52;
constexpr size_t kHeaderTextSize = kHeaderSize - 18;

// The four texts, in their stored order, with what each may hold.
struct TextField {
  std::string Hotspot::*member;
  size_t limit;
};
constexpr std::array<TextField, 4> kTexts{{{&Hotspot::text, kHotspotTextLimit},
                                           {&Hotspot::secondText, kHotspotSecondTextLimit},
                                           {&Hotspot::thirdText, kHotspotThirdTextLimit},
                                           {&Hotspot::description, kHotspotDescriptionLimit}}};

bool Flag(uint32_t value) { return value != 0; }

}  // namespace

base::ByteVector MakeHotspotHeader(const HotspotOptions& options, size_t count) {
  base::ByteWriter out;
  out.U32(kVersion).U32(options.enabled).U32(options.visible).U16(options.chord).U16(options.modifiers);
  out.U16(static_cast<uint16_t>(count)).FixedText(std::to_string(count) + " hotspots", kHeaderTextSize);
  return out.Take();
}

base::ByteVector MakeHotspotItem(const Hotspot& record) {
  const bool hasAction = static_cast<bool>(record.action);
  const base::ByteVector action = hasAction ? ActionToBinary(record.action) : base::ByteVector{};
  base::ByteWriter out;
  out.U32(kVersion).U32(record.matchCase).U32(record.wholeWord).U32(record.extend).U32(record.fixedPosition);
  out.U32(record.rowRule).U32(record.columnRule).U16(record.row).I16(record.column);
  for (const TextField& field : kTexts) out.U16(static_cast<uint16_t>((record.*field.member).size()));
  out.U32(static_cast<uint32_t>(action.size()));
  for (const TextField& field : kTexts) out.Text(record.*field.member);
  return out.Bytes(action).Take();
}

std::optional<HotspotOptions> ReadHotspotHeader(base::ByteSpan item) {
  base::ByteReader in{item};
  const uint32_t version = in.U32();
  HotspotOptions options;
  options.enabled = Flag(in.U32());
  options.visible = Flag(in.U32());
  options.chord = in.U16();
  options.modifiers = in.U16();
  if (!in || version != kVersion) return std::nullopt;
  return options;
}

std::optional<Hotspot> ReadHotspotRecord(base::ByteSpan item) {
  base::ByteReader in{item};
  if (in.U32() != kVersion) return std::nullopt;
  Hotspot record;
  for (bool Hotspot::*flag : {&Hotspot::matchCase, &Hotspot::wholeWord, &Hotspot::extend, &Hotspot::fixedPosition,
                              &Hotspot::rowRule, &Hotspot::columnRule}) {
    record.*flag = Flag(in.U32());
  }
  record.row = in.U16();
  record.column = in.I16();
  std::array<uint16_t, kTexts.size()> lengths{};
  for (uint16_t& length : lengths) length = in.U16();
  const uint32_t actionLength = in.U32();
  for (size_t i = 0; i < kTexts.size(); ++i) {
    if (lengths[i] > kTexts[i].limit) return std::nullopt;
    record.*kTexts[i].member = in.Text(lengths[i]);
  }
  const base::ByteSpan action = in.Bytes(actionLength);
  if (!in) return std::nullopt;
  if (actionLength != 0) {
    auto rebuilt = ActionFromBinary(action);
    if (!rebuilt) return std::nullopt;
    record.action = std::move(*rebuilt);
  }
  return record;
}

std::optional<StoredHotspots> ReadHotspotItems(const std::vector<base::ByteVector>& items) {
  if (items.empty()) return std::nullopt;
  const auto options = ReadHotspotHeader(items.front());
  if (!options) return std::nullopt;
  StoredHotspots stored{*options, {}};
  for (size_t i = 1; i < items.size(); ++i) {
    // A record of another version is passed over; a damaged one refuses the whole section.
    base::ByteReader version{items[i]};
    if (const uint32_t number = version.U32(); version && number != kVersion) continue;
    auto record = ReadHotspotRecord(items[i]);
    if (!record) return std::nullopt;
    stored.list.AddHotspot(std::move(*record));
  }
  return stored;
}

}  // namespace terminal
