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
#include <QIcon>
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

#include "ui/accessibility.h"
#include "ui/button_glyph.h"
#include "ui/layout_icon.h"
#include "ui/list_columns.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_entry.h"

namespace zv::ui::qt {

// Builds a dialog out of Qt widgets from a template and carries events and state between those
// widgets and the shared dialog core. The constructor creates the window and fills items_, the map
// from control id to widget that the later accessors look things up in. Run() then initialises the
// behaviour, enters the modal loop, tears down and returns the core's result. Widget signals go
// inward through the Handle... calls, while the core's requests come back through the small
// methods that read or set one widget. List rows are not copied into Qt: a table model asks the
// behaviour for each cell's text, until the dialog's destroyed flag tells it to stop.
QString ToQt(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Each Latin-1 character becomes one byte, so lengths agree on both sides. Characters outside
// Latin-1 do not survive this direction.
std::string FromQt(const QString& text) {
  QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// ---- Report list rows -----------------------------------------------------------

namespace {

Qt::Alignment AlignmentOf(Align align) {
  Qt::Alignment horizontal = align == Align::kRight    ? Qt::AlignRight
                             : align == Align::kCenter ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
  return horizontal | Qt::AlignVCenter;
}

}  // namespace

// The flag is kept as a pointer, not a value, because the dialog flips it long after the model is
// built. It must outlive the model.
ListModel::ListModel(DialogBehavior& behavior, int id, const bool* destroyed, QObject* parent)
    : QAbstractTableModel(parent), behavior_(behavior), id_(id), destroyed_(destroyed) {}

// Only the invisible root has rows. A valid parent is a cell, and answering 0 for it keeps the
// tree view flat.
int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows(); }

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Nothing is cached: painting row 2, column 1 asks the behaviour for RowText(id_, 2, 1) at that
// moment. A changed text therefore needs only a Redraw of its row to appear.
QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Rows() || index.column() >= columnCount({})) return {};
  switch (role) {
    case Qt::DisplayRole:
      // The behaviour's data may be gone once it has heard of the destroy.
      if (*destroyed_) return QString();
      return ToQt(behavior_.RowText(id_, index.row(), index.column()));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(AlignmentOf(columns_[static_cast<size_t>(index.column())].align));
    case Qt::BackgroundRole:
      // The mark is the model's own flag, separate from the view's selection, but it borrows the
      // selection's palette colours. The foreground case below must follow the same test, or
      // marked text could be unreadable on its background.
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
  // A header stands over its cells, aligned as they are.
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(AlignmentOf(columns_[static_cast<size_t>(section)].align));
  }
  return {};
}

// The marks in highlighted_ are left alone, so rows and their marks outlast a change of columns.
// The reset does make views drop their selection, which ListSetHeader puts back.
void ListModel::SetColumns(const std::vector<ListColumn>& columns) {
  beginResetModel();
  columns_ = columns;
  endResetModel();
}

// highlighted_ holds one flag per row, so emptying it removes the rows along with their marks. The
// columns stay.
void ListModel::Clear() {
  beginResetModel();
  highlighted_.clear();
  endResetModel();
}

// With 3 rows present, AddRows(2) announces rows 3 to 4 and appends two unmarked flags. A count of
// zero or less must leave early, since the announced range would end before it starts.
void ListModel::AddRows(int count) {
  if (count <= 0) return;
  beginInsertRows({}, Rows(), Rows() + count - 1);
  highlighted_.resize(highlighted_.size() + static_cast<size_t>(count), false);
  endInsertRows();
}

// The row must exist, as nothing here checks it. The flags of later rows move up by one together
// with their rows.
void ListModel::DeleteRow(int row) {
  beginRemoveRows({}, row, row);
  highlighted_.erase(highlighted_.begin() + row);
  endRemoveRows();
}

// Needs an existing row, as DeleteRow does. The flag is set before the redraw so that views read
// the new colours.
void ListModel::SetHighlight(int row, bool on) {
  highlighted_[static_cast<size_t>(row)] = on;
  Redraw(row);
}

