// The widget of a dialog's control on the Qt backend, found by the name the
// backend gives it ("zv-<id>"); a missing or differently typed control is a
// test failure and null.
#ifndef ZARVELON_TESTS_UI_QT_CONTROL_H_
#define ZARVELON_TESTS_UI_QT_CONTROL_H_

#include <gtest/gtest.h>

#include <QDialog>
#include <QString>

#include "ui/qt/qt_entry.h"

namespace zv::ui::qttest {

template <typename W>
W* Control(QDialog* dialog, int id) {
  W* widget =
      dialog->findChild<W*>(QString::fromLatin1(kQtControlNamePrefix) + QString::number(id));
  EXPECT_NE(widget, nullptr) << "control " << id;
  return widget;
}

}  // namespace zv::ui::qttest

#endif  // ZARVELON_TESTS_UI_QT_CONTROL_H_
