// The Qt backend and the library's exports.
#include "ui/qt/qt_backend.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "platform/bounded_text.h"
#include "platform/guarded_export.h"
#include "ui/message_flags.h"
#include "ui/qt/qt_dialog.h"

namespace zv::ui::qt {
namespace {

// An unset variable reads as the empty string, so callers can't tell it from one set to nothing
// and treat both as absent.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Cuts text at each separator and drops empty parts, so "a::b" split at ':' gives "a" and "b", and
// empty text gives an empty list. When no separator is left, end becomes text.size(), so start
// moves to size + 1 and the loop stops.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Looks for the plug-in as a regular file without loading it: "xcb" is sought as "libqxcb.so".
// QT_QPA_PLATFORM_PLUGIN_PATH names the plug-in folders themselves, while QT_PLUGIN_PATH and Qt's
// own plug-ins path name their parent, hence the added "/platforms".
bool PlatformPluginExists(const std::string& name) {
  std::vector<std::string> folders;
  for (const std::string& dir : Split(Env("QT_QPA_PLATFORM_PLUGIN_PATH"), ':')) {
    folders.push_back(dir);
  }
  for (const std::string& dir : Split(Env("QT_PLUGIN_PATH"), ':')) {
    folders.push_back(dir + "/platforms");
  }
  folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
  for (const std::string& folder : folders) {
    if (IsFile(folder + "/libq" + name + ".so")) return true;
  }
  return false;
}

// Asks libxcb itself, which the xcb plug-in would use; not linked, so that
// this library does not depend on it.
bool XDisplayReachable() {
  if (Env("DISPLAY").empty()) return false;
  void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (xcb == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  // A symbol that cannot be found leaves its pointer null, and the display then counts as
  // unreachable.
  auto connect = reinterpret_cast<Connect>(::dlsym(xcb, "xcb_connect"));
  auto has_error = reinterpret_cast<HasError>(::dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(::dlsym(xcb, "xcb_disconnect"));
  bool reachable = false;
  if (connect != nullptr && has_error != nullptr && disconnect != nullptr) {
    // A null display name makes libxcb read DISPLAY itself; the second null declines the preferred
    // screen number.
    void* connection = connect(nullptr, nullptr);
    if (connection != nullptr) {
      // xcb_connect reports failure through an error state on the connection it returns, so a
      // non-null result proves nothing yet, and even a failed connection has to be disconnected.
      reachable = has_error(connection) == 0;
      disconnect(connection);
    }
  }
  ::dlclose(xcb);
  return reachable;
}

bool WaylandReachable() {
  std::string display = Env("WAYLAND_DISPLAY");
  if (display.empty()) return false;
  // An absolute name is the socket's path as it stands; any other is taken below the runtime
  // folder, so "wayland-0" with "/run/user/1000" gives "/run/user/1000/wayland-0". The socket only
  // has to exist; no connection is tried.
  std::string socket = display[0] == '/' ? display : Env("XDG_RUNTIME_DIR") + "/" + display;
  struct stat info;
  return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool PlatformUsable(const std::string& name) {
  if (!PlatformPluginExists(name)) return false;
  if (name == "xcb") return XDisplayReachable();
  // Matches by prefix, so that variants such as "wayland-egl" get the same socket test.
  if (name.rfind("wayland", 0) == 0) return WaylandReachable();
  return true;  // offscreen, minimal, vnc, framebuffers: no display server
}

QMessageBox::Icon QtIcon(Icon icon) {
  switch (icon) {
    case Icon::kError:
      return QMessageBox::Critical;
    case Icon::kWarning:
      return QMessageBox::Warning;
    case Icon::kInformation:
      return QMessageBox::Information;
    case Icon::kQuestion:
      return QMessageBox::Question;
    case Icon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

// "desc\0pattern\0desc\0pattern\0\0" to Qt's "desc (p1 p2)" entries.
QStringList FilterList(const char* filter) {
  QStringList entries;
  if (filter == nullptr) return entries;
  // Each pass takes one description and its pattern, stepping over the terminating zero of both.
  // An empty description ends the list, and a last description without a pattern is dropped.
  while (*filter != '\0') {
    std::string description = filter;
    filter += description.size() + 1;
    if (*filter == '\0') break;
    std::string pattern = filter;
    filter += pattern.size() + 1;
    // Qt reads the patterns from the last parentheses; a description that
    // shows them already ("CSV Files(*.csv)") gets them in Qt's form.
    QString shown = qt::ToQt(description).trimmed();
    if (shown.endsWith(')')) {
      // For "CSV Files(*.csv)" the parenthesis is at 9, which leaves "CSV Files"; with the pattern
      // "*.csv;*.txt" the entry becomes "CSV Files (*.csv *.txt)". A description that is nothing
      // but parentheses is kept whole, since cutting at 0 would leave no text.
      qsizetype open = shown.lastIndexOf('(');
      if (open > 0) shown = shown.left(open).trimmed();
    }
    entries << shown + " (" + qt::ToQt(pattern).replace(';', ' ') + ")";
  }
  return entries;
}

// QApplication keeps references to the argument count and array for as long as it lives, so these
// have static storage.
int g_argc = 1;
char g_arg0[] = "Zarvelon";
char* g_argv[] = {g_arg0, nullptr};

}  // namespace

// Has to be asked before a QApplication is made, because Qt aborts the process when it can
// initialise no platform plug-in. *why is written only when the answer is false.
bool DisplayAvailable(std::string* why) {
  std::string chosen = Env("QT_QPA_PLATFORM");
  if (!chosen.empty()) {
    // A list of fallbacks; options follow a colon.
    for (std::string name : Split(chosen, ';')) {
      // "xcb:option" is tested as "xcb"; without a colon, find gives npos and the whole name
      // stays.
      name = name.substr(0, name.find(':'));
      if (PlatformUsable(name)) return true;
    }
    *why = "no usable Qt platform among QT_QPA_PLATFORM=\"" + chosen + "\"";
    // A platform chosen by the environment is final: the X and Wayland defaults below are not
    // tried in its place.
    return false;
  }
  if (PlatformUsable("xcb")) return true;
  if (Env("XDG_SESSION_TYPE") == "wayland" && PlatformUsable("wayland")) return true;
  *why = "no display (DISPLAY is " +
         (Env("DISPLAY").empty() ? std::string("not set") : "unreachable") + ")";
  return false;
}

QtBackend::QtBackend(const ZvQtServices& services) { SetServices(services); }

void QtBackend::SetServices(const ZvQtServices& services) {
  std::lock_guard<std::mutex> lock(mutex_);
  services_ = services;
}

// The callback is copied under the lock and called after its release, so it may call back into the
// backend without deadlocking on mutex_, which is not recursive. Without a callback the line goes
// to stderr.
void QtBackend::Debug(const char* line) const {
  void (*debug)(const char*);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    debug = services_.debug_string;
  }
  if (debug != nullptr) {
    debug(line);
  } else {
    std::fputs(line, stderr);
  }
}

void QtBackend::SetOpenedHook(ZvQtOpenedHook hook, void* user) {
  std::lock_guard<std::mutex> lock(mutex_);
  hook_ = hook;
  hook_user_ = user;
}

// Hook and user pointer are copied under one lock, so a concurrent SetOpenedHook cannot pair one
// hook with another's user pointer. The hook itself runs unlocked and may therefore replace
// itself.
void QtBackend::Opened(QtDialog& dialog, const std::string& name) {
  ZvQtOpenedHook hook;
  void* user;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    hook = hook_;
    user = hook_user_;
  }
  if (hook != nullptr) hook(dialog.Window(), &dialog, name.c_str(), user);
}

// Decides whether widgets may be shown from this call. With no Qt application in the process it
// makes one, and the calling thread becomes the thread that later calls must come from; an
// existing application has to be a QApplication and is used only on its own thread.
bool QtBackend::Usable(std::string* why) {
  QCoreApplication* core = QCoreApplication::instance();
  if (core == nullptr) {
    if (!DisplayAvailable(why)) return false;
    // Lives until the process ends: the host may open dialogs at any time.
    new QApplication(g_argc, g_argv);
    // Otherwise closing the last dialog would ask the application to quit, though the host may
    // open another one later.
    QApplication::setQuitOnLastWindowClosed(false);
    return true;
  }
  if (qobject_cast<QApplication*>(core) == nullptr) {
    *why = "the host's Qt application has no widgets";
    return false;
  }
  if (QThread::currentThread() != core->thread()) {
    *why = "not called on the thread of the host's Qt application";
    return false;
  }
  return true;
}

void QtBackend::Refuse(const std::string& what, const std::string& why) {
  char line[512];
  FormatText(line, sizeof(line), "SourceHelper: %s not shown: %s\n", what.c_str(), why.c_str());
  Debug(line);
  std::fprintf(stderr, "Zarvelon: cannot show %s: %s\n", what.c_str(), why.c_str());
}

// Turns the host's window handle into a parent widget. Open dialogs are matched by their Window()
// value first, then every widget of the application by address; a handle matching neither gives
// null, and the caller's dialog gets no parent.
QWidget* QtBackend::WidgetOf(HWND window) const {
  if (window == nullptr || QApplication::instance() == nullptr) return nullptr;
  for (QtDialog* dialog : open_) {
    if (dialog->Window() == window) return dialog->Widget();
  }
  // Only compared, never followed, until it is known to be a widget.
  for (QWidget* widget : QApplication::allWidgets()) {
    if (static_cast<void*>(widget) == window) return widget;
  }
  return nullptr;
}

int QtBackend::RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior) {
  std::string why;
  if (!Usable(&why)) {
    Refuse("dialog \"" + dialog.name + "\"", why);
    return 0;
  }
  QtDialog view(*this, dialog, behavior, WidgetOf(parent));
  // open_ works as a stack: view lives in this frame, and a dialog opened while it runs removes
  // its own entry before Run returns here, so pop_back takes off this one.
  open_.push_back(&view);
  int result = view.Run();
  open_.pop_back();
  return result;
}

Answer QtBackend::MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                             Buttons buttons, int default_button) {
  std::string why;
  if (!Usable(&why)) {
    int (*plain)(HWND, const char*, const char*, unsigned);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      plain = services_.message_box;
    }
    // The plain box takes C strings, and a string_view need not end in a zero, hence the copies.
    std::string body(text), title(caption);
    if (plain == nullptr) {
      std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
      return DefaultAnswer(buttons, default_button);
    }
    return AnswerFromId(
        plain(owner, body.c_str(), title.c_str(), MessageFlags(icon, buttons, default_button)),
        buttons, default_button);
  }
  return ShowMessageBox(WidgetOf(owner), text, caption, icon, buttons, default_button);
}

void QtBackend::Beep() {
  if (QApplication::instance() != nullptr) QApplication::beep();
}

void QtBackend::BeginBusy(HWND window) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (QWidget* widget = WidgetOf(window)) widget->grabMouse();
  // Qt stacks override cursors, so each one set here needs one restore; busy_depth_ counts those
  // still owed, and EndBusy does nothing at zero rather than restore a cursor the host has set.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ++busy_depth_;
}

