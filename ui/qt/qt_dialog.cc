// The Qt dialog: the template's controls as widgets placed in dialog units,
// their signals as the behaviour's events.
#include "ui/qt/qt_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "ui/layout_icon.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_entry.h"

namespace zv::ui::qt {

QString ToQt(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQt(const QString& text) {
  QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// ---- Report list rows -----------------------------------------------------------

ListModel::ListModel(DialogBehavior& behavior, int id, const bool* destroyed, QObject* parent)
    : QAbstractTableModel(parent), behavior_(behavior), id_(id), destroyed_(destroyed) {}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows(); }

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Rows() || index.column() >= columnCount({})) return {};
  switch (role) {
    case Qt::DisplayRole:
      // The behaviour's data may be gone once it has heard of the destroy.
      if (*destroyed_) return QString();
      return ToQt(behavior_.RowText(id_, index.row(), index.column()));
    case Qt::TextAlignmentRole: {
      Align align = columns_[static_cast<size_t>(index.column())].align;
      Qt::Alignment horizontal = align == Align::kRight    ? Qt::AlignRight
                                 : align == Align::kCenter ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
      return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
      if (IsHighlighted(index.row())) return QApplication::palette().brush(QPalette::Highlight);
      return {};
    case Qt::ForegroundRole:
      if (IsHighlighted(index.row())) {
        return QApplication::palette().brush(QPalette::HighlightedText);
      }
      return {};
    default:
      return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount({})) return {};
  if (role == Qt::DisplayRole) return ToQt(columns_[static_cast<size_t>(section)].title);
  return {};
}

void ListModel::SetColumns(const std::vector<ListColumn>& columns) {
  beginResetModel();
  columns_ = columns;
  endResetModel();
}

void ListModel::Clear() {
  beginResetModel();
  highlighted_.clear();
  endResetModel();
}

void ListModel::AddRows(int count) {
  if (count <= 0) return;
  beginInsertRows({}, Rows(), Rows() + count - 1);
  highlighted_.resize(highlighted_.size() + static_cast<size_t>(count), false);
  endInsertRows();
}

void ListModel::DeleteRow(int row) {
  beginRemoveRows({}, row, row);
  highlighted_.erase(highlighted_.begin() + row);
  endRemoveRows();
}

void ListModel::SetHighlight(int row, bool on) {
  highlighted_[static_cast<size_t>(row)] = on;
  Redraw(row);
}

void ListModel::Redraw(int row) {
  if (columns_.empty()) return;
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount({}) - 1));
}

// ---- The window -----------------------------------------------------------------

