// The GL extensions that both the server's GL and the client's library know.
#pragma once

#include <string>
#include <string_view>

namespace xserver::glx {

// The words of the shorter list (the first when they are equally long) that stand as whole words in
// the other, each followed by one blank, in the shorter list's order.
std::string IntersectExtensions(std::string_view a, std::string_view b);

}  // namespace xserver::glx
