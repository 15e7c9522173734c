// What a screen reader reads of a Qt dialog: the names and roles of
// ui/accessibility.h put on the widgets.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

#include "ui/accessibility.h"
#include "ui/qt/qt_dialog.h"

namespace zv::ui::qt {

namespace {

constexpr char kSeparatorProperty[] = "zv-separator";

// Qt reads a line frame as a plain frame; it separates.
QAccessibleInterface* SeparatorFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr || !widget->property(kSeparatorProperty).toBool()) return nullptr;
  return new QAccessibleWidget(widget, QAccessible::Separator);
}

}  // namespace

void QtDialog::Describe() {
  static const bool factory = (QAccessible::installFactory(&SeparatorFactory), true);
  (void)factory;
  QButtonGroup* group = nullptr;
  for (const Control& control : Template().controls) {
    QWidget* widget = Of(control).widget;
    const QString name = ToQt(AccessibleNameOf(Template(), control));
    if (control.flags & kGroupStart) group = nullptr;
    switch (control.kind) {
      case ControlKind::kRadio: {
        // A radio reads as a radio button only while it is auto-exclusive;
        // a group per template group that excludes nothing keeps the
        // toolkit's own rule (the core clears the others) and stops Qt
        // from joining every radio of the window.
        if (group == nullptr) {
          group = new QButtonGroup(widget->parent());
          group->setExclusive(false);
        }
        auto* radio = static_cast<QRadioButton*>(widget);
        radio->setAutoExclusive(true);
        group->addButton(radio);
        break;
      }
      case ControlKind::kButton:
        if (!control.name.empty() || (control.flags & kSmallButton)) {
          widget->setAccessibleName(name);
          widget->setToolTip(name);
        }
        break;
      case ControlKind::kIcon:
        widget->setAccessibleName(name);
        break;
      case ControlKind::kSeparator:
        widget->setProperty(kSeparatorProperty, true);
        break;
      default:
        if (TakesLabelName(control.kind)) {
          if (const Control* label = LabelOf(Template(), control)) {
            static_cast<QLabel*>(Of(*label).widget)->setBuddy(widget);
          } else if (control.kind == ControlKind::kComboList) {
            // On Linux Qt reads a drop-down's name from its value and its
            // label from the buddy relation: a label of no size, seen by
            // assistive technology only, carries the template's name.
            auto* unseen = new QLabel(name, widget->parentWidget());
            unseen->setGeometry(widget->x(), widget->y(), 0, 0);
            unseen->setBuddy(widget);
          }
          widget->setAccessibleName(name);
        }
        break;
    }
  }
}

void QtDialog::Rename(const Control& label) {
  for (const Control& control : Template().controls) {
    if (!control.name.empty() || LabelOf(Template(), control) != &label) continue;
    auto* text = static_cast<QLabel*>(Of(label).widget);
    Of(control).widget->setAccessibleName(ToQt(ReadableText(FromQt(text->text()))));
  }
}

}  // namespace zv::ui::qt
