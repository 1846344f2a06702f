#include <gtest/gtest.h>

#include <array>

#include "xserver/desktop/rules/clipboard_text.h"
#include "xserver/desktop/rules/frame_bars.h"
#include "xserver/desktop/rules/size_hints.h"
#include "xserver/desktop/rules/three_button_emulation.h"
#include "xserver/desktop/rules/wide_segments.h"

namespace xserver {
namespace {

// A capital is a press and a small letter a release. `together` says whether the other button comes in time.
std::string Emulate(std::string_view buttons, bool together) {
  const std::map<char, MouseButton> names{
      {'L', MouseButton::Left}, {'M', MouseButton::Middle}, {'R', MouseButton::Right}};
  ThreeButtonEmulation emulation;
  uint32_t down = 0;
  std::string reported;
  for (const char letter : buttons) {
    const MouseButton button = names.at(static_cast<char>(std::toupper(letter)));
    uint32_t flags = down ^= static_cast<uint32_t>(button);
    const auto change =
        emulation.Filter({button, std::isupper(letter) != 0}, flags, [&](MouseButton) { return together; });
    for (const auto& [name, named] : names) {
      if (change && change->button == named) reported += change->press ? name : static_cast<char>(std::tolower(name));
    }
    if (together && !reported.ends_with('m')) EXPECT_EQ(flags, static_cast<uint32_t>(MouseButton::Middle));
  }
  return reported;
}

TEST(ThreeButtons, BothButtonsInTimeAreTheMiddleOne) {
  EXPECT_EQ(Emulate("LRlr", true), "Mm");
  EXPECT_EQ(Emulate("RLlr", true), "Mm");
  EXPECT_EQ(Emulate("LRMmrl", true), "Mm");
  EXPECT_EQ(Emulate("LRlrMm", false), "LRlrMm");
}

// A motion between the halves of an emulated press carries the flags of the middle button alone.
TEST(ThreeButtons, AMotionDuringAnEmulatedPressShowsTheMiddleButton) {
  constexpr uint32_t kLeft = 0x01, kRight = 0x02, kMiddle = 0x10, kShift = 0x04;
  ThreeButtonEmulation emulation;
  uint32_t flags = kLeft;
  emulation.Filter({MouseButton::Left, true}, flags, [](MouseButton) { return true; });
  uint32_t motion = kLeft | kRight | kShift;
  emulation.CorrectFlags(motion);
  EXPECT_EQ(motion, kMiddle | kShift);
  flags = kRight;
  emulation.Filter({MouseButton::Left, false}, flags, [](MouseButton) { return true; });
  flags = 0;
  emulation.Filter({MouseButton::Right, false}, flags, [](MouseButton) { return true; });
  motion = kLeft;
  emulation.CorrectFlags(motion);
  EXPECT_EQ(motion, kLeft);
}

TEST(ClipboardText, TranslationFiles) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"", "a\x80\x93\x9F\xA0", "a.\".\xA0"},
      {"change a to b\nchange 0x63 to 0101\n", "ac\x80", "bA\x80"},
      {"# change a to b\n", "a\x80", "a."},
      {"change 256 to a\nchange -1 to a\nchange 99999999999999999999 to a\nchange a", "a\x80", "a."},
  };
  for (auto [file, text, expected] : cases) {
    ClipboardTranslation{file}.Apply(text);
    EXPECT_EQ(text, expected) << file;
  }
}

