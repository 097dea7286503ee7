// Tab moves through every window in the order its layout shows the controls: row by row, left
// to right within a row, a group or a column of controls read whole where it stands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gui/MainDialog.h"
#include "gui/shell/HeaderFontDialog.h"
#include "gui/shell/OptionsDialog.h"
#include "gui/shell/ShellTools.h"
#include "gui/support/FakeChoosers.h"
#include "gui/tools/AlbumRunDialog.h"
#include "gui/tools/BatchRenameDialog.h"
#include "gui/tools/MakeThumbnailsDialog.h"
#include "gui/tools/ThumbnailsFileEditor.h"
#include "support/JournalFolder.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv::test {
namespace {

bool TabStop(QWidget* widget, QWidget* window) {
  // TabFocus is one bit of the policy, so StrongFocus passes too. A widget with a focus proxy
  // hands focus on, and the proxy is counted instead. isVisibleTo() leaves out controls on a tab
  // page that is not showing.
  return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
         widget->focusProxy() == nullptr && widget->isVisibleTo(window);
}

// A control's name in a failure: its id, else its kind and text.
std::string Name(QWidget* widget) {
  if (!widget->objectName().isEmpty())
    return widget->objectName().toStdString();
  std::string name = widget->metaObject()->className();
  // Reading "text" as a property works for any class and gives an invalid value where there is
  // none. A button without an id becomes QPushButton "OK".
  if (const QVariant text = widget->property("text"); text.isValid() && !text.toString().isEmpty())
    name += " \"" + text.toString().toStdString() + "\"";
  return name;
}

// Walks a window depth first and lists its Tab stops as a reader meets them. Widget() passes a
// layout to Layout(), which sorts the items by position and sends them through Item() back to
// Widget(). The walk is complete when the constructor returns.
class VisualOrder {
 public:
  explicit VisualOrder(QWidget* window) : window_(window) { Widget(window); }
  const std::vector<QWidget*>& stops() const { return stops_; }

 private:
  void Widget(QWidget* widget) {
    // A hidden widget is skipped together with what it contains. The window itself is exempt, as
    // the walk starts from it.
    if (widget != window_ && !widget->isVisibleTo(window_))
      return;
    // A tab widget places its bar and pages without a layout, so they are visited here by hand:
    // the bar first, then the page showing.
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      Widget(tabs->tabBar());
      if (tabs->currentWidget() != nullptr)
        Widget(tabs->currentWidget());
      return;
    }
    // The window is not listed as a stop of its own, to match TabChain(), which leaves it out too.
    // A control comes before those inside it.
    if (widget != window_ && TabStop(widget, window_))
      stops_.push_back(widget);
    // A scroll area holds its content as widget(), where the layout branch would not find it.
    if (auto* scroll = qobject_cast<QScrollArea*>(widget); scroll != nullptr && scroll->widget())
      Widget(scroll->widget());
    else if (widget->layout() != nullptr)
      Layout(widget->layout());
  }

  // A spacer is neither a widget nor a layout and adds nothing.
  void Item(QLayoutItem* item) {
    if (item->widget() != nullptr)
      Widget(item->widget());
    else if (item->layout() != nullptr)
      Layout(item->layout());
  }

  void Layout(QLayout* layout) {
    std::vector<std::tuple<int, int, int>> cells;  // row, column, index
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
      // Items are numbered as they were added, which need not be where they stand. An item added
      // first at row 1, column 0 gives (1, 0, 0), one added next at row 0, column 1 gives (0, 1,
      // 1), and sorting puts the second one first.
      for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        cells.emplace_back(row, column, i);
      }
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
      for (int i = 0; i < form->count(); ++i) {
        int row = 0;
        QFormLayout::ItemRole role{};
        form->getItemPosition(i, &row, &role);
        // A label sorts before its field in the same row. An item that spans the row also gets 0,
        // which does no harm as it stands alone there.
        cells.emplace_back(row, role == QFormLayout::FieldRole ? 1 : 0, i);
      }
    } else {
      auto* box = qobject_cast<QBoxLayout*>(layout);
      // A reversed box shows its last item first. Negated indexes sort that way: 0, 1, 2 become 0,
      // -1, -2, and -2 comes first. A layout that is not a box keeps the order in which its items
      // were added.
      const bool reversed = box != nullptr && (box->direction() == QBoxLayout::RightToLeft ||
                                               box->direction() == QBoxLayout::BottomToTop);
      for (int i = 0; i < layout->count(); ++i)
        cells.emplace_back(0, reversed ? -i : i, i);
    }
    std::sort(cells.begin(), cells.end());
    // The cells are sorted but the layout is not, so the item is fetched by its original index.
    for (const auto& [row, column, index] : cells)
      Item(layout->itemAt(index));
  }

  QWidget* window_;
  std::vector<QWidget*> stops_;
};

