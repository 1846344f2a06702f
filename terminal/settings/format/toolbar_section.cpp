#include <algorithm>
#include <iterator>

#include "base/text.h"
#include "terminal/common/text.h"
#include "terminal/settings/format/section_contents.h"
#include "terminal/settings/format/toolbar_records.h"

namespace terminal {
namespace {

constexpr std::uint16_t kButtonWidth = 40;
constexpr std::uint16_t kButtonHeight = 20;
constexpr size_t kSizesLength = 6;
constexpr size_t kUnusedBeforeName = 28;
constexpr size_t kOlderNameSize = 32;
constexpr size_t kNamePadding = 3;
constexpr size_t kButtonKindOffset = 14;
constexpr size_t kButtonGap = 6;
constexpr size_t kLabelHalf = 8;
constexpr std::uint8_t kNoAction[] = {0, 0};
constexpr std::uint16_t kPassingStates = ToolbarButton::kPressed | ToolbarButton::kDisabled;

base::ByteVector DescriptionBytes(const ToolbarDescription& toolbar) {
  const ToolbarOptions& options = toolbar.options;
  base::ByteWriter out;
  out.I32(toolbar.x).I32(toolbar.y).U16(toolbar.rows).U16(toolbar.width).U16(kButtonWidth).U16(kButtonHeight).U16(0);
  out.U16(toolbar.visible).Zeros(kUnusedBeforeName + kOlderNameSize).U16(toolbar.flags);
  out.U16(options.pictures).U16(options.labels).U16(options.tooltips).U16(options.statusHelp);
  out.U16(static_cast<std::uint16_t>(toolbar.dock)).U16(options.largeButtons).U16(toolbar.version).U16(0);
  return out.U16(options.movable).FixedText(toolbar.name, sizeof toolbar.name).Zeros(kNamePadding).Take();
}

base::ByteVector ButtonBytes(std::uint16_t state, const ToolbarContents& colors = {}) {
  base::ByteWriter out;
  out.Zeros(kButtonGap).U32(colors.buttonFace).U32(colors.buttonText);
  out.U16(static_cast<std::uint16_t>(ButtonKind::Transmit));
  return out.U16(0).U16(0).Zeros(kButtonGap).U16(state).Take();
}

base::ByteVector Overlaid(base::ByteVector defaults, base::ByteSpan data) {
  std::copy_n(data.begin(), std::min(data.size(), defaults.size()), defaults.begin());
  return defaults;
}

// A function key's label has two rows of eight characters.
std::string LabelText(std::string_view label) {
  const std::string_view second = label.substr(std::min(label.size(), kLabelHalf), kLabelHalf);
  return std::string(base::TrimRight(label.substr(0, kLabelHalf), " ")) + ' ' +
         std::string(base::TrimRight(second, " "));
}

void TakeButtonItem(const Item& item, ToolbarButton& button) {
  const base::ByteVector data(item.data.begin(), item.data.end());
  if (item.id == ItemId::ButtonAction && data.size() > std::size(kNoAction)) button.action = data;
  if (item.id == ItemId::ButtonText) button.text = item.Text();
  if (item.id == ItemId::ButtonTooltip) button.tooltip = item.Text();
  if (item.id == ItemId::ButtonDescription) button.description = item.Text();
  if (item.id == ItemId::ButtonSmallPicture) button.smallPicture = data;
  if (item.id == ItemId::ButtonLargePicture) button.largePicture = data;
}

std::optional<ToolbarButton> ReadButton(ItemReader& items, const ButtonRecord& record) {
  ToolbarButton button;
  for (auto item = items.ReadSectionItem(); item && item->id != ItemId::Button; item = items.ReadSectionItem()) {
    TakeButtonItem(*item, button);
    if (item->id != ItemId::ButtonEnd) continue;
    FinishButton(button, record);
    return button;
  }
  items.Fail();
  return std::nullopt;
}

DocumentError ReadToolbar(const Section& section, std::vector<ToolbarData>& toolbars) {
  ItemReader items(section, true);
  ToolbarData toolbar;
  while (const auto item = items.ReadSectionItem()) {
    if (item->id == ItemId::ToolbarDescription) toolbar = {ReadToolbarDescription(item->data), {}};
    if (item->id != ItemId::Button) continue;
    if (auto button = ReadButton(items, ReadButtonRecord(item->data))) toolbar.buttons.push_back(std::move(*button));
  }
  const bool troubleshooting = (toolbar.description.flags & ToolbarDescription::kTroubleshooting) != 0;
  if (troubleshooting || toolbar.description.name[0] != '\0') toolbars.push_back(std::move(toolbar));
  return items.Error();
}

void WriteButton(DocumentWriter& out, const ToolbarButton& button, const ToolbarContents& colors) {
  const auto writeText = [&](ItemId id, std::string_view text, size_t longest) {
    out.WriteSectionItem(id, base::ByteWriter().CString(text.substr(0, longest)).View());
  };
  out.WriteSectionItem(ItemId::Button,
                       ButtonBytes(button.state & ~(kPassingStates | ToolbarButton::kFunctionKey), colors));
  out.WriteSectionItem(ItemId::ButtonAction, button.action.empty() ? base::ByteSpan(kNoAction) : button.action);
  writeText(ItemId::ButtonText, button.text, ToolbarButton::kLongestText);
  writeText(ItemId::ButtonTooltip, button.tooltip, ToolbarButton::kLongestTooltip);
  writeText(ItemId::ButtonDescription, button.description, ToolbarButton::kLongestDescription);
  if (!button.smallPicture.empty()) out.WriteSectionItem(ItemId::ButtonSmallPicture, button.smallPicture);
  if (!button.largePicture.empty()) out.WriteSectionItem(ItemId::ButtonLargePicture, button.largePicture);
  out.WriteSectionItem(ItemId::ButtonEnd);
}

}  // namespace

ButtonRecord ReadButtonRecord(base::ByteSpan data) {
  const base::ByteVector whole = Overlaid(ButtonBytes(0), data);
  base::ByteReader in(whole);
  ButtonRecord record;
  in.Seek(kButtonKindOffset);
  record.kind = ButtonKind{in.U16()};
  in.Skip(sizeof(std::uint16_t));
  record.functionKey = in.U16();
  in.Skip(kButtonGap);
  record.state = in.U16();
  return record;
}

ToolbarDescription ReadToolbarDescription(base::ByteSpan data) {
  const base::ByteVector whole = Overlaid(DescriptionBytes({}), data);
  base::ByteReader in(whole);
  const auto flag = [&in] { return in.U16() != 0; };
  ToolbarDescription toolbar;
  toolbar.x = std::clamp<int>(in.I32(), INT16_MIN, INT16_MAX);
  toolbar.y = std::clamp<int>(in.I32(), INT16_MIN, INT16_MAX);
  toolbar.rows = in.U16();
  toolbar.width = in.U16();
  in.Skip(kSizesLength);
  toolbar.visible = flag();
  in.Skip(kUnusedBeforeName);
  const std::string_view olderName = in.FixedText(kOlderNameSize);
  toolbar.flags = in.U16();
  toolbar.options = {flag(), flag(), flag(), flag()};
  toolbar.dock = std::min(DockSide{in.U16()}, DockSide::Right);
  toolbar.options.largeButtons = flag();
  toolbar.version = in.U16();
  in.Skip(sizeof(std::uint16_t));
  toolbar.options.movable = flag();
  const std::string_view name = in.FixedText(sizeof toolbar.name);
  base::CopyText(toolbar.name, name.empty() ? olderName : name);
  return toolbar;
}

// The compact form has 16 bits for the position and for each of the five unused numbers before the name.
ToolbarDescription ToolbarInfoFromSaved(base::ByteSpan data) {
  constexpr size_t kCompactSize = 86;
  constexpr size_t kFieldsAfterPosition = 12;
  constexpr size_t kCompactUnused = 18;
  const base::ByteVector whole = Overlaid(base::ByteVector(kCompactSize), data);
  base::ByteReader in(whole);
  base::ByteWriter wide;
  wide.I32(in.I16());
  wide.I32(in.I16());
  wide.Bytes(in.Bytes(kFieldsAfterPosition)).Zeros(kUnusedBeforeName);
  in.Skip(kCompactUnused);
  return ReadToolbarDescription(wide.Bytes(in.Rest()).View());
}

void FinishButton(ToolbarButton& button, const ButtonRecord& record) {
  button.text = button.text.substr(0, ToolbarButton::kLongestText);
  button.text = FlattenLineBreaks(record.IsFunctionKey() ? LabelText(button.text) : button.text);
  button.tooltip = button.tooltip.empty() ? button.text : button.tooltip.substr(0, ToolbarButton::kLongestTooltip);
  button.description = button.description.substr(0, ToolbarButton::kLongestDescription);
  button.state = record.state & ~kPassingStates;
  if (record.kind == ButtonKind::FunctionKey) button.state |= ToolbarButton::kFunctionKey;
}

DocumentError ReadContents(const Section& section, ToolbarContents& contents) {
  ItemReader items(section);
  while (const auto item = items.ReadSectionItem()) {
    const bool toolbar = item->nested && item->nested->kind == SectionKind::Toolbars;
    // A toolbar whose writing was given up has no items at all. One that cannot be read is left out, and the
    // others still come.
    std::vector<ToolbarData> read;
    if (toolbar && !item->nested->items.empty() && ReadToolbar(*item->nested, read) == DocumentError::None)
      std::ranges::move(read, std::back_inserter(contents.toolbars));
  }
  return items.Error();
}

void WriteContents(DocumentWriter& out, const ToolbarContents& contents) {
  out.WriteSectionHeader(SectionKind::Toolbars);
  for (const auto& [description, buttons] : contents.toolbars) {
    ToolbarDescription written = description;
    written.version = ToolbarDescription::kCurrentVersion;
    out.WriteSectionHeader(SectionKind::Toolbars);
    out.WriteNameItem(written.name);
    out.WriteSectionItem(ItemId::ToolbarDescription, DescriptionBytes(written));
    for (const ToolbarButton& button : buttons) WriteButton(out, button, contents);
    // A toolbar that cannot be written leaves an empty entry; the section stands or falls with the last one.
    out.WriteEndItem();
    out.WriteSectionEnd(/*failureSpreads*/ &description == &contents.toolbars.back().description);
  }
  out.WriteEndItem();
  out.WriteSectionEnd();
}

}  // namespace terminal
