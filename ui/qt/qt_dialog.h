// The Qt dialog: the core's widget operations over real widgets in a
// QDialog, and their signals reported to the core as the user's doing.
#ifndef ZARVELON_UI_QT_QT_DIALOG_H_
#define ZARVELON_UI_QT_QT_DIALOG_H_

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QRect>

#include <map>
#include <optional>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_core.h"

class QTimer;
class QTreeView;

namespace zv::ui::qt {

class QtBackend;

// Texts are 8-bit ANSI; Latin-1 keeps every byte as it was both ways.
QString ToQt(std::string_view text);
std::string FromQt(const QString& text);

// The rows of a report list. Texts come from the behaviour when the view
// paints them; the model keeps only the row count and the highlight marks.
class ListModel : public QAbstractTableModel {
 public:
  ListModel(DialogBehavior& behavior, int id, const bool* destroyed, QObject* parent);
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void SetColumns(const std::vector<ListColumn>& columns);
  const std::vector<ListColumn>& Columns() const { return columns_; }
  void Clear();
  void AddRows(int count);
  void DeleteRow(int row);
  int Rows() const { return static_cast<int>(highlighted_.size()); }
  void SetHighlight(int row, bool on);
  bool IsHighlighted(int row) const { return highlighted_[static_cast<size_t>(row)]; }
  void Redraw(int row);

 private:
  DialogBehavior& behavior_;
  int id_;
  const bool* destroyed_;
  std::vector<ListColumn> columns_;
  std::vector<bool> highlighted_;  // one per row
};

class QtDialog final : public DialogCore {
 public:
  QtDialog(QtBackend& backend, const DialogTemplate& dialog, DialogBehavior& behavior,
           QWidget* parent);
  ~QtDialog() override;
  QtDialog(const QtDialog&) = delete;
  QtDialog& operator=(const QtDialog&) = delete;

  // Shows the dialog modally until EndDialog; returns its result.
  int Run();
  QDialog* Widget() const;

  HWND Window() override;

 protected:
  std::string WidgetText(const Control& control) override;
  void SetWidgetText(const Control& control, std::string_view text) override;
  bool WidgetChecked(const Control& control) override;
  void SetWidgetChecked(const Control& control, bool checked) override;
  bool WidgetEnabled(const Control& control) override;
  void SetWidgetEnabled(const Control& control, bool enabled) override;
  bool WidgetShown(const Control& control) override;
  void SetWidgetShown(const Control& control, bool shown) override;
  void FocusWidget(const Control& control, bool select_all) override;
  std::string WindowCaption() override;
  void SetWindowCaption(std::string_view caption) override;
  void ComboReset(const Control& combo) override;
  void ComboAppend(const Control& combo, std::string_view text) override;
  void ComboSetCurrent(const Control& combo, int index) override;
  int ComboCurrent(const Control& combo) override;
  int ComboSize(const Control& combo) override;
  void ListSetHeader(const Control& list, const std::vector<ListColumn>& columns) override;
  void ListReset(const Control& list) override;
  void ListAppendRows(const Control& list, int count) override;
  void ListRemoveRow(const Control& list, int row) override;
  int ListSize(const Control& list) override;
  void ListSetCurrent(const Control& list, int row) override;
  int ListCurrent(const Control& list) override;
  void ListSetMark(const Control& list, int row, bool on) override;
  bool ListMarked(const Control& list, int row) override;
  void ListScrollTo(const Control& list, int row) override;
  void ListRepaint(const Control& list, int row) override;
  void ProgressShow(const Control& bar, int low, int high, int pos) override;
  bool StartWindowTimer(int timer_id, unsigned milliseconds) override;
  void StopWindowTimer(int timer_id) override;
  std::optional<Answer> ShowBox(std::string_view text, std::string_view caption, Icon icon,
                                Buttons buttons, int default_button) override;
  void Bell() override;
  bool CtrlHeld() override;
  void ShowBusy(bool busy) override;
  void ShrinkWindowTo(int bottom) override;
  void QueueClick(int id) override;
  void WakeDialog() override;
  void ProcessPlatformEvents() override;
  void CloseWindow(int result) override;
  bool ChooseFolder(std::string_view title, std::string* folder) override;

 private:
  class Frame;
  struct Item {
    const Control* control = nullptr;
    QWidget* widget = nullptr;
    ListModel* model = nullptr;  // report lists
    QRect place;                 // null: the template's own
  };
  static Item Holding(QWidget* widget) {
    Item item;
    item.widget = widget;
    return item;
  }

  // The widgets, one maker per kind of control (each returns the widget
  // under its parent; Place puts it where the template says).
  void Build();
  Item MakeWidget(const Control& control);
  Item MakeLabel(const Control& control);
  Item MakeEdit(const Control& control);
  Item MakeButton(const Control& control);
  Item MakeChoice(const Control& control);  // check boxes and radios
  Item MakeGroupBox(const Control& control);
  Item MakeCombo(const Control& control);
  Item MakeReportList(const Control& control);
  Item MakeProgress(const Control& control);
  Item MakeSeparator(const Control& control);
  Item MakeIcon(const Control& control);
  void Place(const Control& control, Item item);
  // A control inside a group box's frame is the box's child, placed within it.
  QWidget* ParentOf(const Control& control);
  QRect PlaceOf(const Control& control);
  int PixelsX(int units) const;
  int PixelsY(int units) const;
  Item& Of(const Control& control);
  Item* Find(int id);
  void Destroy();
  void SetUpRadioGroups();
  void KeepTabStop(size_t group);
  // An arrow key on a radio: the check moves within its group. False when
  // the widget is not one of the radios.
  bool MoveInRadioGroup(QObject* radio, int step);
  // Roles, names, buddies and tooltips for assistive technology
  // (qt_accessible.cc).
  void Describe();
  // Before the first widget: Qt asks the factories when a widget is first
  // described, which may be while it is made.
  static void InstallAccessibleFactories();
  static void MarkReadOnly(QWidget* field);
  void DescribeField(const Control& control, QWidget* widget, const QString& name);
  // A label's text changed: the fields it names follow.
  void Rename(const Control& label);

  QtBackend& backend_;
  QPointer<Frame> window_;
  std::map<int, Item> items_;
  std::map<int, QTimer*> timers_;
  std::vector<std::vector<int>> radio_groups_;  // radio ids, group by group
  int alphabet_width_ = 312;                     // the font's alphabet (ui/list_columns.h)
  int base_y_ = 13;                              // vertical dialog base unit in pixels
  bool rows_gone_ = false;  // the behaviour has heard of the destroy: no more row texts
};

}  // namespace zv::ui::qt

#endif  // ZARVELON_UI_QT_QT_DIALOG_H_