// Without columns there is no valid index to report. With 3 columns the signal spans (row, 0) to
// (row, 2).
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
  void reject() override { owner_.HandleCloseRequest(); }
  // The arrow keys on the radios of a group.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1
                       : key == Qt::Key_Up || key == Qt::Key_Left  ? -1
                                                                   : 0;
      if (step != 0 && owner_.MoveInRadioGroup(watched, step)) return true;
    }
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
      if (auto* view = qobject_cast<QTreeView*>(watched)) KeepCurrentRow(view, event->type());
    }
    return QDialog::eventFilter(watched, event);
  }

 private:
  // Qt reads the current cell of a list as focused whether or not the list
  // has the focus: it is the current one only while the list is focused,
  // and the selected row is current again when the focus comes back, so
  // the arrow keys go on from it. The selection stays as it was.
  static void KeepCurrentRow(QTreeView* view, QEvent::Type type) {
    QItemSelectionModel* model = view->selectionModel();
    if (model == nullptr) return;
    if (type == QEvent::FocusOut) {
      model->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
      return;
    }
    const QModelIndexList rows = model->selectedRows();
    if (!rows.isEmpty()) model->setCurrentIndex(rows.front(), QItemSelectionModel::NoUpdate);
  }

  // The dialog deletes the frame in its destructor, so this reference holds for as long as the
  // frame exists.
  QtDialog& owner_;
};

namespace {

QRectF ToRectF(const IconBox& b) {
  return QRectF(b.left, b.top, b.right - b.left, b.bottom - b.top);
}

// The small buttons' glyphs in the Win32 backend's colour, drawn on their
// grid and scaled to size.
QPixmap GlyphPixmap(const std::string& caption, int size, const QColor& colour) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Everything painted after this is in glyph grid units, including the pen width of 2 and the
  // letter's font size, so they all grow with the button.
  const double scale = static_cast<double>(size) / kButtonGlyphSize;
  painter.scale(scale, scale);
  painter.setPen(QPen(colour, 2));
  auto lines = [&](const auto& list) {
    for (const IconLine& l : list) painter.drawLine(l.x1, l.y1, l.x2, l.y2);
  };
  switch (ButtonGlyphOf(caption)) {
    case ButtonGlyph::kAdd:
      lines(kAddLines);
      break;
    case ButtonGlyph::kDelete:
      lines(kDeleteLines);
      break;
    case ButtonGlyph::kDish:
      // Qt measures arcs in sixteenths of a degree, hence the factor 16.
      painter.drawArc(ToRectF(kGlyphDishBowl), kGlyphDishFromDegrees * 16,
                      kGlyphDishSpanDegrees * 16);
      lines(kGlyphDishLines);
      break;
    case ButtonGlyph::kLetter: {
      QFont font = painter.font();
      font.setPixelSize(12);
      font.setBold(true);
      painter.setFont(font);
      // An empty caption still gets a visible mark, the question mark; otherwise the caption's
      // first letter is drawn as a capital.
      painter.drawText(
          QRectF(0, 0, kButtonGlyphSize, kButtonGlyphSize), Qt::AlignCenter,
          caption.empty() ? QStringLiteral("?") : ToQt(caption.substr(0, 1)).toUpper());
      break;
    }
  }
  // Painting has to be finished before the pixmap is handed out.
  painter.end();
  return pixmap;
}

// QRect's two corners are both inside the rectangle, while the box's right and bottom lie just
// outside. A box from 2 to 10 becomes points 2 and 9, which is 8 wide, as in ToRectF.
QRect ToRect(const IconBox& b) {
  return QRect(QPoint(b.left, b.top), QPoint(b.right - 1, b.bottom - 1));
}