// The widgets Tab stops at, from the first on.
std::vector<QWidget*> TabChain(QWidget* window) {
  std::vector<QWidget*> chain;
  // The focus chain is a ring through widgets of all kinds, so the loop ends when it is back at
  // the window, and TabStop() picks out the real stops.
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
    // The chain can run through children that are windows of their own; those are not part of this
    // window's Tab order.
    if (TabStop(w, window) && w->window() == window)
      chain.push_back(w);
  }
  return chain;
}

std::vector<std::string> Names(const std::vector<QWidget*>& widgets) {
  std::vector<std::string> names;
  for (QWidget* w : widgets)
    names.push_back(Name(w));
  return names;
}

// A failed ASSERT leaves this function but not the test, so the caller's loop still checks the
// remaining windows.
void ExpectTabOrderFollowsTheLayout(QWidget* window) {
  const std::vector<QWidget*> chain = TabChain(window);
  const std::vector<QWidget*> visual = VisualOrder(window).stops();
  ASSERT_FALSE(chain.empty());
  std::vector<QWidget*> outside;
  for (QWidget* w : chain) {
    if (std::find(visual.begin(), visual.end(), w) == visual.end())
      outside.push_back(w);
  }
  ASSERT_EQ(Names(outside), std::vector<std::string>{}) << "every control stands in a layout";
  // The check above finds stops that no layout shows; this one finds the opposite, a control shown
  // that Tab does not reach. Past it visual cannot be empty, so front() below is valid.
  ASSERT_EQ(chain.size(), visual.size());
  // The chain is a circle: it may start anywhere, as long as it goes round in visual order.
  std::vector<QWidget*> rotated = chain;
  const auto first = std::find(rotated.begin(), rotated.end(), visual.front());
  // A chain of C, A, B against a visual order of A, B, C is turned to start at A and then matches.
  if (first != rotated.end())
    std::rotate(rotated.begin(), first, rotated.end());
  EXPECT_EQ(Names(rotated), Names(visual));
}

class TabOrderTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
  gui::ShellTools shell{messages, desktop, choosers};
};

TEST_F(TabOrderTest, EveryWindowTabsInTheOrderItShowsItsControls) {
  struct Window {
    const char* name;
    // A function rather than a finished window, so that each is built in its own turn of the loop
    // and gone before the next is made.
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Window windows[] = {
      {"Options", [&] { return std::make_unique<gui::OptionsDialog>(shell, "/e", "/c"); }},
      {"Thumbnails File Editor",
       [&] { return std::make_unique<gui::ThumbnailsFileEditor>(messages, desktop, choosers); }},
      {"Batch Rename",
       [&] {
         return std::make_unique<gui::BatchRenameDialog>(messages, desktop, choosers,
                                                         test::TestJournalDir());
       }},
      {"Make Thumbnails",
       [&] {
         return std::make_unique<gui::MakeThumbnailsDialog>(
             messages, choosers, gui::MakeThumbnailsDialog::Values{},
             [](const std::string&, const std::string&) {});
       }},
      {"Font", [] { return std::make_unique<gui::HeaderFontDialog>(FontPreset{"Sans Serif"}); }},
      {"Album run", [] { return std::make_unique<gui::AlbumRunDialog>(AlbumParams{}); }},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.name);
    std::unique_ptr<QWidget> window = w.make();
    window->show();
    ExpectTabOrderFollowsTheLayout(window.get());
  }

  // The settings file and the journals go to the temporary folder, so the test does not touch the
  // user's own.
  gui::MainDialog main(messages, desktop, choosers, {dir / "orv.ini", dir / "journals"});
  main.show();
  // A tab page's controls count while that page is showing, so the order is checked again after
  // each switch.
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE("main window, page " + std::to_string(page));
    main.SelectPage(page);
    ExpectTabOrderFollowsTheLayout(&main);
  }
}

}  // namespace
}  // namespace orv::test