TEST(ClipboardText, LineEndsAndCompoundText) {
  EXPECT_EQ(ToLineFeeds("a\r\nb\rc\n\r"), "a\nb\rc\n\r");
  EXPECT_EQ(ToCarriageReturnLineFeeds("a\r\nb\rc\n"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(ToCarriageReturnLineFeeds("a\n\nb"), "a\r\n\r\nb");  // a printed or saved empty line stays
  const FilteredCompoundText latin = FilterCompoundText("\x1B-A\xE9\x9B\x31]x\x9B]\x1B-");
  EXPECT_EQ(latin.text, "\xE9x\x1B-");
  EXPECT_FALSE(latin.japanese);
  EXPECT_TRUE(FilterCompoundText("\x1B$)B\xA4\xA2").japanese);
}

TEST(SizeHints, ConstrainAWantedSize) {
  const struct {
    const char* what;
    std::vector<uint32_t> words;
    Size expected;
  } cases[] = {
      {"none", {}, {305, 207}},
      {"minimum", {0x10, 0, 0, 0, 0, 400, 100}, {400, 207}},
      {"cut short", {0x10, 0, 0, 0, 0, 400}, {305, 207}},
      {"maximum", {0x20, 0, 0, 0, 0, 0, 0, 300, 300}, {300, 207}},
      {"steps from a base", {0x140, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 0, 0, 0, 0, 2, 4}, {302, 204}},
      {"steps of nothing", {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80000000}, {305, 207}},
      {"square", {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {305, 305}},
      {"absurd aspect", {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, INT32_MAX, 1, 0, 0}, {305, 207}},
  };
  for (const auto& [what, words, expected] : cases)
    EXPECT_EQ(ConstrainSize(SizeHints::FromWords(words), {305, 207}, {20, 20}, {1000, 800}), expected) << what;
}

TEST(WideSegments, ParallelOnesMergeIntoRectangles) {
  std::vector<Segment> segments;
  for (int16_t x = 100; x < 140; ++x) segments.push_back({x, 90, x, 10});
  segments.push_back({500, 10, 500, 90});
  const std::vector<Rect> merged = MergeWideSegments(segments, 40).value();
  ASSERT_EQ(merged.size(), 2);
  EXPECT_EQ(std::tuple(merged[0].x, merged[0].y, merged[0].width, merged[0].height), std::tuple(80, 10, 79, 80));
  EXPECT_FALSE(MergeWideSegments(segments, 39));
  segments.push_back({1020, 10, 1020, 90});
  EXPECT_FALSE(MergeWideSegments(segments, 40));
}

// Inverting bars on a small screen of pixels, as the rubber band does on the real one.
using Screen = std::array<std::array<bool, 40>, 40>;

void Invert(Screen& screen, const std::vector<Bar>& bars) {
  for (const Bar& bar : bars) {
    for (int y = bar.y; y < bar.y + bar.height; ++y)
      for (int x = bar.x; x < bar.x + bar.width; ++x) screen.at(y).at(x) = !screen.at(y).at(x);
  }
}

// Each pixel that a frame of the given thickness covers, worked out pixel by pixel.
Screen Framed(const FrameRect& r, FrameThickness t) {
  Screen screen{};
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      screen.at(y).at(x) =
          x < r.left + t.width || x >= r.right - t.width || y < r.top + t.height || y >= r.bottom - t.height;
    }
  }
  return screen;
}

TEST(FrameBars, DrawingTwiceRemovesTheFrameAndThinOnesAreFilled) {
  for (const FrameRect rect : {FrameRect{2, 3, 20, 15}, FrameRect{5, 5, 6, 6}, FrameRect{5, 5, 8, 30}}) {
    Screen screen{};
    Invert(screen, FrameBars(rect, {2, 3}));
    EXPECT_EQ(screen, Framed(rect, {2, 3})) << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    Invert(screen, FrameBars(rect, {2, 3}));
    EXPECT_EQ(screen, Screen{});
  }
}

TEST(FrameBars, MovingTurnsTheOldFrameIntoTheNewOne) {
  const FrameRect start{10, 10, 25, 22};
  const struct {
    FrameRect to;
    bool onlyWhatDiffers;
  } moves[] = {
      {{10, 10, 30, 26}, true},   // the bottom-right corner outwards
      {{10, 10, 19, 17}, true},   // and inwards
      {{4, 6, 25, 22}, true},     // the top-left corner
      {{10, 10, 25, 30}, true},   // the bottom alone
      {{10, 10, 13, 22}, false},  // the right side, leaving a frame too thin for its bars
      {{3, 4, 30, 35}, false},    // every side
      {{12, 10, 27, 22}, false},  // both sides
  };
  for (const auto& [to, onlyWhatDiffers] : moves) {
    Screen screen = Framed(start, {2, 2});
    const std::vector<Bar> bars = FrameMoveBars(start, to, {2, 2});
    Invert(screen, bars);
    EXPECT_EQ(screen, Framed(to, {2, 2})) << to.left << "," << to.top << " " << to.right << "," << to.bottom;
    if (onlyWhatDiffers) EXPECT_LT(bars.size(), 8u) << to.right << "," << to.bottom;
  }
  EXPECT_TRUE(FrameMoveBars(start, start, {2, 2}).empty());
}

}  // namespace
}  // namespace xserver