// Escape and the close box come through reject(): they are close requests
// the behaviour may refuse.
class QtDialog::Frame : public QDialog {
 public:
  Frame(QtDialog& owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
  void reject() override { owner_.CloseRequest(); }

 private:
  QtDialog& owner_;
};

namespace {

bool InRange(int row, int rows) { return row >= 0 && row < rows; }

// Windows' way of measuring a font's average character width.
int AverageCharWidth(const QFontMetrics& metrics) {
  int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return std::max(1, (width / 26 + 1) / 2);
}

QString SmallButtonGlyph(const std::string& caption) {
  if (caption == "add") return QStringLiteral("+");
  if (caption == "delete") return QStringLiteral("x");
  if (caption.empty()) return QString();
  return ToQt(caption.substr(0, 1)).toUpper();
}

QRect ToRect(const IconBox& b) {
  return QRect(QPoint(b.left, b.top), QPoint(b.right - 1, b.bottom - 1));
}

// Drawn on its grid and scaled to the size asked for.
QPixmap LayoutPixmap(LayoutIcon which, int size, const QColor& colour) {
  QPixmap pixmap(kLayoutIconSize, kLayoutIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dss = which == LayoutIcon::kDss;
  const double scale = dss ? kDssDishTenths / 10.0 : 1.0;
  if (dss) {
    QFont font = painter.font();
    font.setPixelSize(kDssLetterPixels);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(ToRect(kDssLetterStrip), Qt::AlignLeft | Qt::AlignBottom,
                     QString::fromLatin1(kDssLetters));
    painter.translate(kDssDishLeft, 0);
    painter.scale(scale, scale);
  }
  // The pen keeps its width on the page when the drawing is scaled.
  painter.setPen(QPen(colour, 2 / scale));
  painter.drawArc(ToRect(kDishBowl), 135 * 16, 180 * 16);
  painter.drawEllipse(ToRect(kDishFeed));
  for (const IconLine& l : kDishLines) painter.drawLine(l.x1, l.y1, l.x2, l.y2);
  painter.end();
  return size == kLayoutIconSize
             ? pixmap
             : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QStyle::StandardPixmap StockIcon(const std::string& name) {
  if (name == "warning") return QStyle::SP_MessageBoxWarning;
  if (name == "error") return QStyle::SP_MessageBoxCritical;
  if (name == "question") return QStyle::SP_MessageBoxQuestion;
  return QStyle::SP_MessageBoxInformation;
}

}  // namespace

QtDialog::QtDialog(QtBackend& backend, const DialogTemplate& dialog, DialogBehavior& behavior,
                   QWidget* parent)
    : backend_(backend), template_(dialog), behavior_(behavior) {
  window_ = new Frame(*this, parent);
  window_->setObjectName(ToQt(dialog.name));
  window_->setModal(true);
  Build();
}

QtDialog::~QtDialog() {
  if (!destroyed_) Destroy();
  delete window_.data();
}

QDialog* QtDialog::Widget() const { return window_.data(); }

int QtDialog::PixelsX(int units) const { return units * base_x_ / 4; }
int QtDialog::PixelsY(int units) const { return units * base_y_ / 8; }

void QtDialog::Build() {
  QFontMetrics metrics(window_->font());
  base_x_ = AverageCharWidth(metrics);
  base_y_ = std::max(1, metrics.height());
  window_->setWindowTitle(ToQt(template_.caption));
  window_->setFixedSize(PixelsX(template_.width), PixelsY(template_.height));

  for (const Control& control : template_.controls) {
    Item item;
    item.control = &control;
    QRect place(PixelsX(control.x), PixelsY(control.y), PixelsX(control.width),
                PixelsY(control.height));
    const int id = control.id;
    switch (control.kind) {
      case ControlKind::kLabel: {
        auto* label = new QLabel(ToQt(control.caption), window_);
        label->setWordWrap(true);
        label->setAlignment((control.flags & kCentered ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
        item.widget = label;
        break;
      }
      case ControlKind::kEdit: {
        auto* edit = new QLineEdit(ToQt(control.caption), window_);
        if (control.flags & kDigitsOnly) {
          edit->setValidator(
              new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        }
        edit->setReadOnly((control.flags & kReadOnly) != 0);
        if (control.max_chars > 0) edit->setMaxLength(control.max_chars);
        // What the user types; changes from code are told by SetText.
        QObject::connect(edit, &QLineEdit::textEdited, window_, [this, id] {
          if (Live()) behavior_.OnTextChanged(*this, id);
        });
        item.widget = edit;
        break;
      }
      case ControlKind::kButton: {
        auto* button = new QPushButton(window_);
        if (control.flags & kSmallButton) {
          button->setText(SmallButtonGlyph(control.caption));
          button->setToolTip(ToQt(control.caption));
        } else {
          button->setText(ToQt(control.caption));
        }
        button->setAutoDefault(false);
        button->setDefault((control.flags & kDefaultButton) != 0);
        item.widget = button;
        break;
      }
      case ControlKind::kCheckBox:
        item.widget = new QCheckBox(ToQt(control.caption), window_);
        break;
      case ControlKind::kRadio: {
        auto* radio = new QRadioButton(ToQt(control.caption), window_);
        // Groups follow the template, not the parent widget.
        radio->setAutoExclusive(false);
        item.widget = radio;
        break;
      }
      case ControlKind::kGroupBox:
        item.widget = new QGroupBox(ToQt(control.caption), window_);
        break;
      case ControlKind::kComboList: {
        auto* combo = new QComboBox(window_);
        combo->setEditable(false);
        // The template's height includes the dropped-down list.
        place.setHeight(std::min(place.height(), combo->sizeHint().height()));
        QObject::connect(combo, &QComboBox::activated, window_, [this, id] {
          if (Live()) behavior_.OnSelectionChanged(*this, id);
        });
        item.widget = combo;
        break;
      }
      case ControlKind::kReportList: {
        auto* view = new QTreeView(window_);
        item.model = new ListModel(behavior_, id, &destroyed_, view);
        view->setModel(item.model);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setItemsExpandable(false);
        view->setAllColumnsShowFocus(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->header()->setStretchLastSection(false);
        view->header()->setSectionsMovable(false);
        QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, window_,
                         [this, id] {
                           if (!Live() || quiet_ > 0) return;
                           if (Item* list = Find(id)) ReportSelection(*list);
                         });
        QObject::connect(view, &QAbstractItemView::doubleClicked, window_,
                         [this, id](const QModelIndex& index) {
                           Item* list = Find(id);
                           if (!Live() || list == nullptr || !index.isValid()) return;
                           ReportSelection(*list);
                           if (Live()) behavior_.OnDoubleClick(*this, id, index.row());
                         });
        item.widget = view;
        break;
      }
      case ControlKind::kProgress: {
        auto* bar = new QProgressBar(window_);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        item.widget = bar;
        break;
      }
      case ControlKind::kSeparator: {
        auto* line = new QFrame(window_);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        place.setHeight(std::max(place.height(), 2));
        item.widget = line;
        break;
      }
      case ControlKind::kIcon: {
        auto* icon = new QLabel(window_);
        int size = window_->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        if (LayoutIcon which = LayoutIconOf(control.caption); which != LayoutIcon::kNone) {
          icon->setPixmap(
              LayoutPixmap(which, size, window_->palette().color(QPalette::WindowText)));
        } else {
          icon->setPixmap(window_->style()->standardIcon(StockIcon(control.caption)).pixmap(size));
        }
        place.setSize(place.size().expandedTo(QSize(size, size)));
        item.widget = icon;
        break;
      }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(item.widget)) {
      QObject::connect(button, &QAbstractButton::clicked, window_, [this, id] {
        if (Item* pressed = Find(id); pressed != nullptr && Live()) Press(*pressed);
      });
    }
    item.widget->setObjectName(QString::fromLatin1(kQtControlNamePrefix) + QString::number(id));
    item.widget->setGeometry(place);
    if (control.flags & kDisabled) item.widget->setEnabled(false);
    if (control.flags & kHidden) item.widget->setVisible(false);
    if (control.kind == ControlKind::kGroupBox) item.widget->lower();
    items_[id] = item;
  }
}

// ---- Events -------------------------------------------------------------------

int QtDialog::Run() {
  behavior_.OnInit(*this);
  // Behind the clicks posted during OnInit, so the hook sees them done.
  QMetaObject::invokeMethod(
      window_.data(),
      [this] {
        if (Live()) backend_.Opened(*this, template_.name);
      },
      Qt::QueuedConnection);
  if (!ended_) window_->exec();
  Destroy();
  return result_;
}

void QtDialog::CloseRequest() {
  if (Live()) behavior_.OnCloseRequest(*this);
}

void QtDialog::Destroy() {
  {
    // From here on workers' calls find no dialog and return.
    std::lock_guard<std::mutex> lock(channel_->mutex);
    channel_->closed = true;
  }
  channel_->changed.notify_all();
  for (auto& [timer_id, timer] : timers_) delete timer;
  timers_.clear();
  while (busy_depth_ > 0) EndBusy();
  ended_ = true;
  behavior_.OnDestroy(*this);
  destroyed_ = true;
  if (window_ != nullptr) window_->hide();
}

void QtDialog::Press(Item& item) {
  const Control& control = *item.control;
  if (control.kind == ControlKind::kRadio) {
    // The group runs from the nearest group start at or before it to the next.
    const auto& all = template_.controls;
    size_t self = static_cast<size_t>(&control - all.data());
    size_t first = self;
    while (first > 0 && (all[first].flags & kGroupStart) == 0) --first;
    for (size_t i = first; i < all.size(); ++i) {
      if (i > first && (all[i].flags & kGroupStart)) break;
      if (all[i].kind != ControlKind::kRadio) continue;
      if (Item* radio = Find(all[i].id)) {
        static_cast<QRadioButton*>(radio->widget)->setChecked(i == self);
      }
    }
  }
  behavior_.OnCommand(*this, control.id);
}

int QtDialog::SelectedRow(const Item& item) const {
  auto* view = static_cast<QTreeView*>(item.widget);
  QModelIndexList rows = view->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void QtDialog::ReportSelection(Item& item) {
  int row = SelectedRow(item);
  if (row == item.told_selection) return;
  item.told_selection = row;
  behavior_.OnSelectionChanged(*this, item.control->id);
}

QtDialog::Item* QtDialog::Find(int id) {
  auto found = items_.find(id);
  return found != items_.end() ? &found->second : nullptr;
}

QtDialog::Item* QtDialog::Find(int id, ControlKind kind) {
  Item* item = Find(id);
  return item != nullptr && item->control->kind == kind ? item : nullptr;
}

// ---- Texts, checks, state ------------------------------------------------------

HWND QtDialog::Window() { return static_cast<HWND>(static_cast<QWidget*>(window_.data())); }

std::string QtDialog::GetText(int id) {
  Item* item = Find(id);
  if (item == nullptr) return std::string();
  QWidget* widget = item->widget;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return FromQt(edit->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return FromQt(label->text());
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    return combo->currentIndex() >= 0 ? FromQt(combo->currentText()) : std::string();
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    return item->control->flags & kSmallButton ? item->control->caption : FromQt(button->text());
  }
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return FromQt(group->title());
  return std::string();
}

void QtDialog::SetText(int id, std::string_view text) {
  Item* item = Find(id);
  if (item == nullptr) return;
  QWidget* widget = item->widget;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(ToQt(text));
    // An edit control tells its dialog about every change, from code too.
    if (Live()) behavior_.OnTextChanged(*this, id);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToQt(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToQt(text));
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(ToQt(text));
  }
}

bool QtDialog::IsChecked(int id) {
  Item* item = Find(id);
  if (item == nullptr) return false;
  auto* button = qobject_cast<QAbstractButton*>(item->widget);
  return button != nullptr && button->isCheckable() && button->isChecked();
}

void QtDialog::SetCheck(int id, bool checked) {
  Item* item = Find(id);
  if (item == nullptr) return;
  auto* button = qobject_cast<QAbstractButton*>(item->widget);
  if (button != nullptr && button->isCheckable()) button->setChecked(checked);
}

void QtDialog::Enable(int id, bool enabled) {
  if (Item* item = Find(id)) item->widget->setEnabled(enabled);
}

bool QtDialog::IsEnabled(int id) {
  Item* item = Find(id);
  return item != nullptr && item->widget->isEnabled();
}

void QtDialog::Show(int id, bool visible) {
  if (Item* item = Find(id)) item->widget->setVisible(visible);
}

void QtDialog::Focus(int id, bool select_all) {
  Item* item = Find(id);
  if (item == nullptr) return;
  item->widget->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(item->widget); edit != nullptr && select_all) {
    edit->selectAll();
  }
}

void QtDialog::SetCaption(std::string_view caption) { window_->setWindowTitle(ToQt(caption)); }

std::string QtDialog::Caption() { return FromQt(window_->windowTitle()); }

// ---- Drop-down lists ----------------------------------------------------------

void QtDialog::ComboClear(int id) {
  if (Item* item = Find(id, ControlKind::kComboList)) {
    static_cast<QComboBox*>(item->widget)->clear();
  }
}

void QtDialog::ComboAdd(int id, std::string_view text) {
  if (Item* item = Find(id, ControlKind::kComboList)) {
    static_cast<QComboBox*>(item->widget)->addItem(ToQt(text));
  }
}

void QtDialog::ComboSelect(int id, int index) {
  Item* item = Find(id, ControlKind::kComboList);
  if (item == nullptr) return;
  auto* combo = static_cast<QComboBox*>(item->widget);
  // An index out of range leaves no selection.
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

int QtDialog::ComboSelection(int id) {
  Item* item = Find(id, ControlKind::kComboList);
  return item != nullptr ? static_cast<QComboBox*>(item->widget)->currentIndex() : -1;
}

int QtDialog::ComboCount(int id) {
  Item* item = Find(id, ControlKind::kComboList);
  return item != nullptr ? static_cast<QComboBox*>(item->widget)->count() : 0;
}

// ---- Report lists --------------------------------------------------------------

void QtDialog::ListSetColumns(int id, const std::vector<ListColumn>& columns) {
  Item* item = Find(id, ControlKind::kReportList);
  if (item == nullptr) return;
  int row = SelectedRow(*item);
  ++quiet_;
  item->model->SetColumns(columns);
  auto* view = static_cast<QTreeView*>(item->widget);
  for (size_t i = 0; i < columns.size(); ++i) {
    view->header()->resizeSection(static_cast<int>(i), columns[i].width);
  }
  if (row >= 0 && !columns.empty()) {
    view->selectionModel()->select(item->model->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  --quiet_;
}

void QtDialog::ListClear(int id) {
  Item* item = Find(id, ControlKind::kReportList);
  if (item == nullptr) return;
  ++quiet_;
  item->model->Clear();
  --quiet_;
  item->told_selection = -1;
}

void QtDialog::ListAddRows(int id, int count) {
  if (Item* item = Find(id, ControlKind::kReportList)) item->model->AddRows(count);
}

void QtDialog::ListDeleteRow(int id, int row) {
  Item* item = Find(id, ControlKind::kReportList);
  if (item == nullptr || !InRange(row, item->model->Rows())) return;
  ++quiet_;
  item->model->DeleteRow(row);
  --quiet_;
  // The selection stays on its row, which may have moved up, or is gone.
  item->told_selection = SelectedRow(*item);
}

int QtDialog::ListRowCount(int id) {
  Item* item = Find(id, ControlKind::kReportList);
  return item != nullptr ? item->model->Rows() : 0;
}

void QtDialog::ListSelect(int id, int row) {
  Item* item = Find(id, ControlKind::kReportList);
  if (item == nullptr || row < -1 || row >= item->model->Rows()) return;
  auto* view = static_cast<QTreeView*>(item->widget);
  if (row < 0) {
    view->selectionModel()->clearSelection();
  } else {
    view->selectionModel()->setCurrentIndex(
        item->model->index(row, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Told once, whether or not the signal came.
  if (Live()) ReportSelection(*item);
}

int QtDialog::ListSelection(int id) {
  Item* item = Find(id, ControlKind::kReportList);
  return item != nullptr ? SelectedRow(*item) : -1;
}

void QtDialog::ListSetHighlight(int id, int row, bool on) {
  Item* item = Find(id, ControlKind::kReportList);
  if (item != nullptr && InRange(row, item->model->Rows())) item->model->SetHighlight(row, on);
}

bool QtDialog::ListIsHighlighted(int id, int row) {
  Item* item = Find(id, ControlKind::kReportList);
  return item != nullptr && InRange(row, item->model->Rows()) && item->model->IsHighlighted(row);
}

void QtDialog::ListEnsureVisible(int id, int row) {
  Item* item = Find(id, ControlKind::kReportList);
  if (item == nullptr || !InRange(row, item->model->Rows())) return;
  static_cast<QTreeView*>(item->widget)->scrollTo(item->model->index(row, 0));
}

void QtDialog::ListRedrawRow(int id, int row) {
  Item* item = Find(id, ControlKind::kReportList);
  if (item != nullptr && InRange(row, item->model->Rows())) item->model->Redraw(row);
}

// ---- Progress, timers, boxes ----------------------------------------------------

void QtDialog::ProgressSetRange(int id, int low, int high) {
  Item* item = Find(id, ControlKind::kProgress);
  if (item == nullptr) return;
  auto* bar = static_cast<QProgressBar*>(item->widget);
  int pos = bar->value();
  bar->setRange(std::min(low, high), std::max(low, high));
  bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}

void QtDialog::ProgressSetPos(int id, int pos) {
  // The bar clamps its position into its range, as the platform's does.
  Item* item = Find(id, ControlKind::kProgress);
  if (item == nullptr) return;
  auto* bar = static_cast<QProgressBar*>(item->widget);
  bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}

void QtDialog::StartTimer(int timer_id, unsigned milliseconds) {
  QTimer*& timer = timers_[timer_id];
  if (timer == nullptr) {
    timer = new QTimer(window_);
    QObject::connect(timer, &QTimer::timeout, window_, [this, timer_id] {
      if (Live() && timers_.count(timer_id)) behavior_.OnTimer(*this, timer_id);
    });
  }
  // Starting a running timer again restarts it with the new interval.
  timer->start(static_cast<int>(std::min(milliseconds, 0x7FFFFFFFu)));
}

void QtDialog::StopTimer(int timer_id) {
  auto found = timers_.find(timer_id);
  if (found == timers_.end()) return;
  found->second->stop();
  found->second->deleteLater();
  timers_.erase(found);
}

Answer QtDialog::MessageBox(std::string_view text, std::string_view caption, Icon icon,
                            Buttons buttons, int default_button) {
  return ShowMessageBox(window_, text, caption, icon, buttons, default_button);
}

void QtDialog::Beep() { QApplication::beep(); }

bool QtDialog::IsCtrlDown() {
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void QtDialog::BeginBusy() {
  ++busy_depth_;
  backend_.BeginBusy(Window());
}

void QtDialog::EndBusy() {
  if (busy_depth_ == 0) return;
  --busy_depth_;
  backend_.EndBusy(Window());
}

// ---- Layout and the event loop ---------------------------------------------------

void QtDialog::ShrinkToBottomOf(int id) {
  Item* item = Find(id);
  if (item == nullptr) return;
  int bottom = PixelsY(item->control->y + item->control->height);
  window_->setFixedSize(window_->width(), bottom);
}

void QtDialog::PostClick(int id) {
  if (Find(id) == nullptr) return;
  QMetaObject::invokeMethod(
      window_.data(),
      [this, id] {
        // Like a message posted to a dialog that is closing, or a click on a
        // disabled control: nothing happens.
        Item* item = Find(id);
        if (Live() && item != nullptr && item->widget->isEnabled()) {
          if (item->control->kind == ControlKind::kCheckBox) {
            auto* box = static_cast<QCheckBox*>(item->widget);
            box->setChecked(!box->isChecked());
          }
          Press(*item);
        }
      },
      Qt::QueuedConnection);
}

void QtDialog::DrainCalls() {
  std::unique_lock<std::mutex> lock(channel_->mutex);
  while (!channel_->calls.empty()) {
    Channel::Call* call = channel_->calls.front();
    channel_->calls.pop_front();
    call->running = true;
    lock.unlock();
    (*call->fn)();
    lock.lock();
    call->done = true;
    channel_->changed.notify_all();
  }
}

void QtDialog::RunOnDialogThread(const std::function<void()>& fn) {
  if (std::this_thread::get_id() == thread_) {
    fn();
    return;
  }
  std::shared_ptr<Channel> channel = channel_;
  Channel::Call call{&fn};
  std::unique_lock<std::mutex> lock(channel->mutex);
  // Like a message sent to a window that is gone: nothing runs.
  if (channel->closed) return;
  channel->calls.push_back(&call);
  // The window lives while the channel is open, and closing takes this lock.
  QMetaObject::invokeMethod(
      window_.data(), [this] { DrainCalls(); }, Qt::QueuedConnection);
  channel->changed.wait(lock, [&] { return call.done || (channel->closed && !call.running); });
  if (!call.done) {
    auto& calls = channel->calls;
    calls.erase(std::remove(calls.begin(), calls.end(), &call), calls.end());
  }
}

void QtDialog::PumpEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  DrainCalls();
}

void QtDialog::EndDialog(int result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (window_ != nullptr && window_->isVisible()) window_->done(result);
}

void QtDialog::CloseFromWorker(int result) {
  std::lock_guard<std::mutex> lock(channel_->mutex);
  if (channel_->closed) return;
  QMetaObject::invokeMethod(
      window_.data(), [this, result] { EndDialog(result); }, Qt::QueuedConnection);
}

bool QtDialog::PickFolder(std::string_view title, std::string* folder) {
  return ChooseFolder(window_, title, folder);
}

}  // namespace zv::ui::qt