void QtBackend::EndBusy(HWND window) {
  if (busy_depth_ == 0) return;
  --busy_depth_;
  QApplication::restoreOverrideCursor();
  QWidget* widget = WidgetOf(window);
  // Releases the mouse only if this widget still holds it, so a grab that has since gone to
  // another widget stays.
  if (widget != nullptr && QWidget::mouseGrabber() == widget) widget->releaseMouse();
}

// Fills *ofn only on success: the path in lpstrFile and the chosen filter in nFilterIndex. Each
// failing return comes before the first write, so the caller's buffer keeps its initial name.
bool QtBackend::GetOpenFileName(ZvOpenFileName* ofn) {
  if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile <= 0) return false;
  std::string why;
  if (!Usable(&why)) {
    Refuse("the file-open dialog", why);
    return false;
  }
  QFileDialog chooser(WidgetOf(ofn->hwndOwner));
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  if (ofn->lpstrTitle != nullptr) chooser.setWindowTitle(ToQt(ofn->lpstrTitle));
  QStringList filters = FilterList(ofn->lpstrFilter);
  if (!filters.isEmpty()) {
    chooser.setNameFilters(filters);
    // nFilterIndex counts from 1. With three filters, 2 selects filters[1], while 0 or 4 falls
    // back to the first.
    int index =
        ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= filters.size() ? ofn->nFilterIndex : 1;
    chooser.selectNameFilter(filters[index - 1]);
  }
  if (ofn->lpstrInitialDir != nullptr && ofn->lpstrInitialDir[0] != '\0') {
    chooser.setDirectory(ToQt(ofn->lpstrInitialDir));
  }
  // The initial name, bounded by its own buffer.
  std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, static_cast<size_t>(ofn->nMaxFile)));
  if (!initial.empty()) chooser.selectFile(ToQt(initial));
  if (chooser.exec() != QDialog::Accepted) return false;
  QStringList chosen = chooser.selectedFiles();
  if (chosen.isEmpty()) return false;
  std::string path = FromQt(QDir::toNativeSeparators(chosen.first()));
  // The platform's dialog fails when the choice does not fit the buffer.
  if (path.size() + 1 > static_cast<size_t>(ofn->nMaxFile)) return false;
  CopyText(ofn->lpstrFile, static_cast<size_t>(ofn->nMaxFile), path);
  // Back to counting from 1. With no filter list, or a selection not in it, indexOf gives -1 and
  // the caller's index stays.
  int index = static_cast<int>(filters.indexOf(chooser.selectedNameFilter()));
  if (index >= 0) ofn->nFilterIndex = index + 1;
  return true;
}

