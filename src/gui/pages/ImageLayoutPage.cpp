#include "gui/pages/ImageLayoutPage.h"

namespace orv::gui {

ImageLayoutPage::ImageLayoutPage(ImageLayoutSettings& settings, Messages&, Desktop&, Choosers&, QWidget* parent)
    : QDialog(parent), settings_(settings) {}

void ImageLayoutPage::UpdateData(bool) {}
void ImageLayoutPage::ShowLoadedSettings() {}

}  // namespace orv::gui
