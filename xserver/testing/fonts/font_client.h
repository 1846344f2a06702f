// An X client that opens, lists and draws fonts.
#pragma once

#include "xserver/fonts/testing/sample_fonts.h"
#include "xserver/testing/x_server.h"

namespace xserver::samples {

class FontClient : public testing::XClient {
 public:
  explicit FontClient(const testing::XServer& server) : XClient(server.DisplayName()) {}

  // The request is only sent; ErrorOf waits for it.
  xcb_void_cookie_t StartOpening(const std::string& name, xcb_font_t id) const;
  int ErrorOfOpening(const std::string& name) const { return ErrorOf(StartOpening(name, NewId())); }
  // Gives the error code, or 0.
  int SetFontPath(const std::vector<std::string>& elements) const;
  std::vector<std::string> FontPath() const;
  std::vector<std::string> List(const std::string& pattern, uint16_t maxNames = UINT16_MAX) const;
  // The name and the font ascent of each reply.
  std::vector<std::pair<std::string, int>> ListWithInfo(const std::string& pattern,
                                                        uint16_t maxNames = UINT16_MAX) const;

  testing::XcbPtr<xcb_query_font_reply_t> Query(xcb_font_t font) const;
  // Bounds, range, ascent, descent and every character's metrics, for comparing fonts.
  std::string Metrics(xcb_font_t font) const;
  std::string FontProperty(xcb_font_t font) const;

  // Both draw with the baseline at the bottom of the area, whose picture they give.
  Picture ImageText(xcb_font_t font, const std::string& text, int width, int height) const;
  Picture PolyText(xcb_font_t font, const std::string& items, int width, int height, bool wide = false) const;

 private:
  template <class Draw>
  Picture Drawn(xcb_font_t font, int width, int height, Draw draw) const;
};

}  // namespace xserver::samples