Answer ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption, Icon icon,
                      Buttons buttons, int default_button) {
  QMessageBox box(QtIcon(icon), ToQt(caption), ToQt(text), QMessageBox::NoButton, owner);
  // Pairs each button with its answer in display order; later steps rely on the last entry being
  // the refusing one wherever there are two. The box owns the buttons, so the pointers hold only
  // while it lives.
  std::vector<std::pair<QPushButton*, Answer>> answers;
  auto add = [&](QMessageBox::StandardButton which, Answer answer) {
    answers.emplace_back(box.addButton(which), answer);
  };
  switch (buttons) {
    case Buttons::kOk:
      add(QMessageBox::Ok, Answer::kOk);
      break;
    case Buttons::kOkCancel:
      add(QMessageBox::Ok, Answer::kOk);
      add(QMessageBox::Cancel, Answer::kCancel);
      break;
    case Buttons::kYesNo:
      add(QMessageBox::Yes, Answer::kYes);
      add(QMessageBox::No, Answer::kNo);
      break;
  }
  // Only a default of 1 in a box with two buttons picks the second; any other value means the
  // first.
  size_t preferred = default_button == 1 && answers.size() > 1 ? 1 : 0;
  box.setDefaultButton(answers[preferred].first);
  // Escape and the close box: Cancel or No, as the platform's boxes answer.
  box.setEscapeButton(answers.back().first);
  box.exec();
  for (const auto& [button, answer] : answers) {
    if (box.clickedButton() == button) return answer;
  }
  // Reached when no button of the list was clicked; it gives the same answer as Escape, which for
  // a box with OK alone is OK.
  return answers.back().second;
}

