/*
 * Supplies the headings and cell texts of the site list. The view asks the callback for a column
 * with or without an item, and item texts come from a cache that belongs to the calling thread.
 * The status is cached with the rest, so a change of connection shows only after ForgetSiteDetails
 * has run on that thread.
 */
#include "ftp/shellext/root/site_columns.h"

#include <commctrl.h>

#include "base/com/object.h"
#include "ftp/common/item_data.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/shellext/ids.h"
#include "ftp/shellext/per_thread.h"
#include "ftp/shellext/sessions.h"

namespace ftp {
namespace {

constexpr int kColumnWidth = 20;
// In the order of SiteColumn.
constexpr UINT kHeadings[] = {IDS_COLUMN_NAME, IDS_COLUMN_ADDRESS, IDS_COLUMN_USER, IDS_COLUMN_HOME, IDS_COLUMN_STATUS};

using SiteTexts = std::array<std::string, std::size(kHeadings)>;
using SiteDetailCache = std::map<std::string, SiteTexts>;

SiteTexts ReadTexts(const std::string& name) {
  const std::string status = UiText(CFtpSession::IsConnected(name) ? IDS_CONNECTED : IDS_DISCONNECTED);
  CFtpSite site;
  // A site that cannot be loaded still gets its row, with its name and status and three empty
  // texts between them.
  if (!site.Load(name)) return {name, "", "", "", status};
  return {name, site.address.String(), site.userName.String(), site.homeDirectory.String(), status};
}

class CFtpViewCallback final : public com::Object<IFtpViewCallback> {
 public:
  STDMETHODIMP GetDetails(UINT message, UINT column, ColumnDetails* details) override {
    if (message != kAskColumnDetails || column >= std::size(kHeadings)) return E_NOTIMPL;
    if (!details) return E_POINTER;
    const ItemRecord item = ViewItem(LastItemId(details->item));
    // No item at all means that the heading is wanted; an item that is given but not recognised is
    // an error.
    if (details->item && item.kind == ItemKind::None) return E_INVALIDARG;
    details->format = LVCFMT_LEFT;
    details->width = kColumnWidth;
    details->column = static_cast<int>(column);
    PutText(details->text,
            details->item ? SiteColumnText(item, static_cast<SiteColumn>(column)) : UiText(kHeadings[column]));
    return S_OK;
  }
};

}  // namespace

std::string SiteColumnText(const ItemRecord& item, SiteColumn column) {
  const std::string name{item.name};
  if (column == SiteColumn::Name) return name;
  if (item.kind == ItemKind::AddSite) return {};
  // Keeps the index below inside the five texts, whatever value was cast to SiteColumn.
  if (column > SiteColumn::Status) return name;
  auto& cache = OfThisThread<SiteDetailCache>();
  if (!cache.contains(name)) cache[name] = ReadTexts(name);
  return cache[name][static_cast<size_t>(column)];
}

void ForgetSiteDetails() { OfThisThread<SiteDetailCache>().clear(); }

void DestroySiteDetailCaches() { DestroyEveryThreadsValue<SiteDetailCache>(); }

com::Ptr<IFtpViewCallback> MakeSiteColumns() { return com::Make<CFtpViewCallback>(); }

}  // namespace ftp