// Drawn on its grid and scaled to the size asked for.
QPixmap LayoutPixmap(LayoutIcon which, int size, const QColor& colour) {
  QPixmap pixmap(kLayoutIconSize, kLayoutIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The letters go first, before the DSS case moves and scales the painter, because their strip is
  // given in unscaled grid units.
  if (const char* letters = LayoutIconLetters(which)) {
    QFont font = painter.font();
    font.setBold(true);
    // The letters' own height, not the font's size, must leave the strip's
    // top three units clear: the drawing's foot reaches into it, and fonts
    // differ from the Win32 backend's Tahoma. They must fit its width too.
    int pixels = kDssLetterPixels;
    font.setPixelSize(pixels);
    const int room = kDssLetterStrip.bottom - kDssLetterStrip.top - 3;
    const int across = kDssLetterStrip.right - kDssLetterStrip.left;
    // Shrinks one pixel at a time until height and width both fit. It gives up at 6 pixels even if
    // they still do not, so the loop always ends.
    while (pixels > 6 && (QFontMetricsF(font).capHeight() > room ||
                          QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(letters)) >
                              across)) {
      font.setPixelSize(--pixels);
    }
    painter.setFont(font);
    painter.setPen(colour);
    // On the strip's bottom edge as a baseline: the letters have no
    // descenders, and a line box's bottom would lift them into the drawing.
    painter.drawText(QPointF(kDssLetterStrip.left, kDssLetterStrip.bottom),
                     QString::fromLatin1(letters));
  }
  auto lines = [&](const auto& list) {
    for (const IconLine& l : list) painter.drawLine(l.x1, l.y1, l.x2, l.y2);
  };
  switch (which) {
    case LayoutIcon::kCable:
      painter.setPen(QPen(colour, 2));
      for (const IconBox& b : kCableBoxes) painter.drawRect(ToRectF(b));
      lines(kCableLines);
      break;
    case LayoutIcon::kAtsc:
      painter.setPen(QPen(colour, 2));
      lines(kAerialLines);
      break;
    // Both the plain dish and the DSS one are drawn here from the same shapes; only the DSS one is
    // shifted and scaled to leave space for its letters.
    default: {
      const bool dss = which == LayoutIcon::kDss;
      const double scale = dss ? kDssDishTenths / 10.0 : 1.0;
      if (dss) {
        // The shift comes before the scaling, so it counts in whole grid units and is not itself
        // scaled.
        painter.translate(kDssDishLeft, 0);
        painter.scale(scale, scale);
      }
      // The pen keeps its width on the page when the drawing is scaled.
      painter.setPen(QPen(colour, 2 / scale));
      // Starts at 135 degrees, the upper left, and runs counter-clockwise for half a turn, by the
      // left and bottom to the lower right.
      painter.drawArc(ToRect(kDishBowl), 135 * 16, 180 * 16);
      painter.drawEllipse(ToRect(kDishFeed));
      lines(kDishLines);
      break;
    }
  }
  painter.end();
  return size == kLayoutIconSize
             ? pixmap
             : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Any name not listed here falls back to the information icon.
QStyle::StandardPixmap StockIcon(const std::string& name) {
  if (name == "warning") return QStyle::SP_MessageBoxWarning;
  if (name == "error") return QStyle::SP_MessageBoxCritical;
  if (name == "question") return QStyle::SP_MessageBoxQuestion;
  return QStyle::SP_MessageBoxInformation;
}

}  // namespace

// The template's name becomes the window's object name. Build() comes last because it parents all
// the widgets to window_ and needs its font and style.
QtDialog::QtDialog(QtBackend& backend, const DialogTemplate& dialog, DialogBehavior& behavior,
                   QWidget* parent)
    : DialogCore(dialog, behavior), backend_(backend) {
  window_ = new Frame(*this, parent);
  window_->setObjectName(ToQt(dialog.name));
  window_->setModal(true);
  Build();
}

// Destroy() must run here and not be left to the base class: once this destructor has finished,
// calls from the core no longer reach the overrides. Deleting the window then takes its child
// widgets and the list models with it.
QtDialog::~QtDialog() {
  Destroy();
  delete window_.data();
}

QDialog* QtDialog::Widget() const { return window_.data(); }

// A quarter of the font's average character, unrounded, as the list
// columns are measured: Windows rounds the average to whole pixels, which
// can lose half a pixel a character (7 for Qt's 7.4), so that a list would
// be narrower than the columns it was laid out for.
int QtDialog::PixelsX(int units) const {
  // Adding half the divisor rounds to the nearest pixel. If the alphabet had 52 letters and
  // measured 385 pixels, 100 units would give (38500 + 104) / 208 = 185, against 175 at a rounded
  // 7 pixels a character.
  constexpr int kQuarters = kColumnFontAlphabetLetters * 4;
  return (units * alphabet_width_ + kQuarters / 2) / kQuarters;
}

// A vertical unit is an eighth of the line height, and the result is cut down to whole pixels:
// with a 15-pixel line, 9 units give 135 / 8 = 16.
int QtDialog::PixelsY(int units) const { return units * base_y_ / 8; }

void QtDialog::Build() {
  InstallAccessibleFactories();
  QFontMetrics metrics(window_->font());
  base_y_ = std::max(1, metrics.height());
  alphabet_width_ = std::max(1, metrics.horizontalAdvance(QLatin1String(kColumnFontAlphabet)));
  window_->setWindowTitle(ToQt(Template().caption));
  window_->setFixedSize(PixelsX(Template().width), PixelsY(Template().height));

  // The group boxes first: the controls inside their frames are their
  // children, so assistive technology reads each group with what it holds.
  for (const Control& control : Template().controls) {
    if (control.kind == ControlKind::kGroupBox) Place(control, MakeGroupBox(control));
  }
  for (const Control& control : Template().controls) {
    if (control.kind != ControlKind::kGroupBox) Place(control, MakeWidget(control));
  }
  SetUpRadioGroups();
  Describe();
}

