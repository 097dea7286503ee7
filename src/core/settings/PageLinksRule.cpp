/*
 * Keeps at least one of the two page-link places on: when both are off it tells the user, turns on
 * the one above and returns true.
 */
#include "core/settings/Validation.h"

namespace orv {

bool ApplyPageLinksRule(PageSetupSettings& pageSetup, Messages& messages) {
  if (pageSetup.pageLinksAbove || pageSetup.pageLinksBelow)
    return false;
  messages.Warn(
      "You must check where you want the page links to\nbe located, Above or Below the images.",
      "Information", MessageIcon::Information);
  pageSetup.pageLinksAbove = true;
  return true;
}

}  // namespace orv
