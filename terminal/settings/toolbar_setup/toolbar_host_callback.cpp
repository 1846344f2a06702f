#include "terminal/settings/toolbar_setup/toolbar_host_callback.h"

#include <cstdint>
#include <span>

#include "terminal/settings/toolbar_setup/action_page.h"
#include "terminal/settings/toolbar_setup/toolbar_filters.h"

namespace terminal {

LRESULT ToolbarHostCallback(ToolbarRequest request, WPARAM first, LPARAM second, LPARAM third) {
  switch (request) {
    case ToolbarRequest::QueryPage:
      return reinterpret_cast<LRESULT>(&QueryPageProc);
    case ToolbarRequest::QueryTableText:
      return QueryTableText(first, reinterpret_cast<char*>(second), static_cast<size_t>(third));
    case ToolbarRequest::QueryTableCount:
      return static_cast<LRESULT>(QueryTableCount());
    case ToolbarRequest::QueryTableIds:
      if (second) QueryTableIds(std::span(reinterpret_cast<std::uint16_t*>(second), QueryTableCount()));
      return 0;
  }
  return 0;
}

}  // namespace terminal
