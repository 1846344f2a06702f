/*
 * Trims GL's extension list and version to what the server carries, and intersects two extension
 * lists. Each list is split at blanks and compared word by word, so a name never matches as part
 * of a longer one.
 */
#include "xserver/ext/glx/extension_lists.h"

#include <algorithm>
#include <ranges>
#include <vector>

namespace xserver::glx {
namespace {

// The views point into `text`, which must outlive them. Doubled or trailing blanks give empty
// pieces, which are dropped.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (const auto word : std::views::split(text, ' '))
    if (!word.empty()) words.emplace_back(word.begin(), word.end());
  return words;
}

constexpr std::string_view kCarried[] = {
    "GL_ARB_texture_border_clamp",
    "GL_ARB_texture_mirrored_repeat",
    "GL_EXT_copy_texture",
    "GL_EXT_polygon_offset",
    "GL_EXT_rescale_normal",
    "GL_EXT_subtexture",
    "GL_EXT_texture",
    "GL_EXT_texture_edge_clamp",
    "GL_EXT_texture_env_add",
    "GL_EXT_texture_object",
    "GL_EXT_vertex_array",
    "GL_SGIS_texture_edge_clamp",
};

constexpr std::string_view kCarriedVersion = "1.1";

}  // namespace

std::string CarriedExtensions(std::string_view gl) {
  std::string carried;
  for (const std::string_view word : Words(gl)) {
    if (std::ranges::find(kCarried, word) == std::end(kCarried)) continue;
    if (!carried.empty()) carried += ' ';
    carried.append(word);
  }
  return carried;
}

std::string CarriedVersion(std::string_view gl) {
  // The position is that of the blank itself, which therefore stays in the result: "1.4.0 Build 7"
  // becomes "1.1 Build 7", and "1.4.0" becomes "1.1".
  const size_t words = gl.find(' ');
  return std::string(kCarriedVersion) + std::string(words == std::string_view::npos ? "" : gl.substr(words));
}

std::string IntersectExtensions(std::string_view a, std::string_view b) {
  const std::string_view shorter = b.size() < a.size() ? b : a;
  const std::string_view other = b.size() < a.size() ? a : b;
  const std::vector<std::string_view> others = Words(other);
  std::string both;
  for (const std::string_view word : Words(shorter)) {
    for (const std::string_view candidate : others) {
      if (candidate == word) both.append(word).append(" ");
    }
  }
  return both;
}

}  // namespace xserver::glx
