#include "gui/pages/PageSetupPage.h"

namespace orv::gui {

PageSetupPage::PageSetupPage(PageSetupSettings& settings, Messages&, Desktop&, Choosers&, QWidget* parent)
    : QDialog(parent), settings_(settings) {}

void PageSetupPage::UpdateData(bool) {}
void PageSetupPage::ShowLoadedSettings() {}

}  // namespace orv::gui
