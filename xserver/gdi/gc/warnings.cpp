/*
 * Logs a note about inexact drawing under a name the user can recognise, and remembers in the
 * client's warningsLogged bits that it was given.
 */
#include "xserver/gdi/gc/warnings.h"

#include <limits>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/report/report.h"
#include "xserver/gdi/desktop_link.h"

namespace xserver {
namespace {

// The nearest name wins, from the window itself up through its parents. When none has one, the
// hexadecimal id is that of the drawable asked about, not of the root where the search ended.
std::string NameOf(DrawableRec& drawable) {
  if (drawable.IsPixmap()) return FillInserts("Pixmap %x", InsertsOf(drawable.id));
  for (WindowRec* window = &AsWindow(drawable); window; window = window->parent) {
    const PropertyRec* const name = gdiHooks.FindToplevelProperty(XA_WM_NAME, *window);
    if (name) return {name->data.begin(), name->data.end()};
  }
  return FillInserts("Window %x", InsertsOf(drawable.id));
}

}  // namespace

void gdiWarnOnce(DrawableRec& drawable, Message message, Insert detail) {
  ClientRec* const client = clientTable.requestingClient;
  // The remainder keeps the shift below 32: message 35 uses bit 3. The detail plays no part, so a
  // second detail for the same message is not logged.
  const uint32_t bit = uint32_t{1} << (static_cast<int>(message) % std::numeric_limits<uint32_t>::digits);
  if (!client || (client->warningsLogged & bit)) return;
  client->warningsLogged |= bit;
  LogInformationMessage(message, NameOf(drawable), detail);
}

}  // namespace xserver
