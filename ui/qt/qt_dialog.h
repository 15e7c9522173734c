// The Qt dialog: DialogView over real widgets in a QDialog. Changes made
// from code raise the same events as the other backends: SetText on an
// edit and ListSelect tell the behaviour once; ComboSelect and the list's
// own bookkeeping (clear, delete) do not.
#ifndef ZARVELON_UI_QT_QT_DIALOG_H_
#define ZARVELON_UI_QT_QT_DIALOG_H_

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/dialog.h"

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

class QtDialog final : public DialogView {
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
  std::string GetText(int id) override;
  void SetText(int id, std::string_view text) override;
  bool IsChecked(int id) override;
  void SetCheck(int id, bool checked) override;
  void Enable(int id, bool enabled) override;
  bool IsEnabled(int id) override;
  void Show(int id, bool visible) override;
  void Focus(int id, bool select_all) override;
  void SetCaption(std::string_view caption) override;
  std::string Caption() override;
  void ComboClear(int id) override;
  void ComboAdd(int id, std::string_view text) override;
  void ComboSelect(int id, int index) override;
  int ComboSelection(int id) override;
  int ComboCount(int id) override;
  void ListSetColumns(int id, const std::vector<ListColumn>& columns) override;
  void ListClear(int id) override;
  void ListAddRows(int id, int count) override;
  void ListDeleteRow(int id, int row) override;
  int ListRowCount(int id) override;
  void ListSelect(int id, int row) override;
  int ListSelection(int id) override;
  void ListSetHighlight(int id, int row, bool on) override;
  bool ListIsHighlighted(int id, int row) override;
  void ListEnsureVisible(int id, int row) override;
  void ListRedrawRow(int id, int row) override;
  void ProgressSetRange(int id, int low, int high) override;
  void ProgressSetPos(int id, int pos) override;
  void StartTimer(int timer_id, unsigned milliseconds) override;
  void StopTimer(int timer_id) override;
  Answer MessageBox(std::string_view text, std::string_view caption, Icon icon, Buttons buttons,
                    int default_button = 0) override;
  void Beep() override;
  bool IsCtrlDown() override;
  void BeginBusy() override;
  void EndBusy() override;
  void ShrinkToBottomOf(int id) override;
  void PostClick(int id) override;
  void RunOnDialogThread(const std::function<void()>& fn) override;
  void PumpEvents() override;
  void EndDialog(int result) override;
  void CloseFromWorker(int result) override;
  bool PickFolder(std::string_view title, std::string* folder) override;

 private:
  class Frame;
  struct Item {
    const Control* control = nullptr;
    QWidget* widget = nullptr;
    ListModel* model = nullptr;  // report lists
    int told_selection = -1;     // report lists: what the behaviour last heard
  };
  // Calls from workers wait here until the dialog's thread has run them.
  struct Channel {
    struct Call {
      const std::function<void()>* fn;
      bool running = false;
      bool done = false;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Call*> calls;
    bool closed = false;
  };

  void Build();
  int PixelsX(int units) const;
  int PixelsY(int units) const;
  Item* Find(int id);
  Item* Find(int id, ControlKind kind);
  bool Live() const { return !ended_; }
  void Press(Item& item);
  void ReportSelection(Item& item);
  int SelectedRow(const Item& item) const;
  void DrainCalls();
  void Destroy();
  void CloseRequest();

  QtBackend& backend_;
  const DialogTemplate& template_;
  DialogBehavior& behavior_;
  QPointer<Frame> window_;
  std::map<int, Item> items_;
  std::map<int, QTimer*> timers_;
  int base_x_ = 6, base_y_ = 13;  // dialog base units in pixels
  bool ended_ = false;
  bool destroyed_ = false;
  int result_ = 0;
  int quiet_ = 0;  // > 0 while our own bookkeeping changes a list
  int busy_depth_ = 0;
  std::thread::id thread_ = std::this_thread::get_id();
  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
};

}  // namespace zv::ui::qt

#endif  // ZARVELON_UI_QT_QT_DIALOG_H_
