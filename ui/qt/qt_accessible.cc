// What a screen reader reads of a Qt dialog: the names and roles of
// ui/accessibility.h put on the widgets.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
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

constexpr char kReadOnlyProperty[] = "zv-read-only";

// Qt reads every line edit as editable, a read-only one too; a field the
// user only reads is a text that is read-only, as Win32 says of it.
class ReadOnlyField : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ReadOnlyField(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.focusable = true;
    state.selectableText = true;
    return state;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Edit()->text();
    return QAccessibleWidget::text(t);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && Edit()->hasSelectedText()) {
      *start = Edit()->selectionStart();
      *end = *start + static_cast<int>(Edit()->selectedText().size());
    }
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Edit()->deselect(); }
  void setSelection(int, int start, int end) override { Edit()->setSelection(start, end - start); }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override {
    return Edit()->text().mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
};

QAccessibleInterface* ReadOnlyFieldFactory(const QString&, QObject* object) {
  auto* edit = qobject_cast<QLineEdit*>(object);
  if (edit == nullptr || !edit->property(kReadOnlyProperty).toBool()) return nullptr;
  return new ReadOnlyField(edit);
}

}  // namespace

void QtDialog::InstallAccessibleFactories() {
  static const bool installed = (QAccessible::installFactory(&SeparatorFactory),
                                 QAccessible::installFactory(&ReadOnlyFieldFactory), true);
  (void)installed;
}

void QtDialog::MarkReadOnly(QWidget* field) { field->setProperty(kReadOnlyProperty, true); }

void QtDialog::Describe() {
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
        if (!GroupNameOf(Template(), control).empty()) widget->setAccessibleName(name);
        break;
      }
      case ControlKind::kCheckBox:
        if (!control.name.empty() || !GroupNameOf(Template(), control).empty()) {
          widget->setAccessibleName(name);
        }
        break;
      case ControlKind::kButton:
        if (!control.name.empty() || (control.flags & kSmallButton)) {
          widget->setAccessibleName(name);
          widget->setToolTip(name);
        } else if (!GroupNameOf(Template(), control).empty()) {
          widget->setAccessibleName(name);
        }
        break;
      case ControlKind::kIcon:
        widget->setAccessibleName(name);
        break;
      case ControlKind::kSeparator:
        widget->setProperty(kSeparatorProperty, true);
        break;
      case ControlKind::kEdit:
        DescribeField(control, widget, name);
        break;
      default:
        if (TakesLabelName(control.kind)) DescribeField(control, widget, name);
        break;
    }
  }
}

void QtDialog::DescribeField(const Control& control, QWidget* widget, const QString& name) {
  if (const Control* label = LabelOf(Template(), control)) {
    static_cast<QLabel*>(Of(*label).widget)->setBuddy(widget);
  } else if (control.kind == ControlKind::kComboList) {
    // On Linux Qt reads a drop-down's name from its value and its label
    // from the buddy relation: a label of no size, seen by assistive
    // technology only, carries the template's name.
    auto* unseen = new QLabel(name, widget->parentWidget());
    unseen->setGeometry(widget->x(), widget->y(), 0, 0);
    unseen->setBuddy(widget);
  }
  widget->setAccessibleName(name);
}

void QtDialog::Rename(const Control& label) {
  for (const Control& control : Template().controls) {
    if (!control.name.empty() || LabelOf(Template(), control) != &label) continue;
    auto* text = static_cast<QLabel*>(Of(label).widget);
    Of(control).widget->setAccessibleName(ToQt(ReadableText(FromQt(text->text()))));
  }
}

}  // namespace zv::ui::qt
