// The GL extensions that both the server's GL and the client's library know.
#pragma once

#include <string>
#include <string_view>

namespace xserver::glx {

// The words of the shorter list (the first when they are equally long) that stand as whole words in
// the other, each followed by one blank, in the shorter list's order.
std::string IntersectExtensions(std::string_view a, std::string_view b);

// The GL's extensions that the server carries: those whose commands it carries out, and those that
// add no more than values that its commands pass on. A client told of another would send commands
// that the server refuses.
std::string CarriedExtensions(std::string_view gl);

// The GL's version as the server carries it: GL 1.1, with the GL's own words behind its number.
std::string CarriedVersion(std::string_view gl);

}  // namespace xserver::glx