QWidget* QtDialog::ParentOf(const Control& control) {
  const Control* box = GroupBoxOf(Template(), control);
  return box != nullptr ? Of(*box).widget : window_.data();
}

QRect QtDialog::PlaceOf(const Control& control) {
  QRect place(PixelsX(control.x), PixelsY(control.y), PixelsX(control.width),
              PixelsY(control.height));
  if (const Control* box = GroupBoxOf(Template(), control)) {
    place.translate(-PixelsX(box->x), -PixelsY(box->y));
  }
  return place;
}

QtDialog::Item QtDialog::MakeWidget(const Control& control) {
  switch (control.kind) {
    case ControlKind::kLabel:
      return MakeLabel(control);
    case ControlKind::kEdit:
      return MakeEdit(control);
    case ControlKind::kButton:
      return MakeButton(control);
    case ControlKind::kCheckBox:
    case ControlKind::kRadio:
      return MakeChoice(control);
    case ControlKind::kGroupBox:
      return MakeGroupBox(control);
    case ControlKind::kComboList:
      return MakeCombo(control);
    case ControlKind::kReportList:
      return MakeReportList(control);
    case ControlKind::kProgress:
      return MakeProgress(control);
    case ControlKind::kSeparator:
      return MakeSeparator(control);
    case ControlKind::kIcon:
      return MakeIcon(control);
  }
  return MakeLabel(control);
}

// What every kind shares: its name for tests, its place, its first state.
void QtDialog::Place(const Control& control, Item item) {
  item.control = &control;
  if (item.place.isNull()) item.place = PlaceOf(control);
  item.widget->setObjectName(QString::fromLatin1(kQtControlNamePrefix) +
                             QString::number(control.id));
  item.widget->setGeometry(item.place);
  if (control.flags & kDisabled) item.widget->setEnabled(false);
  if (control.flags & kHidden) item.widget->setVisible(false);
  items_[control.id] = item;
}

QtDialog::Item QtDialog::MakeLabel(const Control& control) {
  auto* label = new QLabel(ToQt(control.caption), ParentOf(control));
  label->setWordWrap(true);
  label->setAlignment((control.flags & kCentered ? Qt::AlignHCenter : Qt::AlignLeft) |
                      Qt::AlignTop);
  return Holding(label);
}

QtDialog::Item QtDialog::MakeEdit(const Control& control) {
  const int id = control.id;
  auto* edit = new QLineEdit(ParentOf(control));
  if (control.flags & kReadOnly) MarkReadOnly(edit);
  edit->setText(ToQt(control.caption));
  if (control.flags & kDigitsOnly) {
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  }
  edit->setReadOnly((control.flags & kReadOnly) != 0);
  if (control.max_chars > 0) edit->setMaxLength(control.max_chars);
  // What the user types or assistive technology sets; the core drops what
  // its own SetText causes, and tells that itself.
  QObject::connect(edit, &QLineEdit::textChanged, window_, [this, id] { HandleTextEdited(id); });
  return Holding(edit);
}

QtDialog::Item QtDialog::MakeButton(const Control& control) {
  const int id = control.id;
  auto* button = new QPushButton(ParentOf(control));
  if (control.flags & kSmallButton) {
    // 16 pixels for the 13-pixel line of the Windows dialog font.
    const int size = std::max(12, kButtonGlyphSize * base_y_ / 13);
    // Qt's own greying of the navy glyph stays nearly black, so a disabled
    // button would look usable: draw it in the disabled text's colour, as
    // Win32 greys an icon button's image.
    QIcon icon(GlyphPixmap(control.caption, size, QColor(0, 0, 128)));
    icon.addPixmap(GlyphPixmap(control.caption, size,
                               button->palette().color(QPalette::Disabled, QPalette::ButtonText)),
                   QIcon::Disabled);
    button->setIcon(icon);
    button->setIconSize(QSize(size, size));
    button->setToolTip(ToQt(control.caption));
  } else {
    button->setText(ToQt(control.caption));
  }
  button->setAutoDefault(false);
  button->setDefault((control.flags & kDefaultButton) != 0);
  QObject::connect(button, &QAbstractButton::clicked, window_, [this, id] { HandleClick(id); });
  return Holding(button);
}

