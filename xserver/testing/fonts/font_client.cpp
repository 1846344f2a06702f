/*
 * Wraps the X font requests of xcb in calls that wait for their outcome and return plain strings,
 * pairs or pictures; StartOpening alone leaves the waiting to its caller. Text is drawn into a
 * temporary pixmap and read back as rows of characters, so that results can be compared directly.
 */
#include "xserver/testing/fonts/font_client.h"

namespace xserver::samples {
namespace {

// Drawn both paints with this value and masks with it, so a pixel with any of these bits set
// counts as ink.
constexpr uint32_t kInk = 0xFFFFFF;

std::vector<std::string> Strings(xcb_str_iterator_t list) {
  std::vector<std::string> strings;
  // The names carry a length and no terminator. They are copied because the list points into a
  // reply that the callers free.
  for (; list.rem > 0; xcb_str_next(&list)) strings.emplace_back(xcb_str_name(list.data), list.data->name_len);
  return strings;
}

}  // namespace

xcb_void_cookie_t FontClient::StartOpening(const std::string& name, xcb_font_t id) const {
  // The checked form ties an error to the cookie, and the flush sends the request now, without
  // waiting for the server.
  const xcb_void_cookie_t cookie = xcb_open_font_checked(*this, id, name.size(), name.data());
  xcb_flush(*this);
  return cookie;
}

int FontClient::SetFontPath(const std::vector<std::string>& elements) const {
  std::string counted;
  // Each element goes out as a length byte and its text, \"term\" as 4, t, e, r, m, which limits
  // an element to 255 bytes.
  for (const std::string& element : elements) counted += static_cast<char>(element.size()) + element;
  return ErrorOf(xcb_set_font_path_checked(*this, elements.size(), reinterpret_cast<const xcb_str_t*>(counted.data())));
}

std::vector<std::string> FontClient::FontPath() const {
  return Strings(xcb_get_font_path_path_iterator(Reply(xcb_get_font_path_reply, xcb_get_font_path(*this)).get()));
}

std::vector<std::string> FontClient::List(const std::string& pattern, uint16_t maxNames) const {
  const auto reply = Reply(xcb_list_fonts_reply, xcb_list_fonts(*this, maxNames, pattern.size(), pattern.data()));
  return Strings(xcb_list_fonts_names_iterator(reply.get()));
}

std::vector<std::pair<std::string, int>> FontClient::ListWithInfo(const std::string& pattern, uint16_t maxNames) const {
  const auto cookie = xcb_list_fonts_with_info(*this, maxNames, pattern.size(), pattern.data());
  std::vector<std::pair<std::string, int>> fonts;
  for (;;) {
    // One request yields a series of replies under the same cookie; a reply with an empty name
    // ends it.
    const auto reply = Reply(xcb_list_fonts_with_info_reply, cookie);
    if (reply->name_len == 0) return fonts;
    fonts.emplace_back(std::string(xcb_list_fonts_with_info_name(reply.get()), reply->name_len), reply->font_ascent);
  }
}

testing::XcbPtr<xcb_query_font_reply_t> FontClient::Query(xcb_font_t font) const {
  return Reply(xcb_query_font_reply, xcb_query_font(*this, font));
}

std::string FontClient::Metrics(xcb_font_t font) const {
  const auto reply = Query(font);
  // Read before properties_len is cleared below, since xcb finds the characters by skipping the
  // properties: 3 of them take 24 bytes.
  const std::string characters(reinterpret_cast<const char*>(xcb_query_font_char_infos(reply.get())),
                               reply->char_infos_len * sizeof(xcb_charinfo_t));
  // These fields may differ between replies for equal fonts, and would spoil a comparison byte by
  // byte.
  reply->sequence = reply->length = reply->properties_len = 0;
  return std::string(reinterpret_cast<const char*>(reply.get()), sizeof *reply) + characters;
}

std::string FontClient::FontProperty(xcb_font_t font) const {
  const auto reply = Query(font);
  for (const xcb_fontprop_t& property : std::span(xcb_query_font_properties(reply.get()), reply->properties_len)) {
    // The FONT property holds an atom, so the name takes a second request. Without the property
    // the result is empty.
    if (property.name != XCB_ATOM_FONT) continue;
    const auto name = Reply(xcb_get_atom_name_reply, xcb_get_atom_name(*this, property.value));
    return {xcb_get_atom_name_name(name.get()), name->name_len};
  }
  return {};
}

template <class Draw>
Picture FontClient::Drawn(xcb_font_t font, int width, int height, Draw draw) const {
  const xcb_rectangle_t area{0, 0, static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
  const xcb_pixmap_t pixmap = CreatePixmap(area.width, area.height);
  const xcb_gcontext_t gc = CreateGC(pixmap, {{XCB_GC_FOREGROUND, 0}, {XCB_GC_BACKGROUND, 0}, {XCB_GC_FONT, font}});
  // A new pixmap has undefined contents, so it is cleared with foreground 0 before the ink is set.
  xcb_poly_fill_rectangle(*this, pixmap, gc, 1, &area);
  ChangeGC(gc, {{XCB_GC_FOREGROUND, kInk}});
  // Waits for the drawing request's outcome before the pixels are read.
  Check(draw(pixmap, gc));
  const testing::Image image = Pixels(pixmap, area);
  xcb_free_gc(*this, gc);
  xcb_free_pixmap(*this, pixmap);

  Picture picture(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture[y] += image.At(x, y) & kInk ? '#' : '.';
  }
  return picture;
}

Picture FontClient::ImageText(xcb_font_t font, const std::string& text, int width, int height) const {
  return Drawn(font, width, height, [&](xcb_pixmap_t pixmap, xcb_gcontext_t gc) {
    // With a height of 10 the baseline is at y 10, just below the last row, so descending parts
    // are cut off.
    return xcb_image_text_8_checked(*this, text.size(), pixmap, gc, 0, height, text.data());
  });
}

Picture FontClient::PolyText(xcb_font_t font, const std::string& items, int width, int height, bool wide) const {
  return Drawn(font, width, height, [&](xcb_pixmap_t pixmap, xcb_gcontext_t gc) {
    const auto request = wide ? xcb_poly_text_16_checked : xcb_poly_text_8_checked;
    // The items are passed as already encoded bytes, and the length counts bytes in the wide form
    // too.
    return request(*this, pixmap, gc, 0, height, items.size(), reinterpret_cast<const uint8_t*>(items.data()));
  });
}

}  // namespace xserver::samples
