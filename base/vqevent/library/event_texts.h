// The texts behind the event ids.
#pragma once

#include <string_view>

namespace vqevent {

// %1 to %4 stand for the inserts. An unknown id has an empty text.
std::string_view EventText(int eventId);

}  // namespace vqevent
