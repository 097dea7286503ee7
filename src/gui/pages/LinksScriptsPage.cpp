#include "gui/pages/LinksScriptsPage.h"

namespace orv::gui {

LinksScriptsPage::LinksScriptsPage(LinksScriptsSettings& settings, Messages&, Desktop&, Choosers&, QWidget* parent)
    : QDialog(parent), settings_(settings) {}

void LinksScriptsPage::UpdateData(bool) {}
void LinksScriptsPage::ShowLoadedSettings() {}

}  // namespace orv::gui
