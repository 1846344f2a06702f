/*
 * Turns what the system reports about its keyboard into the name of a picture. The terminal
 * picture follows from the terminal type and the layout's language. The PC picture is sought in
 * steps, each tried when the one before finds nothing: a table row by layout, a table row by
 * driver, then the US keyboard. A Japanese keyboard type is settled before these steps, by its
 * subtype.
 */
#include "terminal/input/model/keyboard_names.h"

#include "base/text.h"

namespace terminal {
namespace {

constexpr std::uint32_t kPrimaryLanguage = 0x3FF;
constexpr std::uint32_t kSublanguage = 0xFC00;
constexpr int kJapaneseKeyboard = 7;

enum PrimaryLanguage : std::uint32_t { kGerman = 0x07, kFrench = 0x0C, kSwedish = 0x1D };

struct PcKeyboardRow {
  std::uint32_t layout;
  std::string_view driver;
  std::string_view name;
};
// The order counts, as the first row that fits is taken: layout 0x40C would also fit the row of
// 0xC0C, so its own row stands before that one. The second 0x409 row can be reached by its driver
// only.
constexpr PcKeyboardRow kPcKeyboards[] = {
    {0x80C, "kbdbe.dll", "kbpcbe02"},  {0x813, "kbdbe.dll", "kbpcbe02"},  {0x809, "kbduk.dll", "kbpcuk02"},
    {0x405, "kbdcz.dll", "kbpccz02"},  {0x406, "kbdda.dll", "kbpcda02"},  {0x413, "kbdne.dll", "kbpcdu02"},
    {0x40B, "kbdfi.dll", "kbpcfi02"},  {0x40C, "kbdfr.dll", "kbpcfr02"},  {0xC0C, "kbdfc.dll", "kbpcfc02"},
    {0x1009, "kbdca.dll", "kbpcfc02"}, {0x100C, "kbdsf.dll", "kbpcsf02"}, {0x409, "kbdus.dll", "kbpcus01"},
    {0x408, "kbdgk.dll", "kbpcgr01"},  {0x407, "kbdgr.dll", "kbpcge02"},  {0x40F, "kbdic.dll", "kbpcic02"},
    {0x410, "kbdit.dll", "kbpcit02"},  {0x414, "kbdno.dll", "kbpcno02"},  {0x814, "kbdno.dll", "kbpcno02"},
    {0x816, "kbdpo.dll", "kbpcpo02"},  {0x41B, "kbdsl.dll", "kbpcsl02"},  {0x40A, "kbdsp.dll", "kbpcsp02"},
    {0x41D, "kbdsw.dll", "kbpcsw02"},  {0x807, "kbdsg.dll", "kbpcsg02"},  {0x409, "kbdusx.dll", "kbpcus01"},
};
constexpr std::string_view kUsPcKeyboard = "kbpcus01";

// The low byte of the subtype counts only when the high byte is 0. So 0x0D01 gives kbpcjant, or
// kbpcjane on Windows 95, whatever its low byte.
std::string JapaneseKeyboardName(int subtype, bool windows95) {
  const int high = (subtype >> 8) & 0xFF;
  const int low = subtype & 0xFF;
  switch (high) {
    case 0x04:
    case 0x05:
      return "kbpcjane";
    case 0x0D:
      return windows95 ? "kbpcjane" : "kbpcjant";
    case 0:
      break;
    default:
      return "kbpcjak6";
  }
  switch (low) {
    case 0:
      return "kbpcus01";
    case 1:
    case 11:
    case 12:
    case 13:
      return "kbpcjaax";
    case 3:
      return "kbpcjai2";
    case 4:
      return "kbpcjai1";
    default:
      return "kbpcjak6";
  }
}

}  // namespace

std::string TerminalKeyboardNameFor(KeyboardPictureType type, std::uint32_t layout) {
  if (type == KeyboardPictureType::Wyse) return "kbwyust";
  switch (layout & kPrimaryLanguage) {
    case kGerman:
      return "kbvtget";
    case kFrench:
      return "kbvtfrt";
    case kSwedish:
      return "kbvtswt";
    default:
      return "kbvtust";
  }
}

std::string PcKeyboardNameFor(const KeyboardFacts& facts) {
  if (facts.type == kJapaneseKeyboard) return JapaneseKeyboardName(facts.subtype, facts.windows95);
  for (const PcKeyboardRow& row : kPcKeyboards) {
    const bool sameLanguage = (row.layout & kPrimaryLanguage) == (facts.layout & kPrimaryLanguage);
    // Each sublanguage bit of the system's layout must be set in the row too. For 0x1009 the row
    // 0x809 leaves 0x1000 over and is passed by, while the row 0x1009 fits.
    const bool lacksNone = (facts.layout & kSublanguage & ~row.layout) == 0;
    if (sameLanguage && lacksNone) return std::string(row.name);
  }
  for (const PcKeyboardRow& row : kPcKeyboards) {
    if (!facts.driver.empty() && base::EqualsIgnoringCase(row.driver, facts.driver)) return std::string(row.name);
  }
  return std::string(kUsPcKeyboard);
}

}  // namespace terminal