// *folder is both the starting folder, if not empty, and the result; it stays unchanged when false
// is returned.
bool ChooseFolder(QWidget* owner, std::string_view title, std::string* folder) {
  if (folder == nullptr) return false;
  QFileDialog chooser(owner, ToQt(title));
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::Directory);
  chooser.setOption(QFileDialog::ShowDirsOnly);
  if (!folder->empty()) chooser.setDirectory(ToQt(*folder));
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return false;
  *folder = FromQt(QDir::toNativeSeparators(chooser.selectedFiles().first()));
  return true;
}

QtBackend& TheBackend() {
  // Made on first use and never deleted, so no destructor runs at process exit while the host may
  // still hold the pointer. Until services are set, its debug lines go to stderr.
  static QtBackend* backend = new QtBackend(ZvQtServices{nullptr, nullptr});
  return *backend;
}

// An export's failure, written where the backend's own lines go (stderr
// when the backend could not even be made).
void ReportToLoader(const char* export_name, const char* what) {
  char line[256];
  FormatText(line, sizeof line, "%s failed: %s\n", export_name,
             what != nullptr ? what : "unknown exception");
  try {
    // If making the backend was what failed, this call tries it again and may throw again, because
    // a static whose initialiser threw counts as not yet initialised.
    TheBackend().Debug(line);
  } catch (...) {
    std::fputs(line, stderr);
  }
}

}  // namespace zv::ui::qt

// Null when the backend cannot be made: the loader then shows no dialog.
extern "C" ZV_EXPORT_C zv::ui::Backend* ZarvelonUiQt_Backend(const ZvQtServices* services) {
  return zv::GuardExportReporting(&zv::ui::qt::ReportToLoader, "ZarvelonUiQt_Backend",
                                  static_cast<zv::ui::Backend*>(nullptr),
                                  [&]() -> zv::ui::Backend* {
                                    zv::ui::qt::QtBackend& backend = zv::ui::qt::TheBackend();
                                    // Every call returns the same backend. A repeated call with
                                    // services replaces the earlier ones, and null leaves those in
                                    // place.
                                    if (services != nullptr) backend.SetServices(*services);
                                    return &backend;
                                  });
}

// One hook is held at a time: a new one replaces the last, and a null hook turns the notification
// off. It can be set before any dialog is opened, since this call makes the backend if need be.
extern "C" ZV_EXPORT_C void ZarvelonUiQt_SetOpenedHook(ZvQtOpenedHook hook, void* user) {
  zv::GuardExportReporting(&zv::ui::qt::ReportToLoader, "ZarvelonUiQt_SetOpenedHook",
                           [&] { zv::ui::qt::TheBackend().SetOpenedHook(hook, user); });
}
