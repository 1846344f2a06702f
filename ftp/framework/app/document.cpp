#include "ftp/framework/app/document.h"

#include "ftp/framework/app/view.h"

namespace ftp {

void Document::UpdateAllViews(View* sender, LPARAM hint, void* object) const {
  // A view may replace another while it hears of the hint.
  const std::vector<View*> views = views_;
  for (View* view : views)
    if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end())
      view->OnUpdate(sender, hint, object);
}

}  // namespace ftp