QtDialog::Item QtDialog::MakeChoice(const Control& control) {
  const int id = control.id;
  QAbstractButton* choice = nullptr;
  if (control.kind == ControlKind::kRadio) {
    auto* radio = new QRadioButton(ToQt(control.caption), ParentOf(control));
    // Groups follow the template, not the parent widget.
    radio->setAutoExclusive(false);
    choice = radio;
  } else {
    choice = new QCheckBox(ToQt(control.caption), ParentOf(control));
  }
  // A click, the keyboard and assistive technology's "Toggle" (which does
  // not click) all change the check; the core's own changes are quiet.
  QObject::connect(choice, &QAbstractButton::toggled, window_, [this, id] {
    if (!Quiet()) HandleClick(id);
  });
  return Holding(choice);
}

QtDialog::Item QtDialog::MakeGroupBox(const Control& control) {
  // Made before the other controls, so it lies beneath those beside it.
  return Holding(new QGroupBox(ToQt(control.caption), ParentOf(control)));
}

QtDialog::Item QtDialog::MakeCombo(const Control& control) {
  const int id = control.id;
  auto* combo = new QComboBox(ParentOf(control));
  combo->setEditable(false);
  QObject::connect(combo, &QComboBox::activated, window_, [this, id] { HandleComboChosen(id); });
  Item item = Holding(combo);
  // The template's height includes the dropped-down list.
  item.place = PlaceOf(control);
  item.place.setHeight(std::min(item.place.height(), combo->sizeHint().height()));
  return item;
}

QtDialog::Item QtDialog::MakeReportList(const Control& control) {
  const int id = control.id;
  auto* view = new QTreeView(ParentOf(control));
  auto* model = new ListModel(Behavior(), id, &rows_gone_, view);
  view->setModel(model);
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
                   [this, id] { HandleListSelection(id); });
  view->installEventFilter(window_);
  QObject::connect(view, &QAbstractItemView::doubleClicked, window_,
                   [this, id](const QModelIndex& index) {
                     if (index.isValid()) HandleDoubleClick(id, index.row());
                   });
  Item item = Holding(view);
  item.model = model;
  return item;
}

QtDialog::Item QtDialog::MakeProgress(const Control& control) {
  auto* bar = new QProgressBar(ParentOf(control));
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return Holding(bar);
}

QtDialog::Item QtDialog::MakeSeparator(const Control& control) {
  auto* line = new QFrame(ParentOf(control));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  Item item = Holding(line);
  item.place = PlaceOf(control);
  item.place.setHeight(std::max(item.place.height(), 2));
  return item;
}

QtDialog::Item QtDialog::MakeIcon(const Control& control) {
  auto* icon = new QLabel(ParentOf(control));
  icon->setAlignment(Qt::AlignCenter);
  int size = window_->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
  if (LayoutIcon which = LayoutIconOf(control.caption); which != LayoutIcon::kNone) {
    // Like the small buttons' glyphs: 32 pixels for the 13-pixel line of
    // the Windows dialog font, so it grows with the font as the dialog does.
    size = std::max(size, kLayoutIconSize * base_y_ / 13);
    icon->setPixmap(LayoutPixmap(which, size, window_->palette().color(QPalette::WindowText)));
  } else {
    icon->setPixmap(window_->style()->standardIcon(StockIcon(control.caption)).pixmap(size));
  }
  Item item = Holding(icon);
  item.place = PlaceOf(control);
  item.place.setSize(item.place.size().expandedTo(QSize(size, size)));
  return item;
}

// Like a Win32 group: one Tab stop, the checked radio (or the first), and
// the arrow keys moving the check within the group.
void QtDialog::SetUpRadioGroups() {
  // Points into radio_groups_, which may move its elements when it grows. That is harmless because
  // the pointer is replaced at each growth and not used after this loop.
  std::vector<int>* group = nullptr;
  for (const Control& control : Template().controls) {
    // Any control with the flag ends the running group, not only a radio. Radios 1 and 2 followed
    // by a flagged radio 3 give the groups {1, 2} and {3}.
    if (control.flags & kGroupStart) group = nullptr;
    if (control.kind != ControlKind::kRadio) continue;
    if (group == nullptr) group = &radio_groups_.emplace_back();
    group->push_back(control.id);
  }
  for (size_t g = 0; g < radio_groups_.size(); ++g) {
    for (int id : radio_groups_[g]) {
      auto* radio = static_cast<QRadioButton*>(items_[id].widget);
      radio->installEventFilter(window_);
      // Holds the group's index rather than a pointer. Quiet() is not asked here, so the Tab stop
      // also follows checks the core sets.
      QObject::connect(radio, &QAbstractButton::toggled, window_, [this, g] { KeepTabStop(g); });
    }
    KeepTabStop(g);
  }
}

