// A painter that counts how often each pixel is painted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "xserver/mi/scan/figures.h"

namespace xserver {

// The converters paint into it and the tests read marks and counts back. Nothing is ever cleared,
// so one canvas can take several figures and still tell whether they overlapped.
class Canvas : public SpanPainter {
 public:
  static constexpr int kSide = 64;

  explicit Canvas(const BoxRec& bounds = {0, 0, kSide, kSide})
      : SpanPainter(bounds), pixels_(static_cast<std::size_t>(bounds.Width() * bounds.Height())) {}

  void PaintSpans(Ink ink, std::span<const Span> spans, SpanOrder) override {
    for (const Span& span : spans) PaintBox(ink, BoxAt(span.x, span.y, span.width, 1));
  }

  void PaintBox(Ink ink, const BoxRec& box) override {
    // The assertion returns at once when it fails, so a box that is empty or out of bounds never
    // reaches the index below, which does not check.
    ASSERT_TRUE(box.HasArea() && Bounds().Contains(box));
    for (int y = box.y1; y < box.y2; ++y) {
      for (int x = box.x1; x < box.x2; ++x) {
        Pixel& pixel = pixels_[Index(x, y)];
        // The last ink stays visible, while the count goes on for both inks together.
        pixel = {ink == Ink::Foreground ? '#' : 'o', pixel.count + 1};
        overlapped_ |= pixel.count > 1;
      }
    }
  }

  bool At(int x, int y) const { return pixels_[Index(x, y)].count > 0; }
  bool Overlapped() const { return overlapped_; }

  // '#' is the foreground, 'o' the background and '.' untouched.
  std::string Row(int y, int from, int to) const {
    std::string row;
    for (int x = from; x < to; ++x) row += pixels_[Index(x, y)].mark;
    return row;
  }

  std::string Picture() const {
    // The line break sets the picture apart from the text before it in a failure message.
    std::string picture = "\n";
    for (int y = Bounds().y1; y < Bounds().y2; ++y) picture += Row(y, Bounds().x1, Bounds().x2) + '\n';
    return picture;
  }

  // `depth` is positive inside the figure and negative outside; pixels within `margin` of 0 may be either.
  ::testing::AssertionResult Shows(const std::function<double(double, double)>& depth, double margin = 1e-6) const {
    for (int y = Bounds().y1; y < Bounds().y2; ++y) {
      for (int x = Bounds().x1; x < Bounds().x2; ++x) {
        // The pixel's own whole coordinates are judged, not its middle at one half.
        const double inside = depth(x, y);
        if (std::abs(inside) > margin && At(x, y) != (inside > 0)) {
          return ::testing::AssertionFailure() << "wrong at " << x << ',' << y << " by " << inside << Picture();
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult ShowsBox(const BoxRec& box) const {
    // With depths of 1 and -1 no pixel falls within the margin, so the picture must match exactly;
    // an empty box asks for an untouched canvas.
    return Shows([&](double x, double y) { return box.Contains(static_cast<int>(x), static_cast<int>(y)) ? 1 : -1; });
  }

 private:
  struct Pixel {
    char mark = '.';
    int count = 0;
  };

  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>((y - Bounds().y1) * Bounds().Width() + x - Bounds().x1);
  }

  std::vector<Pixel> pixels_;
  bool overlapped_ = false;
};

}  // namespace xserver
