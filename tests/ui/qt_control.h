// The widget of a dialog's control on the Qt backend, found by the name the
// backend gives it ("zv-<id>"); a missing or differently typed control is a
// test failure and null.
#ifndef ZARVELON_TESTS_UI_QT_CONTROL_H_
#define ZARVELON_TESTS_UI_QT_CONTROL_H_

#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QStyle>
#include <QString>
#include <QTreeView>

#include <string>
#include <vector>

#include "ui/qt/qt_entry.h"

namespace zv::ui::qttest {

template <typename W>
W* Control(QDialog* dialog, int id) {
  W* widget =
      dialog->findChild<W*>(QString::fromLatin1(kQtControlNamePrefix) + QString::number(id));
  EXPECT_NE(widget, nullptr) << "control " << id;
  return widget;
}

// Every header and every shown cell of the report list whose text, in the
// view's own font and style, needs more than its column's width (Qt would
// cut it with an ellipsis): "header Frequency needs 81, has 75"; and the
// columns together when they do not fit beside a vertical scroll bar.
inline std::vector<std::string> CutColumns(QTreeView* list) {
  std::vector<std::string> cut;
  QHeaderView* header = list->header();
  if (header->count() == 0) cut.push_back("no columns");
  for (int c = 0; c < header->count(); ++c) {
    const int has = header->sectionSize(c);
    const std::string title =
        list->model()->headerData(c, Qt::Horizontal).toString().toStdString();
    const int header_needs = header->sectionSizeHint(c);
    if (header_needs > has) {
      cut.push_back("header " + title + " needs " + std::to_string(header_needs) + ", has " +
                    std::to_string(has));
    }
    // Public on the base class, protected on the tree view.
    const int cells_need = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c);
    if (cells_need > has) {
      cut.push_back("cells of " + title + " need " + std::to_string(cells_need) + ", have " +
                    std::to_string(has));
    }
  }
  // With more rows than it shows, the list grows a vertical scroll bar:
  // the columns must still fit beside it, or the last is cut off behind a
  // horizontal one.
  const int room = list->contentsRect().width();
  const int needs = header->length() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent,
                                                                  nullptr, list);
  if (needs > room) {
    cut.push_back("columns need " + std::to_string(needs) + " beside a scroll bar, list has " +
                  std::to_string(room));
  }
  return cut;
}

}  // namespace zv::ui::qttest

#endif  // ZARVELON_TESTS_UI_QT_CONTROL_H_