void QtDialog::KeepTabStop(size_t group) {
  const std::vector<int>& ids = radio_groups_[group];
  // Groups are created only to receive a radio, so there is a first one. It serves as the stop
  // while none is checked.
  int stop = ids.front();
  for (int id : ids) {
    if (static_cast<QRadioButton*>(items_[id].widget)->isChecked()) {
      stop = id;
      break;
    }
  }
  for (int id : ids) {
    // With ids 10, 11 and 12 and 11 checked, Tab reaches only 11, while the other two still take
    // the focus on a mouse click.
    items_[id].widget->setFocusPolicy(id == stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

bool QtDialog::MoveInRadioGroup(QObject* radio, int step) {
  for (const std::vector<int>& ids : radio_groups_) {
    const int n = static_cast<int>(ids.size());
    for (int k = 0; k < n; ++k) {
      if (items_[ids[static_cast<size_t>(k)]].widget != radio) continue;
      // The next radio that can take the check, around the group.
      for (int i = 1; i < n; ++i) {
        // The double remainder keeps the index in range when stepping backwards. From the first of
        // three radios, k = 0 and step = -1 give (-1 % 3 + 3) % 3 = 2, the last one.
        QWidget* next = items_[ids[static_cast<size_t>(((k + step * i) % n + n) % n)]].widget;
        if (next->isEnabled() && !next->isHidden()) {
          next->setFocus(Qt::TabFocusReason);
          // click() takes the same route as a mouse click, so the behaviour hears of the move; the
          // focus is already on the new radio by then.
          static_cast<QRadioButton*>(next)->click();
          return true;
        }
      }
      // The radio belongs to a group but no other can take the check. The key still counts as
      // handled, so the focus does not leave the group.
      return true;
    }
  }
  return false;
}

// ---- Events -------------------------------------------------------------------

int QtDialog::Run() {
  HandleInit();
  // Behind the clicks posted during OnInit, so the hook sees them done.
  QMetaObject::invokeMethod(
      window_.data(),
      [this] {
        // The call is queued and may run when the dialog is already over, so it looks again before
        // telling the backend.
        if (Live()) backend_.Opened(*this, Template().name);
      },
      Qt::QueuedConnection);
  // The behaviour may end the dialog during HandleInit. No window is visible then for CloseWindow
  // to close, so entering the loop would leave it open with nobody to end it.
  if (!Ended()) window_->exec();
  // The behaviour hears of the destroy before the caller gets the result. What exec() returns is
  // ignored; the core's Result() counts.
  Destroy();
  return Result();
}

void QtDialog::Destroy() {
  // Both Run and the destructor call this, so the second call must do nothing.
  if (Destroyed()) return;
  HandleDestroy();
  // Set after the behaviour has been told: from here on the list models show empty cells instead
  // of asking for data that may be gone.
  rows_gone_ = true;
  for (auto& [timer_id, timer] : timers_) delete timer;
  timers_.clear();
  if (window_ != nullptr) window_->hide();
}

// For the template's own controls only: an unknown id would add an empty item with no widget. Find
// is the lookup for ids that may not exist.
QtDialog::Item& QtDialog::Of(const Control& control) { return items_[control.id]; }

QtDialog::Item* QtDialog::Find(int id) {
  auto found = items_.find(id);
  return found != items_.end() ? &found->second : nullptr;
}

namespace {

// Returns -1 when nothing is selected. It reads the selection, not the view's current index, which
// can be on a row that is not selected.
int SelectedRow(QWidget* widget) {
  auto* view = static_cast<QTreeView*>(widget);
  QModelIndexList rows = view->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

}  // namespace

// ---- Texts, checks, state ------------------------------------------------------

HWND QtDialog::Window() { return static_cast<HWND>(static_cast<QWidget*>(window_.data())); }

// Kinds without text, such as lists and progress bars, give an empty string, and so does a
// drop-down with nothing chosen.
std::string QtDialog::WidgetText(const Control& control) {
  QWidget* widget = Of(control).widget;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return FromQt(edit->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return FromQt(label->text());
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    return combo->currentIndex() >= 0 ? FromQt(combo->currentText()) : std::string();
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    return control.flags & kSmallButton ? control.caption : FromQt(button->text());
  }
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return FromQt(group->title());
  return std::string();
}

// Drop-downs, lists and the other kinds without a branch here ignore the call.
void QtDialog::SetWidgetText(const Control& control, std::string_view text) {
  QWidget* widget = Of(control).widget;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(ToQt(text));
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(ToQt(text));
    Rename(control);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(ToQt(text));
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(ToQt(text));
  }
}

// A push button is a QAbstractButton too, hence the isCheckable test; it and all non-buttons count
// as unchecked.
bool QtDialog::WidgetChecked(const Control& control) {
  auto* button = qobject_cast<QAbstractButton*>(Of(control).widget);
  return button != nullptr && button->isCheckable() && button->isChecked();
}

void QtDialog::SetWidgetChecked(const Control& control, bool checked) {
  auto* button = qobject_cast<QAbstractButton*>(Of(control).widget);
  if (button != nullptr && button->isCheckable()) button->setChecked(checked);
}

bool QtDialog::WidgetEnabled(const Control& control) { return Of(control).widget->isEnabled(); }

void QtDialog::SetWidgetEnabled(const Control& control, bool enabled) {
  Of(control).widget->setEnabled(enabled);
}

// isHidden tells only whether the control itself was hidden. isVisible would be false for every
// control while the window is not yet on screen, as during HandleInit.
bool QtDialog::WidgetShown(const Control& control) { return !Of(control).widget->isHidden(); }

void QtDialog::SetWidgetShown(const Control& control, bool shown) {
  Of(control).widget->setVisible(shown);
}

void QtDialog::FocusWidget(const Control& control, bool select_all) {
  QWidget* widget = Of(control).widget;
  widget->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(widget); edit != nullptr && select_all) {
    edit->selectAll();
  }
}

void QtDialog::SetWindowCaption(std::string_view caption) {
  window_->setWindowTitle(ToQt(caption));
}

std::string QtDialog::WindowCaption() { return FromQt(window_->windowTitle()); }

// ---- Drop-down lists ----------------------------------------------------------

void QtDialog::ComboReset(const Control& combo) {
  static_cast<QComboBox*>(Of(combo).widget)->clear();
}

// Qt shows the first entry added to an empty box; Win32 shows none until
// one is chosen, and so does the toolkit.
void QtDialog::ComboAppend(const Control& combo, std::string_view text) {
  auto* box = static_cast<QComboBox*>(Of(combo).widget);
  const bool none = box->currentIndex() < 0;
  box->addItem(ToQt(text));
  if (none) box->setCurrentIndex(-1);
}

void QtDialog::ComboSetCurrent(const Control& combo, int index) {
  static_cast<QComboBox*>(Of(combo).widget)->setCurrentIndex(index);
}

int QtDialog::ComboCurrent(const Control& combo) {
  return static_cast<QComboBox*>(Of(combo).widget)->currentIndex();
}

int QtDialog::ComboSize(const Control& combo) {
  return static_cast<QComboBox*>(Of(combo).widget)->count();
}

// ---- Report lists --------------------------------------------------------------

void QtDialog::ListSetHeader(const Control& list, const std::vector<ListColumn>& columns) {
  Item& item = Of(list);
  // Has to be read before SetColumns, whose model reset clears the selection.
  int row = SelectedRow(item.widget);
  item.model->SetColumns(columns);
  auto* view = static_cast<QTreeView*>(item.widget);
  for (size_t i = 0; i < columns.size(); ++i) {
    // Uses the same alphabet width as PixelsX, so columns and dialog are measured by one font.
    view->header()->resizeSection(static_cast<int>(i),
                                  ColumnPixels(columns[i].width, alphabet_width_,
                                               view->logicalDpiX()));
  }
  // The reset model lost the selection: the row stays selected.
  if (row >= 0 && !columns.empty()) {
    view->selectionModel()->select(item.model->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

void QtDialog::ListReset(const Control& list) { Of(list).model->Clear(); }

void QtDialog::ListAppendRows(const Control& list, int count) { Of(list).model->AddRows(count); }

void QtDialog::ListRemoveRow(const Control& list, int row) { Of(list).model->DeleteRow(row); }

int QtDialog::ListSize(const Control& list) { return Of(list).model->Rows(); }

void QtDialog::ListSetCurrent(const Control& list, int row) {
  Item& item = Of(list);
  auto* view = static_cast<QTreeView*>(item.widget);
  // Any negative row means no selection.
  if (row < 0) {
    view->selectionModel()->clearSelection();
  } else {
    // The Rows flag selects every column of the row; SelectedRow finds only rows that are selected
    // completely.
    view->selectionModel()->setCurrentIndex(
        item.model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

int QtDialog::ListCurrent(const Control& list) { return SelectedRow(Of(list).widget); }

void QtDialog::ListSetMark(const Control& list, int row, bool on) {
  Of(list).model->SetHighlight(row, on);
}

bool QtDialog::ListMarked(const Control& list, int row) {
  return Of(list).model->IsHighlighted(row);
}

void QtDialog::ListScrollTo(const Control& list, int row) {
  Item& item = Of(list);
  static_cast<QTreeView*>(item.widget)->scrollTo(item.model->index(row, 0));
}

void QtDialog::ListRepaint(const Control& list, int row) { Of(list).model->Redraw(row); }

// ---- Progress, timers, boxes ----------------------------------------------------

void QtDialog::ProgressShow(const Control& bar, int low, int high, int pos) {
  auto* progress = static_cast<QProgressBar*>(Of(bar).widget);
  // The range comes first because Qt ignores a value outside the current one. Going from 0-100 to
  // 0-500 at 250, the value would otherwise be lost.
  progress->setRange(low, high);
  progress->setValue(pos);
}

bool QtDialog::StartWindowTimer(int timer_id, unsigned milliseconds) {
  // A reference into the map, so a new timer is stored by the assignment below. An id already
  // running keeps its timer and connection and starts again with the new interval.
  QTimer*& timer = timers_[timer_id];
  if (timer == nullptr) {
    timer = new QTimer(window_);
    QObject::connect(timer, &QTimer::timeout, window_, [this, timer_id] { HandleTimer(timer_id); });
  }
  // QTimer takes an int. 3000000000 milliseconds would turn negative, so it is held at 2147483647.
  timer->start(static_cast<int>(std::min(milliseconds, 0x7FFFFFFFu)));
  return true;
}

void QtDialog::StopWindowTimer(int timer_id) {
  auto found = timers_.find(timer_id);
  if (found == timers_.end()) return;
  found->second->stop();
  // The call may come from this timer's own timeout handler, where deleting it at once would pull
  // it away under its running signal. Erasing the entry makes the next start create a fresh timer.
  found->second->deleteLater();
  timers_.erase(found);
}

std::optional<Answer> QtDialog::ShowBox(std::string_view text, std::string_view caption, Icon icon,
                                        Buttons buttons, int default_button) {
  return ShowMessageBox(window_, text, caption, icon, buttons, default_button);
}

void QtDialog::Bell() { QApplication::beep(); }

bool QtDialog::CtrlHeld() {
  // Asks for the state of the keyboard now, not as of the last event Qt delivered.
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

void QtDialog::ShowBusy(bool busy) {
  if (busy) {
    backend_.BeginBusy(Window());
  } else {
    backend_.EndBusy(Window());
  }
}

// ---- Layout and the event loop ---------------------------------------------------

void QtDialog::ShrinkWindowTo(int bottom) {
  // The bottom is in dialog units. The size is fixed, so a plain resize would have no effect; the
  // width stays as it is.
  window_->setFixedSize(window_->width(), PixelsY(bottom));
}

void QtDialog::QueueClick(int id) {
  // Queued, so the click runs after the current handler has returned, and one posted during
  // HandleInit waits for the event loop. With the window as context, Qt drops the call if the
  // window is deleted first.
  QMetaObject::invokeMethod(
      window_.data(), [this, id] { HandlePostedClick(id); }, Qt::QueuedConnection);
}

// A queued call runs on the window's thread, so HandleWake does too, whichever thread calls this.
void QtDialog::WakeDialog() {
  // The window lives while the core's channel is open; the core holds its
  // lock here.
  QMetaObject::invokeMethod(
      window_.data(), [this] { HandleWake(); }, Qt::QueuedConnection);
}

// Handles what is pending, user input included, without waiting for more. Handlers of this dialog
// can therefore run inside the caller, which must expect changed state afterwards.
void QtDialog::ProcessPlatformEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtDialog::CloseWindow(int result) {
  // done() ends the exec() in Run. Before the window is shown there is no loop to end, and Run's
  // own Ended() test covers that case.
  if (window_ != nullptr && window_->isVisible()) window_->done(result);
}

bool QtDialog::ChooseFolder(std::string_view title, std::string* folder) {
  // The full qualification is needed: inside the class the plain name finds this member, which
  // hides the free function.
  return zv::ui::qt::ChooseFolder(window_, title, folder);
}

}  // namespace zv::ui::qt
