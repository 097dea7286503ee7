// The rows of a list box, top to bottom, for comparing with what a test expects.
#pragma once

#include <QListWidget>
#include <QStringList>

namespace orv::test {

inline QStringList Rows(const QListWidget* box) {
  QStringList rows;
  for (int i = 0; i < box->count(); ++i)
    rows << box->item(i)->text();
  return rows;
}

}  // namespace orv::test
