// The program's style: the desktop's own (or the one asked for with -style), with one
// difference in when, not in what, it draws: the arrow icons of the menu bars' and tool bars'
// overflow buttons are read the first time they are needed. Every menu bar makes such a button
// when it is made, and reading its PNG has Qt ask every image plugin installed whether it reads
// the file, loading each plugin and the libraries behind it before the first window could
// appear; the button shows only when a window is too narrow for its menus.
#pragma once

#include <QProxyStyle>

namespace orv::gui {

class ProgramStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace orv::gui
