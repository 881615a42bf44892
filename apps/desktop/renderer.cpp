/*
 * Mirrors the window system's windows as Qt widgets and carries the person's input back into it.
 * Changes arrive through windowEvent, which marks handles dirty and flags structural or frame
 * changes; schedule coalesces them into one sync on the next pass of the event loop. sync forgets
 * widgets of dead windows, builds sub-windows for MDI children, separate windows for other
 * top-level windows and bindings for controls, refreshes each dirty control from the window
 * system, then fits frames and follows the active window and focus. In the other direction, widget
 * signals and an event filter call act, which runs an os::user action, marks the control dirty,
 * processes posted messages and syncs; while the syncing counter is raised, widget changes made by
 * the renderer itself are not sent back. The back map from widget to handle lets the filter and
 * slots find the control; runModal shows modal dialogs in a nested event loop that checkModal
 * quits once the dialog has ended.
 */
#include "apps/desktop/renderer.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "os/controls.h"
#include "os/dialog.h"
#include "os/user.h"

namespace desk {

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// Compares every column field that syncGrid applies; when they are equal, syncGrid leaves headings
// and widths alone, so widths the person dragged are not reset on each pass.
bool sameColumns(const std::vector<os::GridColumn>& a, const std::vector<os::GridColumn>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].heading != b[i].heading || a[i].width != b[i].width || a[i].hidden != b[i].hidden ||
        a[i].readOnly != b[i].readOnly || a[i].limit != b[i].limit)
      return false;
  return true;
}

// Width of a field of so many characters.
int charsWidth(const QWidget* w, int chars) {
  // Example: an average character width of 7 pixels and 20 characters gives 7 * 20 + 14 = 154
  // pixels.
  return w->fontMetrics().averageCharWidth() * chars + 14;
}

}  // namespace

// One control shown as widgets.
struct Binding {
  os::Hwnd h = 0;
  os::Hwnd root = 0;  // the frame, top-level or modal dialog it is shown in
  os::Kind kind = os::Kind::Label;
  QPointer<QWidget> widget;  // what the person works with
  // Differs from widget only when withLabel wrapped the field with its label; syncControl shows,
  // hides and enables the cell, so the label follows its field.
  QPointer<QWidget> cell;    // what is shown or hidden: the widget with its field label
  QPointer<QLabel> label;    // the field label of edits, lists and grids
  bool multiline = false;
  bool tabWindow = false;  // a tab window whose pages are windows (not a template's tab control)
  // The columns syncGrid last applied, compared with the window system's current ones through
  // sameColumns.
  std::vector<os::GridColumn> columns;
};

// A dialog, container or top-level window shown as a widget.
struct View {
  QPointer<QWidget> widget;
  os::Hwnd root = 0;
  // True for views made by buildDialog; their later children go into the extras row, while
  // children of other views are placed at their window rectangles.
  bool fromTemplate = false;
  QPointer<QBoxLayout> extras;  // controls added to a template dialog after it was made
};

class FrameWindow;
class ModalShell;

struct Renderer::Impl : QObject {
  QMdiArea* area = nullptr;
  // The frame whose MDI client's children become sub-windows; set through setMainFrame.
  os::Hwnd mainFrame = 0;
  std::unordered_map<os::Hwnd, Binding> controls;
  std::unordered_map<os::Hwnd, View> views;
  std::unordered_map<os::Hwnd, QPointer<FrameWindow>> frames;
  // For each frame, the handle rendered inside its sub-window, or 0 for none; buildFrameContent
  // rebuilds only when this changes.
  std::unordered_map<os::Hwnd, os::Hwnd> frameContent;
  // Modeless dialogs, frames without an MDI client and, while runModal runs, the modal shell.
  std::unordered_map<os::Hwnd, QPointer<QWidget>> topLevels;
  // Widget or sub-window back to its handle; entries go when their root is dropped, after which
  // the filter and slots ignore that widget.
  std::unordered_map<const QObject*, os::Hwnd> back;
  // Handles whose widgets update refreshes in the next sync; bind, windowEvent and act add to it.
  std::unordered_set<os::Hwnd> dirty;
  // Starts true so the first sync builds everything; set again when windows are created or
  // destroyed or the main frame changes.
  bool structure = true;
  // True while a queued sync is pending, so schedule queues at most one.
  bool scheduled = false;
  // True while sync runs; a nested call only schedules another pass.
  bool inSync = false;
  // Set by z-order, focus and show-state events and by new frames, so the next sync re-reads the
  // active MDI child.
  bool frameEvents = false;
  // Above zero while the renderer itself changes widgets; act, the filter and the slots do nothing
  // then, so those changes are not echoed back as input.
  int syncing = 0;
  // Window system calls deferred to the end of sync, run after syncing drops and inSync clears, so
  // the window events they raise only schedule another pass.
  std::vector<std::function<void()>> afterSync;
  // One entry per running runModal, innermost last; checkModal quits the loop of each dialog that
  // has ended or is gone.
  std::vector<std::pair<os::Hwnd, QEventLoop*>> modalLoops;
  // Emptied when the person answers Yes to discarding, and when runModal finishes with the dialog.
  std::unordered_set<os::Hwnd> typedIn;  // modal dialogs the person typed into
  // Called by FrameWindow when the person moves a sub-window, with its new position.
  std::function<void(int, int)> screenMoved;

  // Escape or the close box on a modal dialog the person typed into asks first; true to go on.
  bool confirmDiscard(os::Hwnd dlg, QWidget* over);

  // ---- window system -> widgets --------------------------------------------------------------
  void schedule();
  void sync();
  void removeDead();
  void dropRoot(os::Hwnd root);
  void buildNew();
  void createFrame(os::Hwnd f);
  void buildFrameContent(os::Hwnd f);
  void createTopLevel(os::Hwnd h);
  QWidget* render(os::Hwnd h, os::Hwnd root);
  QWidget* buildDialog(os::Hwnd dlg, os::Hwnd root);
  QWidget* buildContainer(os::Hwnd h, os::Hwnd root);
  Binding& bind(const os::ControlTemplate& c, os::Hwnd h, os::Hwnd root);
  void addExtras();
  void update(os::Hwnd h);
  void syncControl(Binding& b);
  void syncGrid(Binding& b);
  void syncTabs(Binding& b);
  void syncFrame(os::Hwnd f);
  void syncActive();
  void fitFrames();
  // A sub-window's geometry moved and cut to the MDI area's workspace.
  QRect insideWorkspace(QRect g) const;
  void syncFocus();
  void checkModal();

  // ---- widgets -> window system --------------------------------------------------------------
  // Runs a user action; the widgets follow at once (immediate) or on the next pass of the event
  // loop, for actions raised inside a widget's own signal handling (item views, tab bars).
  // The control acted on is shown again afterwards even when nothing changed in the window
  // system: its widget may have changed itself (a radio clicked off, a refused entry).
  void act(os::Hwnd h, const std::function<os::Status()>& action, bool immediate = true);
  void later(os::Hwnd h, const std::function<os::Status()>& action);
  bool filter(QObject* o, QEvent* e);
  // Alt+letter of a control of the screen that has the focus: true when the screen has one (it
  // goes before the host's menu bar); with run, the control acts.
  bool mnemonic(const Binding& from, const QKeyEvent* k, bool run);
  os::Key keyOf(const Binding& b, QKeyEvent* k) const;
  void connectInput(Binding& b);

  bool eventFilter(QObject* o, QEvent* e) override { return filter(o, e); }
};

// ---- sub-windows and dialogs ---------------------------------------------------------------------

class FrameWindow : public QMdiSubWindow {
 public:
  FrameWindow(Renderer::Impl* d, os::Hwnd frame) : d_(d), frame_(frame) {
    // Closing does not delete the sub-window; removeDead deletes it once the frame is gone from
    // the window system.
    setAttribute(Qt::WA_DeleteOnClose, false);
  }
  bool allowClose = false;
  os::Hwnd frame() const { return frame_; }

 protected:
  // Unless allowClose is set, the close is refused and os::user::close is posted to the next pass;
  // the sub-window goes only when the frame is destroyed and removeDead sets allowClose before
  // removing it.
  void closeEvent(QCloseEvent* e) override {
    if (allowClose || !d_) {
      QMdiSubWindow::closeEvent(e);
      return;
    }
    // The screen decides: it may ask to save, or refuse.
    e->ignore();
    os::Hwnd f = frame_;
    d_->later(f, [f] { return os::user::close(f); });
  }
  void moveEvent(QMoveEvent* e) override {
    QMdiSubWindow::moveEvent(e);
    tellGeometry();
  }
  void resizeEvent(QResizeEvent* e) override {
    QMdiSubWindow::resizeEvent(e);
    tellGeometry();
  }

 private:
  void tellGeometry() {
    // Only geometry the person makes is told: changes during sync, while hidden, minimised or
    // maximised, or for a destroyed frame are skipped.
    if (!d_ || d_->syncing || !isVisible() || isMinimized() || isMaximized() || !os::isWindow(frame_)) return;
    QRect g = geometry();
    os::Rect r = os::windowRect(frame_);
    // An equal rectangle stops here, so a geometry the window system already holds does not go
    // back to it.
    if (r == os::Rect{g.x(), g.y(), g.width(), g.height()}) return;
    os::moveWindow(frame_, g.x(), g.y(), g.width(), g.height());
    // The hook hears only of a change of position, not of a pure resize.
    if ((g.x() != r.x || g.y() != r.y) && d_->screenMoved) d_->screenMoved(g.x(), g.y());
  }

  QPointer<Renderer::Impl> d_;  // the renderer may go first at shut-down
  os::Hwnd frame_;
};

class ModalShell : public QDialog {
 public:
  ModalShell(Renderer::Impl* d, os::Hwnd dlg, QWidget* parent) : QDialog(parent), d_(d), dlg_(dlg) {}
  // Escape and the close box go to the dialog, which ends itself (or does not).
  void reject() override {
    // Without a renderer, Escape and the close box close the shell the ordinary way.
    if (!d_) return QDialog::reject();
    // When the person keeps what they typed, the dialog stays open.
    if (!d_->confirmDiscard(dlg_, this)) return;
    os::Hwnd h = dlg_;
    // The window system closes the dialog, or declines to; checkModal ends the loop once it has
    // ended.
    d_->act(h, [h] { return os::user::close(h); });
  }
  // Empty, so Qt's own accept path never ends the shell; only the dialog ending in the window
  // system does.
  void accept() override {}

 private:
  QPointer<Renderer::Impl> d_;  // the renderer may go first at shut-down
  os::Hwnd dlg_;
};

class TopWindow : public QWidget {
 public:
  // A window of its own with no parent widget, so the destructor of Renderer deletes it
  // explicitly.
  TopWindow(Renderer::Impl* d, os::Hwnd h) : QWidget(nullptr, Qt::Window), d_(d), h_(h) {}
  bool allowClose = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // As in FrameWindow: a close by the person becomes a posted os::user::close, and the window
    // stays until removeDead sets allowClose.
    if (allowClose || !d_) return QWidget::closeEvent(e);
    e->ignore();
    os::Hwnd h = h_;
    d_->later(h, [h] { return os::user::close(h); });
  }

 private:
  QPointer<Renderer::Impl> d_;  // the renderer may go first at shut-down
  os::Hwnd h_;
};

// What a sub-window shows: the screen, scrolled inside the sub-window when the workspace has not
// the room for all of it. It asks for the whole screen (QScrollArea's own hint stops at a few
// hundred pixels).
class FrameScroll : public QScrollArea {
 public:
  FrameScroll() {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
  }
  QSize sizeHint() const override {
    QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint();
    // The largest of the screen's size hint, minimum size hint and minimum size, plus the scroll
    // area's frame on each side.
    QSize hint = w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
    return hint + QSize(2 * frameWidth(), 2 * frameWidth());
  }
  // The sub-window may shrink well below the screen, which is then scrolled.
  QSize minimumSizeHint() const override { return {120, 80}; }
};

// The picture control: the image scaled to fit, in proportion and centred; nothing when empty.
class PictureView : public QFrame {
 public:
  PictureView() {
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(240, 180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  void setImage(std::shared_ptr<const os::Image> image) {
    // The same image pointer changes nothing, so repeated syncs do not rebuild the QImage.
    if (image == shown_) return;
    shown_ = std::move(image);
    // The window system keeps the pixels alive while shown_ holds them, so no copy is made.
    image_ = shown_ ? QImage(reinterpret_cast<const uchar*>(shown_->pixels.data()), shown_->width,
                             shown_->height, shown_->width * 4, QImage::Format_ARGB32)
                    : QImage();
    update();
  }
  QSize sizeHint() const override { return QSize(320, 240); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    if (image_.isNull()) return;
    QRect room = contentsRect().adjusted(2, 2, -2, -2);
    // Example: an 800 by 600 image in a 400 by 400 room is scaled to 400 by 300 and centred.
    QSize fit = image_.size().scaled(room.size(), Qt::KeepAspectRatio);
    // A small image is shown as it is rather than blown up into blocks.
    if (image_.width() <= room.width() && image_.height() <= room.height()) fit = image_.size();
    QRect target(QPoint(0, 0), fit);
    target.moveCenter(room.center());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image_);
  }

 private:
  std::shared_ptr<const os::Image> shown_;
  QImage image_;
};

// A grid that tells whether a cell editor is open.
class GridTable : public QTableWidget {
 public:
  // While true, syncGrid leaves the current cell alone so the open editor stays open.
  bool editing() const { return state() == QAbstractItemView::EditingState; }
  // As wide as its columns ask (the minimum width), not the item view's fixed default.
  QSize sizeHint() const override { return QSize(minimumWidth(), QTableWidget::sizeHint().height()); }
};

// Cell editors of grids: a cell's limit applies while typing, and the keys that leave a cell
// commit it and go to the window system, which decides where the current cell goes.
class GridDelegate : public QStyledItemDelegate {
 public:
  GridDelegate(Renderer::Impl* d, os::Hwnd grid, QObject* parent)
      : QStyledItemDelegate(parent), d_(d), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // The cell's limit is read from the window system as the editor is made, for its column only
    // when that column exists and has a positive limit.
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
      auto cols = os::gridColumns(grid_);
      int c = index.column();
      if (c >= 0 && c < static_cast<int>(cols.size()) && cols[c].limit > 0) line->setMaxLength(cols[c].limit);
    }
    return w;
  }

 protected:
  bool eventFilter(QObject* editor, QEvent* e) override {
    // Only Tab, Shift+Tab, Enter, Up, Down and Escape are taken over; other keys go to the editor
    // as usual.
    if (e->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(editor, e);
    auto* k = static_cast<QKeyEvent*>(e);
    os::Key key = os::Key::None;
    switch (k->key()) {
      case Qt::Key_Tab:
        key = (k->modifiers() & Qt::ShiftModifier) ? os::Key::ShiftTab : os::Key::Tab;
        break;
      case Qt::Key_Backtab:
        key = os::Key::ShiftTab;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        key = os::Key::Enter;
        break;
      case Qt::Key_Up:
        key = os::Key::Up;
        break;
      case Qt::Key_Down:
        key = os::Key::Down;
        break;
      case Qt::Key_Escape:
        // Escape drops what was typed and closes the editor without telling the window system.
        emit closeEditor(qobject_cast<QWidget*>(editor), QAbstractItemDelegate::RevertModelCache);
        return true;
      default:
        return QStyledItemDelegate::eventFilter(editor, e);
    }
    auto* w = qobject_cast<QWidget*>(editor);
    // The typed text is committed first, which raises itemChanged and so a gridEdit, before the
    // key itself goes out.
    emit commitData(w);
    emit closeEditor(w, QAbstractItemDelegate::NoHint);
    os::Hwnd g = grid_;
    if (d_)
      d_->act(
          g, [g, key] { return os::user::gridKey(g, key); }, false);
    return true;
  }

 private:
  QPointer<Renderer::Impl> d_;  // the renderer may go first at shut-down
  os::Hwnd grid_;
};

// ---- scheduling ----------------------------------------------------------------------------------

void Renderer::Impl::schedule() {
  // At most one sync is queued; a sync run directly clears scheduled, and the queued lambda then
  // does nothing.
  if (scheduled) return;
  scheduled = true;
  QTimer::singleShot(0, this, [this] {
    if (scheduled) sync();
  });
}

void Renderer::Impl::act(os::Hwnd h, const std::function<os::Status()>& action, bool immediate) {
  // Ignored while the renderer changes widgets, so those changes are not sent back as actions.
  if (syncing) return;
  // The status is not checked; the control is marked dirty either way, so a refused entry is put
  // back to what the window system holds.
  action();
  dirty.insert(h);
  // Messages the action posted are handled before the widgets are refreshed, so the widgets show
  // their effects.
  os::processPosted();
  if (immediate)
    sync();
  else
    schedule();
}

void Renderer::Impl::later(os::Hwnd h, const std::function<os::Status()>& action) {
  // The action is copied into the timer lambda and run through act on the next pass, after the Qt
  // handler that asked for it has returned.
  QTimer::singleShot(0, this, [this, h, action] { act(h, action); });
}

void Renderer::Impl::sync() {
  if (inSync) {
    // A nested call, from an afterSync task or a modal loop, is turned into a queued pass.
    schedule();
    return;
  }
  inSync = true;
  // Cleared at the start so a change raised during this pass queues a new one.
  scheduled = false;
  ++syncing;
  removeDead();
  if (structure) {
    structure = false;
    buildNew();
    addExtras();
  }
  // Updating a tab window may render new pages, whose controls mark themselves dirty.
  for (int round = 0; round < 8 && !dirty.empty(); ++round) {
    auto pending = std::move(dirty);
    // The moved-from set is in a valid but unspecified state, so it is cleared before reuse.
    dirty.clear();
    for (os::Hwnd h : pending) update(h);
  }
  fitFrames();
  if (frameEvents) {
    frameEvents = false;
    syncActive();
  }
  syncFocus();
  checkModal();
  --syncing;
  inSync = false;
  // The tasks are moved out first; any task they add waits for the next sync.
  auto tasks = std::move(afterSync);
  afterSync.clear();
  for (auto& t : tasks) t();
}

void Renderer::Impl::checkModal() {
  // Every loop whose dialog has been destroyed or has ended is told to quit; runModal then returns
  // from its exec.
  for (auto& [dlg, loop] : modalLoops)
    if (!os::isWindow(dlg) || os::dialogEnded(dlg)) loop->quit();
}

// ---- structure -----------------------------------------------------------------------------------

void Renderer::Impl::dropRoot(os::Hwnd root) {
  // Forgets every binding and view shown in one root without deleting widgets, which go with their
  // sub-window, window or shell; their back entries are erased too, so events from them are no
  // longer handled.
  for (auto it = controls.begin(); it != controls.end();) {
    if (it->second.root == root) {
      back.erase(it->second.widget.data());
      it = controls.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = views.begin(); it != views.end();) {
    if (it->second.root == root) {
      back.erase(it->second.widget.data());
      it = views.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::Impl::removeDead() {
  for (auto it = frames.begin(); it != frames.end();) {
    // A frame stays while its window exists and its sub-window has not been deleted by Qt.
    if (os::isWindow(it->first) && it->second) {
      ++it;
      continue;
    }
    dropRoot(it->first);
    frameContent.erase(it->first);
    if (FrameWindow* sw = it->second) {
      // Set first so the removal is not turned into another close request.
      sw->allowClose = true;
      area->removeSubWindow(sw);
      sw->hide();
      // deleteLater waits for control to return to the event loop before deleting.
      sw->deleteLater();
    }
    it = frames.erase(it);
  }
  for (auto it = topLevels.begin(); it != topLevels.end();) {
    // A window whose runModal is still running is kept even when destroyed; runModal removes its
    // own entries when the loop ends.
    bool modal =
        std::any_of(modalLoops.begin(), modalLoops.end(), [&](auto& m) { return m.first == it->first; });
    if (modal || (os::isWindow(it->first) && it->second)) {
      ++it;
      continue;
    }
    dropRoot(it->first);
    // Only TopWindow instances are deleted here; a modal shell lives on runModal's stack.
    if (auto* w = dynamic_cast<TopWindow*>(it->second.data())) {
      w->allowClose = true;
      w->hide();
      w->deleteLater();
    }
    it = topLevels.erase(it);
  }
  // Single controls and windows that went while their dialog stays.
  for (auto it = controls.begin(); it != controls.end();) {
    if (os::isWindow(it->first)) {
      ++it;
      continue;
    }
    // Only the cell is deleted; when wrapped it owns the field and label as children.
    if (it->second.cell) {
      it->second.cell->hide();
      it->second.cell->deleteLater();
    }
    back.erase(it->second.widget.data());
    it = controls.erase(it);
  }
  for (auto it = views.begin(); it != views.end();) {
    if (os::isWindow(it->first)) {
      ++it;
      continue;
    }
    // Views are deleted here because a view removed from a window that stays has no parent going
    // away to take it along.
    if (it->second.widget) {
      it->second.widget->hide();
      it->second.widget->deleteLater();
    }
    back.erase(it->second.widget.data());
    it = views.erase(it);
  }
}

void Renderer::Impl::buildNew() {
  os::Hwnd client = os::mdiClient(mainFrame);
  // Each MDI child of the main frame without a sub-window gets one.
  for (os::Hwnd f : os::mdiChildren(client))
    if (!frames.count(f)) createFrame(f);
  for (auto& [f, sw] : frames) {
    (void)sw;
    // Runs for every frame on each structural pass; buildFrameContent returns at once when the
    // content has not changed.
    buildFrameContent(f);
  }
  for (os::Hwnd h : os::allWindows()) {
    // Only parentless windows other than the main frame and not yet shown are considered.
    if (os::parent(h) != 0 || h == mainFrame || topLevels.count(h)) continue;
    os::Kind k = os::kind(h);
    // Modeless dialogs and frames without an MDI client become separate windows; modal dialogs are
    // left to runModal.
    if ((k == os::Kind::Dialog && !os::isModal(h)) || (k == os::Kind::Frame && os::mdiClient(h) == 0))
      createTopLevel(h);
  }
}

void Renderer::Impl::createFrame(os::Hwnd f) {
  auto* sw = new FrameWindow(this, f);
  Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
  // The maximise button is offered only when the frame's style has MaximizeBox.
  if (os::windowStyle(f) & os::style::MaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  sw->setWindowFlags(flags);
  area->addSubWindow(sw);
  frames[f] = sw;
  back[sw] = f;
  // Zero, so the buildFrameContent that follows renders whatever content there is.
  frameContent[f] = 0;
  dirty.insert(f);
  // Re-reads the active child in this pass, so a new frame can become the active sub-window.
  frameEvents = true;
  QObject::connect(sw, &QMdiSubWindow::windowStateChanged, this,
                   [this, f](Qt::WindowStates before, Qt::WindowStates now) {
                     // State changes made by sync are ignored; only the person's minimise,
                     // maximise or restore is told to the window system.
                     if (syncing || !os::isWindow(f)) return;
                     if (now & Qt::WindowMinimized)
                       os::minimize(f);
                     else if (now & Qt::WindowMaximized)
                       os::maximize(f);
                     else if (before & (Qt::WindowMinimized | Qt::WindowMaximized))
                       os::restore(f);
                     schedule();
                   });
}

void Renderer::Impl::buildFrameContent(os::Hwnd f) {
  FrameWindow* sw = frames[f];
  if (!sw) return;
  os::Hwnd content = f;
  // A frame shows its frame client, or else its first child that is not an MDI client; other kinds
  // of window show themselves.
  if (os::kind(f) == os::Kind::Frame) {
    content = os::frameClient(f);
    if (!content)
      for (os::Hwnd c : os::children(f))
        if (os::kind(c) != os::Kind::MdiClient) {
          content = c;
          break;
        }
  }
  // Unchanged content is not rebuilt.
  if (content == frameContent[f]) return;
  // The old bindings are forgotten before their widgets are deleted with the old content.
  dropRoot(f);
  if (QWidget* old = sw->widget()) {
    sw->setWidget(nullptr);
    old->deleteLater();
  }
  frameContent[f] = content;
  if (!content) return;
  QWidget* w = render(content, f);
  auto* scroll = new FrameScroll;
  scroll->setWidget(w);
  sw->setWidget(scroll);
  // The frame is as large as what it shows, as far as the workspace has room; the window system
  // hears of the size.
  QSize hint = sw->sizeHint();
  os::Rect r = os::windowRect(f);
  QRect g =
      insideWorkspace(QRect(r.x, r.y, std::max(r.width, hint.width()), std::max(r.height, hint.height())));
  sw->setGeometry(g);
  // A geometry that differs from the window system's rectangle is told back after the sync.
  if (g != QRect(r.x, r.y, r.width, r.height))
    afterSync.push_back([f, g] {
      if (os::isWindow(f)) os::moveWindow(f, g.x(), g.y(), g.width(), g.height());
    });
  dirty.insert(f);
}

QRect Renderer::Impl::insideWorkspace(QRect g) const {
  QSize room = area->viewport()->size();
  // A viewport below 200 by 150 is taken as not yet laid out, and the geometry is left unchanged.
  if (room.width() < 200 || room.height() < 150) return g;  // not laid out yet
  g.setWidth(std::min(g.width(), room.width()));
  g.setHeight(std::min(g.height(), room.height()));
  // Example: room 800 by 600 and a window at x 700, 300 wide: the width stays 300 and x is clamped
  // to 500.
  g.moveLeft(std::clamp(g.x(), 0, room.width() - g.width()));
  g.moveTop(std::clamp(g.y(), 0, room.height() - g.height()));
  return g;
}

void Renderer::Impl::createTopLevel(os::Hwnd h) {
  auto* top = new TopWindow(this, h);
  auto* layout = new QVBoxLayout(top);
  layout->setContentsMargins(0, 0, 0, 0);
  os::Hwnd content = h;
  // A frame with a client shows only its client inside the window.
  if (os::kind(h) == os::Kind::Frame && os::frameClient(h)) content = os::frameClient(h);
  layout->addWidget(render(content, h));
  top->setWindowTitle(qs(os::windowText(h)));
  topLevels[h] = top;
  back[top] = h;
  // Shown only when its visible flag is set; update keeps that flag followed afterwards.
  if (os::isVisibleFlag(h)) top->show();
}

QWidget* Renderer::Impl::render(os::Hwnd h, os::Hwnd root) {
  switch (os::kind(h)) {
    case os::Kind::Dialog:
      // Dialogs with a template are laid out in rows; dialogs without one are containers with
      // children at their window positions.
      return os::dialogTemplate(h) ? buildDialog(h, root) : buildContainer(h, root);
    case os::Kind::Window:
    case os::Kind::Frame:
    case os::Kind::MdiClient:
      return buildContainer(h, root);
    default: {
      os::ControlTemplate c;
      if (const os::ControlTemplate* t = os::controlTemplate(h)) c = *t;
      c.kind = os::kind(h);
      if (c.kind == os::Kind::Tab) c.items.clear();
      Binding& b = bind(c, h, root);
      // A tab control with no template is a tab window, whose pages syncTabs renders from page
      // windows.
      b.tabWindow = c.kind == os::Kind::Tab && !os::controlTemplate(h);
      // The cell is returned, so a field comes with its label.
      return b.cell;
    }
  }
}

QWidget* Renderer::Impl::buildContainer(os::Hwnd h, os::Hwnd root) {
  auto* w = new QWidget;
  os::Rect r = os::windowRect(h);
  // The container is at least the size of its window rectangle.
  w->setMinimumSize(r.width, r.height);
  for (os::Hwnd c : os::children(h)) {
    QWidget* cw = render(c, root);
    cw->setParent(w);
    os::Rect cr = os::windowRect(c);
    // A child is placed at its window rectangle but never made smaller than its size hint.
    cw->setGeometry(cr.x, cr.y, std::max(cr.width, cw->sizeHint().width()),
                    std::max(cr.height, cw->sizeHint().height()));
  }
  views[h] = View{w, root, false, nullptr};
  back[w] = h;
  return w;
}

QWidget* Renderer::Impl::buildDialog(os::Hwnd dlg, os::Hwnd root) {
  const os::DialogTemplate* t = os::dialogTemplate(dlg);
  const auto& ctl = t->controls();
  auto* top = new QWidget;
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(10, 10, 10, 10);
  topLayout->setSpacing(6);
  if (!t->headingText().empty()) {
    auto* heading = new QLabel(qs(t->headingText()));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    heading->setFont(f);
    topLayout->addWidget(heading);
  }

  // The control of each template entry.
  std::vector<os::Hwnd> made(ctl.size(), 0);
  // Template index to control handle, found by the template entry's position in the dialog's
  // controls array; entries without a window stay 0.
  for (os::Hwnd c : os::children(dlg))
    if (const os::ControlTemplate* ct = os::controlTemplate(c)) made[ct - ctl.data()] = c;

  // Containers: the dialog, each group box, each page of each tab control; within each, one
  // horizontal row per layout row.
  struct Container {
    QVBoxLayout* layout = nullptr;
    std::unordered_map<int, QHBoxLayout*> rows;
  };
  std::unordered_map<long long, Container> containers;
  // Packs the container kind (0 dialog, 1 group box, 2 tab page, 3 column) above bit 40, index + 1
  // from bit 16 and page + 1 below it, so -1 becomes 0; key(2, 5, 1) is 2 << 40 | 6 << 16 | 2.
  auto key = [](int kind, int index, int page) {
    return (static_cast<long long>(kind) << 40) | (static_cast<long long>(index + 1) << 16) | (page + 1);
  };
  containers[key(0, -1, -1)].layout = topLayout;
  // Rows are added in the order they are first used, so a row's place in its container follows the
  // first control placed in it, not its number.
  auto rowOf = [](Container& box, int row) -> QHBoxLayout* {
    auto it = box.rows.find(row);
    if (it != box.rows.end()) return it->second;
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    box.layout->addLayout(line);
    box.rows[row] = line;
    return line;
  };
  // A column of a block: a stack of rows in the block's row of the dialog, top-aligned.
  auto columnOf = [&](const os::ControlTemplate& c) -> Container& {
    // A column is keyed by its block and column index; its vertical layout sits in the dialog's
    // row numbered by the block, top-aligned beside its neighbours.
    Container& column = containers[key(3, c.columnBlock, c.columnIndex)];
    if (!column.layout) {
      QHBoxLayout* block = rowOf(containers[key(0, -1, -1)], c.columnBlock);
      column.layout = new QVBoxLayout;
      column.layout->setSpacing(6);
      block->addLayout(column.layout);
      block->setAlignment(column.layout, Qt::AlignTop);
      block->setSpacing(16);
    }
    return column;
  };
  auto containerOf = [&](const os::ControlTemplate& c) -> Container& {
    // A control in both a group box and a tab page goes into whichever container comes later in
    // the template, taken as the inner one.
    if (c.group >= 0 && c.group > c.tab) return containers[key(1, c.group, -1)];
    if (c.tab >= 0) return containers[key(2, c.tab, c.page)];
    if (c.columnBlock >= 0) return columnOf(c);
    return containers[key(0, -1, -1)];
  };

  std::unordered_set<QHBoxLayout*> growing;
  bool topGrows = false;
  for (std::size_t i = 0; i < ctl.size(); ++i) {
    const os::ControlTemplate& c = ctl[i];
    Container& box = containerOf(c);
    // Controls of a container that was never made (its own control had no window) have a null
    // layout and are skipped.
    if (!box.layout) continue;  // inside a container that could not be made
    QWidget* cell = nullptr;
    // Only entries with a window get a binding; a label without one becomes a plain QLabel with no
    // binding, so no sync ever updates it.
    if (made[i]) {
      Binding& b = bind(c, made[i], root);
      cell = b.cell;
      if (c.kind == os::Kind::GroupBox) {
        auto* inner = new QVBoxLayout(b.widget);
        inner->setSpacing(6);
        // Registered under the group's own template index, which is the group number its members
        // carry.
        containers[key(1, static_cast<int>(i), -1)].layout = inner;
      } else if (c.kind == os::Kind::Tab) {
        auto* tabs = static_cast<QTabWidget*>(b.widget.data());
        for (std::size_t p = 0; p < c.items.size(); ++p) {
          auto* page = new QWidget;
          auto* inner = new QVBoxLayout(page);
          inner->setSpacing(6);
          tabs->addTab(page, qs(c.items[p]));
          // Each page of a template tab control is a container of its own, keyed by the tab's
          // index and the page number.
          containers[key(2, static_cast<int>(i), static_cast<int>(p))].layout = inner;
        }
      }
    } else if (c.kind == os::Kind::Label) {
      cell = new QLabel(qs(c.label));  // fixed text without a window of its own
    }
    if (!cell) continue;
    // A grid or picture gets stretch in its row, and its row is marked to take vertical room.
    if (c.kind == os::Kind::Grid || c.kind == os::Kind::Picture) {
      // A grid or a picture takes the room the window gives it.
      QHBoxLayout* line = rowOf(box, c.row);
      line->addWidget(cell, 1);
      growing.insert(line);
    } else {
      rowOf(box, c.row)->addWidget(cell, 0, Qt::AlignVCenter);
    }
  }
  for (auto& [k, box] : containers) {
    (void)k;
    bool grows = false;
    // Growing rows take the vertical stretch; other rows get a trailing stretch so their controls
    // stay to the left.
    for (auto& [r, line] : box.rows) {
      (void)r;
      if (growing.count(line)) {
        box.layout->setStretchFactor(line, 1);
        grows = true;
      } else {
        line->addStretch(1);
      }
    }
    // A container with no growing row gets a bottom stretch, which holds its content at the top;
    // entries created by a lookup with no layout are skipped.
    if (box.layout && !grows) box.layout->addStretch(1);
    if (box.layout == topLayout) topGrows = grows;
  }
  auto* extras = new QHBoxLayout;
  // Controls added later go below the template's, above the closing stretch when there is one.
  topLayout->insertLayout(topGrows ? topLayout->count() : topLayout->count() - 1, extras);
  views[dlg] = View{top, root, true, extras};
  back[top] = dlg;
  return top;
}

void Renderer::Impl::addExtras() {
  for (auto& [h, v] : views) {
    if (!v.widget) continue;
    // Children not yet bound or viewed are rendered: into the extras row for template dialogs,
    // otherwise at their window rectangles.
    for (os::Hwnd c : os::children(h)) {
      if (controls.count(c) || views.count(c)) continue;
      QWidget* w = render(c, v.root);
      if (v.fromTemplate && v.extras) {
        v.extras->addWidget(w);
      } else {
        w->setParent(v.widget);
        os::Rect r = os::windowRect(c);
        w->setGeometry(r.x, r.y, std::max(r.width, w->sizeHint().width()),
                       std::max(r.height, w->sizeHint().height()));
        // Shown explicitly because the parent is already visible, and a widget added to a visible
        // parent stays hidden until shown.
        w->show();
      }
    }
  }
}

Binding& Renderer::Impl::bind(const os::ControlTemplate& c, os::Hwnd h, os::Hwnd root) {
  Binding b;
  b.h = h;
  b.root = root;
  b.kind = c.kind;
  auto withLabel = [&](QWidget* field, bool above) {
    // A grid is always wrapped, even with an empty label, so it has a label that syncControl can
    // fill later.
    if (c.label.empty() && c.kind != os::Kind::Grid) {
      b.cell = field;
      return;
    }
    auto* cell = new QWidget;
    // Lists, grids and pictures have the label above them; edits and combos have it beside them.
    QBoxLayout* l = above ? static_cast<QBoxLayout*>(new QVBoxLayout(cell)) : new QHBoxLayout(cell);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(above ? 2 : 6);
    b.label = new QLabel(qs(c.label));
    // The buddy lets the label's mnemonic move focus to the field.
    b.label->setBuddy(field);
    l->addWidget(b.label);
    l->addWidget(field, above ? 1 : 0);
    b.cell = cell;
  };
  switch (c.kind) {
    case os::Kind::Edit: {
      if (c.flags & os::ctl::Multiline) {
        auto* e = new QPlainTextEdit;
        e->setTabChangesFocus(true);
        // A multi-line edit is 10 to 80 characters wide, 40 by default, and four lines plus 12
        // pixels high.
        e->setFixedWidth(charsWidth(e, std::clamp(c.widthChars > 0 ? c.widthChars : 40, 10, 80)));
        e->setFixedHeight(e->fontMetrics().lineSpacing() * 4 + 12);
        b.widget = e;
        b.multiline = true;
      } else {
        auto* e = new QLineEdit;
        // Example: no width and a limit of 60 gives 40 characters; no limit gives 20; a limit of 2
        // gives 4.
        int chars = c.widthChars > 0 ? c.widthChars : std::clamp(c.limit > 0 ? c.limit : 20, 4, 40);
        if (c.flags & os::ctl::Date) chars += 2;  // digits are wider than the average character
        e->setFixedWidth(charsWidth(e, chars));
        if (c.flags & os::ctl::DigitsOnly)
          e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        if (c.flags & os::ctl::Password) e->setEchoMode(QLineEdit::Password);
        if (c.flags & os::ctl::Date) e->setPlaceholderText("MM/DD/YYYY");
        b.widget = e;
      }
      withLabel(b.widget, false);
      break;
    }
    case os::Kind::Check:
      b.widget = b.cell = new QCheckBox(qs(c.label));
      break;
    case os::Kind::Radio: {
      auto* r = new QRadioButton(qs(c.label));
      r->setAutoExclusive(false);  // the window system keeps the group
      b.widget = b.cell = r;
      break;
    }
    case os::Kind::Combo: {
      auto* cb = new QComboBox;
      cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      if (c.widthChars > 0) cb->setMinimumWidth(charsWidth(cb, c.widthChars));
      b.widget = cb;
      withLabel(cb, false);
      break;
    }
    case os::Kind::List: {
      auto* l = new QListWidget;
      l->setFixedHeight(120);
      l->setMinimumWidth(charsWidth(l, c.widthChars > 0 ? c.widthChars : 24));
      b.widget = l;
      withLabel(l, true);
      break;
    }
    case os::Kind::Button: {
      auto* p = new QPushButton(qs(c.label));
      p->setAutoDefault(false);  // Enter is the window system's to interpret
      // A lookup button beside its field is as small as its caption.
      if (c.label == "...") p->setFixedWidth(p->fontMetrics().horizontalAdvance("...") + 18);
      b.widget = b.cell = p;
      break;
    }
    case os::Kind::GroupBox:
      b.widget = b.cell = new QGroupBox(qs(c.label));
      break;
    case os::Kind::Grid: {
      auto* t = new GridTable;
      t->setSelectionMode(QAbstractItemView::SingleSelection);
      t->setSelectionBehavior(QAbstractItemView::SelectItems);
      t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                         QAbstractItemView::EditKeyPressed);
      // Tab is left to the event filter, so the window system decides where it goes.
      t->setTabKeyNavigation(false);
      t->setSortingEnabled(false);  // the window system sorts
      t->verticalHeader()->setVisible(false);
      t->horizontalHeader()->setSectionsClickable(true);
      t->setMinimumHeight(160);
      // The delegate is a child of the table and is destroyed with it.
      t->setItemDelegate(new GridDelegate(this, h, t));
      b.widget = t;
      withLabel(t, true);
      break;
    }
    case os::Kind::Tab: {
      auto* tw = new QTabWidget;
      b.widget = b.cell = tw;
      break;
    }
    case os::Kind::Picture: {
      auto* v = new PictureView;
      b.widget = v;
      withLabel(v, true);
      break;
    }
    case os::Kind::Label:
    default:
      // A label shows its window text; other unrecognised kinds show the template's label.
      b.widget = b.cell = new QLabel(qs(c.kind == os::Kind::Label ? os::windowText(h) : c.label));
      break;
  }
  // A control bound again replaces its earlier binding.
  auto& slot = controls[h] = std::move(b);
  back[slot.widget.data()] = h;
  // The filter is on the field, not the cell, so keys and focus of the field reach filter.
  slot.widget->installEventFilter(this);
  connectInput(slot);
  // Marked dirty so the next update fills the new widget from the window system.
  dirty.insert(h);
  return slot;
}

// ---- window system -> widgets --------------------------------------------------------------------

void Renderer::Impl::update(os::Hwnd h) {
  // Destroyed handles are skipped; removeDead deals with their widgets.
  if (!os::isWindow(h)) return;
  if (auto it = controls.find(h); it != controls.end()) syncControl(it->second);
  if (frames.count(h)) syncFrame(h);
  if (auto it = topLevels.find(h); it != topLevels.end() && it->second) {
    it->second->setWindowTitle(qs(os::windowText(h)));
    // Only a TopWindow follows the visible flag; a modal shell is shown and hidden by runModal.
    if (dynamic_cast<TopWindow*>(it->second.data())) it->second->setVisible(os::isVisibleFlag(h));
  }
}

void Renderer::Impl::syncControl(Binding& b) {
  if (!b.widget) return;
  os::Hwnd h = b.h;
  if (b.cell) {
    bool visible = os::isVisibleFlag(h);
    // Visibility is compared relative to the parent, so a hidden ancestor does not cause
    // setVisible on every pass.
    if (b.cell->isVisibleTo(b.cell->parentWidget()) != visible) b.cell->setVisible(visible);
    b.cell->setEnabled(os::isEnabledFlag(h));
  }
  if (b.label) {
    QString label = qs(os::controlLabel(h));
    if (b.label->text() != label) b.label->setText(label);
  }
  // The field's signals are blocked for the rest of this method, and unblocked when the blocker
  // goes out of scope.
  QSignalBlocker block(b.widget.data());
  switch (b.kind) {
    case os::Kind::Edit: {
      QString text = qs(os::controlText(h));
      bool ro = os::isReadOnly(h);
      if (auto* e = qobject_cast<QLineEdit*>(b.widget.data())) {
        if (e->text() != text) e->setText(text);
        e->setReadOnly(ro);
        int limit = os::textLimit(h);
        // A limit of zero means no limit and is shown as 32767, QLineEdit's own default maximum.
        e->setMaxLength(limit > 0 ? limit : 32767);
      } else if (auto* p = qobject_cast<QPlainTextEdit*>(b.widget.data())) {
        if (p->toPlainText() != text) p->setPlainText(text);
        p->setReadOnly(ro);
      }
      break;
    }
    case os::Kind::Check:
    case os::Kind::Radio: {
      auto* a = static_cast<QAbstractButton*>(b.widget.data());
      QString text = qs(os::windowText(h));
      if (a->text() != text) a->setText(text);
      a->setChecked(os::isChecked(h));
      break;
    }
    case os::Kind::Button:
    case os::Kind::Label: {
      QString text = qs(os::windowText(h));
      if (auto* a = qobject_cast<QAbstractButton*>(b.widget.data())) {
        if (a->text() != text) a->setText(text);
      } else if (auto* l = qobject_cast<QLabel*>(b.widget.data())) {
        if (l->text() != text) l->setText(text);
      }
      break;
    }
    case os::Kind::GroupBox:
      static_cast<QGroupBox*>(b.widget.data())->setTitle(qs(os::windowText(h)));
      break;
    case os::Kind::Combo: {
      auto* cb = static_cast<QComboBox*>(b.widget.data());
      auto items = os::listItems(h);
      // Items are compared first, and the list is rebuilt only when they differ.
      bool same = cb->count() == static_cast<int>(items.size());
      for (int i = 0; same && i < cb->count(); ++i) same = cb->itemText(i) == qs(items[i]);
      if (!same) {
        cb->clear();
        for (auto& item : items) cb->addItem(qs(item));
      }
      // A selection of -1 leaves no current item.
      cb->setCurrentIndex(os::listSelection(h));
      break;
    }
    case os::Kind::List: {
      auto* l = static_cast<QListWidget*>(b.widget.data());
      auto items = os::listItems(h);
      bool same = l->count() == static_cast<int>(items.size());
      for (int i = 0; same && i < l->count(); ++i) same = l->item(i)->text() == qs(items[i]);
      if (!same) {
        l->clear();
        for (auto& item : items) l->addItem(qs(item));
      }
      l->setCurrentRow(os::listSelection(h));
      break;
    }
    case os::Kind::Grid:
      syncGrid(b);
      break;
    case os::Kind::Tab:
      syncTabs(b);
      break;
    case os::Kind::Picture:
      static_cast<PictureView*>(b.widget.data())->setImage(os::picture(h));
      break;
    default:
      break;
  }
}

void Renderer::Impl::syncGrid(Binding& b) {
  auto* t = static_cast<QTableWidget*>(b.widget.data());
  os::Hwnd h = b.h;
  auto cols = os::gridColumns(h);
  if (!sameColumns(cols, b.columns)) {
    t->setColumnCount(static_cast<int>(cols.size()));
    QStringList headings;
    for (auto& c : cols) headings << qs(c.heading);
    t->setHorizontalHeaderLabels(headings);
    int shown = 0;
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
      t->setColumnHidden(i, cols[i].hidden);
      if (cols[i].width > 0) t->setColumnWidth(i, cols[i].width);
      // Sums the widths of visible columns, using Qt's current width where none is given.
      if (!cols[i].hidden) shown += cols[i].width > 0 ? cols[i].width : t->columnWidth(i);
    }
    // Room for every column the screen shows, up to a sensible width; beyond it, a scroll bar.
    int frame = 2 * t->frameWidth() + t->verticalScrollBar()->sizeHint().width();
    // Example: visible columns of 480 pixels plus a frame and scroll bar of 20 give a minimum of
    // 500; anything beyond 1000 is capped there and scrolls.
    t->setMinimumWidth(std::min(shown + frame, 1000));
    b.columns = cols;
  }
  int rows = os::gridRowCount(h);
  if (t->rowCount() != rows) t->setRowCount(rows);
  bool gridReadOnly = os::isReadOnly(h);
  // Every cell is read again each pass; items are created on first use and changed only when their
  // text or flags differ.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
      QString text = qs(os::gridCell(h, r, c));
      QTableWidgetItem* item = t->item(r, c);
      if (!item) {
        item = new QTableWidgetItem(text);
        t->setItem(r, c, item);
      } else if (item->text() != text) {
        item->setText(text);
      }
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      // A cell is editable only when neither the grid nor its column is read-only.
      if (!gridReadOnly && !cols[c].readOnly) flags |= Qt::ItemIsEditable;
      if (item->flags() != flags) item->setFlags(flags);
    }
  }
  os::GridCell cur = os::gridCurrent(h);
  bool editing = static_cast<GridTable*>(t)->editing();
  // The current cell is not moved while an editor is open, which would close it.
  if (!editing && (t->currentRow() != cur.row || t->currentColumn() != cur.column))
    t->setCurrentCell(cur.row, cur.column);
}

void Renderer::Impl::syncTabs(Binding& b) {
  auto* tw = static_cast<QTabWidget*>(b.widget.data());
  os::Hwnd h = b.h;
  int pages = os::tabPageCount(h);
  if (b.tabWindow) {
    // A tab window gets pages appended for each page beyond those it shows; pages are never
    // removed here.
    for (int i = tw->count(); i < pages; ++i) {
      os::Hwnd page = os::tabPageWindow(h, i);
      // A page without a window gets an empty widget.
      QWidget* w = page ? render(page, b.root) : new QWidget;
      tw->addTab(w, qs(os::tabPageLabel(h, i)));
    }
  }
  for (int i = 0; i < std::min(pages, tw->count()); ++i) {
    QString label = qs(os::tabPageLabel(h, i));
    if (tw->tabText(i) != label) tw->setTabText(i, label);
  }
  int cur = os::tabCurrent(h);
  // A current page outside the tabs shown is ignored.
  if (cur >= 0 && cur < tw->count() && tw->currentIndex() != cur) tw->setCurrentIndex(cur);
}

void Renderer::Impl::syncFrame(os::Hwnd f) {
  FrameWindow* sw = frames[f];
  if (!sw) return;
  QString title = qs(os::windowText(f));
  if (sw->windowTitle() != title) sw->setWindowTitle(title);
  bool visible = os::isVisibleFlag(f);
  // A hidden frame is hidden and nothing else is applied.
  if (!visible) {
    if (sw->isVisible()) sw->hide();
    return;
  }
  switch (os::showState(f)) {
    case os::ShowState::Minimized:
      if (!sw->isMinimized()) sw->showMinimized();
      break;
    case os::ShowState::Maximized:
      if (!sw->isMaximized()) sw->showMaximized();
      break;
    case os::ShowState::Normal: {
      // Restored first, then given the window system's rectangle cut to the workspace; a rectangle
      // that had to be cut is told back after the sync.
      if (sw->isMinimized() || sw->isMaximized() || !sw->isVisible()) sw->showNormal();
      os::Rect r = os::windowRect(f);
      QRect asked(r.x, r.y, r.width, r.height);
      QRect g = insideWorkspace(asked);
      if (sw->geometry() != g) sw->setGeometry(g);
      if (g != asked)
        afterSync.push_back([f, g] {
          if (os::isWindow(f)) os::moveWindow(f, g.x(), g.y(), g.width(), g.height());
        });
      break;
    }
  }
}

// A screen that shows more than it did (a row of fields made visible) gets the room it needs.
void Renderer::Impl::fitFrames() {
  for (auto& [f, sw] : frames) {
    if (!sw || !sw->widget() || !sw->isVisible() || sw->isMinimized() || sw->isMaximized()) continue;
    QSize need = sw->sizeHint();
    QRect g = sw->geometry();
    // Frames are only grown, never shrunk. Example: a 400 by 300 frame needing 500 by 250 becomes
    // 500 by 300, cut to the workspace.
    if (need.width() <= g.width() && need.height() <= g.height()) continue;
    QRect grown = insideWorkspace(
        QRect(g.topLeft(), QSize(std::max(need.width(), g.width()), std::max(need.height(), g.height()))));
    if (grown == g) continue;
    sw->setGeometry(grown);
    os::Hwnd frame = f;
    afterSync.push_back([frame, grown] {
      if (os::isWindow(frame)) os::moveWindow(frame, grown.x(), grown.y(), grown.width(), grown.height());
    });
  }
}

void Renderer::Impl::syncActive() {
  // Follows the window system's active MDI child; runs only after frame events.
  os::Hwnd top = os::mdiActive(os::mdiClient(mainFrame));
  auto it = frames.find(top);
  if (it == frames.end() || !it->second || !it->second->isVisible()) return;
  if (area->activeSubWindow() != it->second) area->setActiveSubWindow(it->second);
}

void Renderer::Impl::syncFocus() {
  os::Hwnd h = os::focus();
  auto it = controls.find(h);
  // Focus on a window that has no bound widget is not shown.
  if (it == controls.end() || !it->second.widget) return;
  QWidget* w = it->second.widget;
  // The sub-window holding the focused control is activated first.
  if (auto f = frames.find(it->second.root);
      f != frames.end() && f->second && f->second->isVisible() && area->activeSubWindow() != f->second)
    area->setActiveSubWindow(f->second);
  // The window system moves the focus for a key (Tab, Enter, a field exit) or a rule of the
  // screen, never for the mouse (a click gives the widget its focus first): drawn as keyboard
  // focus, so a button, check box or radio reached that way shows it.
  // A grid's open cell editor is inside the grid: it keeps the focus while the person types.
  QWidget* has = QApplication::focusWidget();
  if (!w->hasFocus() && !(has && w->isAncestorOf(has))) w->setFocus(Qt::TabFocusReason);
  // The view follows the focus: a field scrolled out of sight comes into it.
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
      // Only the nearest enclosing scroll area is scrolled, keeping a 16-pixel margin round the
      // field.
      scroll->ensureWidgetVisible(w, 16, 16);
      break;
    }
}

// ---- widgets -> window system --------------------------------------------------------------------

void Renderer::Impl::connectInput(Binding& b) {
  os::Hwnd h = b.h;
  QWidget* w = b.widget;
  switch (b.kind) {
    case os::Kind::Edit:
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // textEdited fires only for the person's typing, not for setText; it marks the root as
        // typed into and sends the whole text.
        QObject::connect(e, &QLineEdit::textEdited, this, [this, h, root = b.root](const QString& text) {
          typedIn.insert(root);
          std::string typed = text.toStdString();
          act(h, [h, typed] { return os::user::type(h, typed); });
        });
      } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QObject::connect(p, &QPlainTextEdit::textChanged, this, [this, h, p] {
          // textChanged also fires for setPlainText, hence the check; the action is deferred to
          // the next pass.
          if (syncing) return;
          std::string typed = p->toPlainText().toStdString();
          act(
              h, [h, typed] { return os::user::type(h, typed); }, false);
        });
      }
      break;
    case os::Kind::Check:
    case os::Kind::Radio:
    case os::Kind::Button:
      QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, this,
                       [this, h] { act(h, [h] { return os::user::click(h); }); });
      break;
    case os::Kind::Combo:
      // activated fires only for the person's choice, not for setCurrentIndex.
      QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, this,
                       [this, h](int i) { act(h, [h, i] { return os::user::choose(h, i); }); });
      break;
    case os::Kind::List: {
      auto* l = static_cast<QListWidget*>(w);
      QObject::connect(l, &QListWidget::currentRowChanged, this, [this, h](int row) {
        // currentRowChanged also fires for changes made by sync and gives -1 when the list is
        // cleared; both are ignored.
        if (syncing || row < 0) return;
        act(
            h, [h, row] { return os::user::choose(h, row); }, false);
      });
      QObject::connect(l, &QListWidget::itemDoubleClicked, this, [this, h, l](QListWidgetItem* item) {
        int row = l->row(item);
        act(
            h, [h, row] { return os::user::doubleClick(h, row); }, false);
      });
      break;
    }
    case os::Kind::Grid: {
      auto* t = static_cast<QTableWidget*>(w);
      QObject::connect(t, &QTableWidget::currentCellChanged, this, [this, h](int r, int c, int, int) {
        // Changes of the current cell made by sync, and a cell of -1, are not sent.
        if (syncing || r < 0 || c < 0) return;
        act(
            h, [h, r, c] { return os::user::gridClick(h, r, c); }, false);
      });
      QObject::connect(t, &QTableWidget::cellDoubleClicked, this, [this, h](int r, int c) {
        act(
            h, [h, r, c] { return os::user::gridDoubleClick(h, r, c); }, false);
      });
      QObject::connect(t, &QTableWidget::itemChanged, this, [this, h](QTableWidgetItem* item) {
        // itemChanged also fires when sync sets a cell's text; that is ignored.
        if (syncing) return;
        int r = item->row(), c = item->column();
        std::string text = item->text().toStdString();
        act(
            h, [h, r, c, text] { return os::user::gridEdit(h, r, c, text); }, false);
      });
      QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, h](int c) {
        // A heading click goes to the window system, which does the sorting.
        act(
            h, [h, c] { return os::user::headerClick(h, c); }, false);
      });
      break;
    }
    case os::Kind::Tab:
      QObject::connect(static_cast<QTabWidget*>(w), &QTabWidget::currentChanged, this, [this, h](int i) {
        if (syncing || i < 0) return;
        act(
            h, [h, i] { return os::user::selectTab(h, i); }, false);
      });
      break;
    default:
      break;
  }
}

os::Key Renderer::Impl::keyOf(const Binding& b, QKeyEvent* k) const {
  int key = k->key();
  // The keypad modifier is dropped so keypad Enter and arrows count as the ordinary keys.
  Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
  // Shift+Tab is checked before the modifier test below, which would otherwise turn it into None.
  if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && (mods & Qt::ShiftModifier))) return os::Key::ShiftTab;
  // With Ctrl, Alt or Meta the key is left to Qt.
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return os::Key::None;
  bool grid = b.kind == os::Kind::Grid;
  bool line = b.kind == os::Kind::Edit && !b.multiline;
  bool list = b.kind == os::Kind::Combo || b.kind == os::Kind::List;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // In a multi-line edit Enter stays with the widget and starts a new line.
      return b.multiline ? os::Key::None : os::Key::Enter;
    case Qt::Key_Tab:
      return os::Key::Tab;
    case Qt::Key_Escape:
      return os::Key::Escape;
    case Qt::Key_Up:
      // Arrows and page keys go to the window system only for grids, single-line edits, combos and
      // lists; elsewhere Qt handles them.
      return grid || line || list ? os::Key::Up : os::Key::None;
    case Qt::Key_Down:
      return grid || line || list ? os::Key::Down : os::Key::None;
    case Qt::Key_PageUp:
      return grid || line || list ? os::Key::PageUp : os::Key::None;
    case Qt::Key_PageDown:
      return grid || line || list ? os::Key::PageDown : os::Key::None;
    case Qt::Key_Left:
      return grid ? os::Key::Left : os::Key::None;
    case Qt::Key_Right:
      return grid ? os::Key::Right : os::Key::None;
    case Qt::Key_Home:
      return grid ? os::Key::Home : os::Key::None;
    case Qt::Key_End:
      return grid ? os::Key::End : os::Key::None;
    case Qt::Key_Delete:
      return grid ? os::Key::Delete : os::Key::None;
    case Qt::Key_Insert:
      return grid ? os::Key::Insert : os::Key::None;
    case Qt::Key_Space:
      return b.kind == os::Kind::Button || b.kind == os::Kind::Check || b.kind == os::Kind::Radio
                 ? os::Key::Space
                 : os::Key::None;
    default:
      break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    // F2 edits a grid cell and F4 opens a drop-down list, as people expect of them.
    if ((grid && key == Qt::Key_F2) || (b.kind == os::Kind::Combo && key == Qt::Key_F4)) return os::Key::None;
    // F1 to F12 map in order onto the window system's keys from F1; F5 becomes F1 + 4.
    return static_cast<os::Key>(static_cast<int>(os::Key::F1) + (key - Qt::Key_F1));
  }
  return os::Key::None;
}

bool Renderer::Impl::mnemonic(const Binding& from, const QKeyEvent* k, bool run) {
  // Only Alt alone with a key below Qt::Key_Escape, where Qt's character keys lie, is a mnemonic.
  if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || k->key() >= Qt::Key_Escape) return false;
  QKeySequence pressed(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(k->key())));
  struct Target {
    os::Hwnd h;
    int page = -1;  // a page of a tab control
  };
  std::vector<Target> targets;
  for (auto& [h, b] : controls) {
    // Only visible, enabled controls of the same screen as the focused control are searched.
    if (b.root != from.root || !b.widget || !b.widget->isVisible() || !b.widget->isEnabled()) continue;
    if (auto* a = qobject_cast<QAbstractButton*>(b.widget.data())) {
      if (QKeySequence::mnemonic(a->text()) == pressed) targets.push_back({h});
    } else if (b.label && b.label->isVisible() && QKeySequence::mnemonic(b.label->text()) == pressed) {
      targets.push_back({h});
    } else if (auto* tw = qobject_cast<QTabWidget*>(b.widget.data())) {
      for (int i = 0; i < tw->count(); ++i)
        if (tw->isTabEnabled(i) && QKeySequence::mnemonic(tw->tabText(i)) == pressed)
          targets.push_back({h, i});
    }
  }
  if (targets.empty()) return false;
  // A ShortcutOverride only asks whether the screen has such a control; nothing acts.
  if (!run) return true;
  // Template order is creation order, which is handle order.
  std::sort(targets.begin(), targets.end(),
            [](const Target& a, const Target& b) { return a.h != b.h ? a.h < b.h : a.page < b.page; });
  // A single match acts at once: a tab page is selected, a button clicked through Qt, anything
  // else sent a click.
  if (targets.size() == 1) {
    Target t = targets.front();
    Binding& b = controls[t.h];
    if (t.page >= 0)
      act(t.h, [t] { return os::user::selectTab(t.h, t.page); });
    else if (auto* a = qobject_cast<QAbstractButton*>(b.widget.data()))
      a->click();  // as a click: the screen hears it through the button's own signal
    else
      act(t.h, [t] { return os::user::click(t.h); });
    return true;
  }
  // Several controls of the screen share the letter: each press goes on to the next of them.
  os::Hwnd cur = os::focus();
  // Several matches go in turn, starting after the focused handle and wrapping: with matches 10,
  // 14 and 20 and focus on 14, the press goes to 20; with focus on 20, to 10.
  auto next = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.h > cur; });
  Target t = next == targets.end() ? targets.front() : *next;
  os::Kind kind = controls[t.h].kind;
  act(t.h, [t, kind] {
    // Of several matches, buttons and radios only get the focus, so repeated presses move on
    // without acting; check boxes are sent a tick.
    if (kind == os::Kind::Check) return os::user::tick(t.h, os::isChecked(t.h));
    if (kind == os::Kind::Button || kind == os::Kind::Radio) {
      os::setFocus(t.h);
      return os::Status::Ok;
    }
    return os::user::click(t.h);
  });
  return true;
}

bool Renderer::Impl::filter(QObject* o, QEvent* e) {
  // Events are not acted on while the renderer changes widgets.
  if (syncing) return false;
  auto bit = back.find(o);
  if (bit == back.end()) return false;
  auto cit = controls.find(bit->second);
  // Only widgets of bound controls are filtered; views and sub-windows pass through.
  if (cit == controls.end()) return false;
  Binding& b = cit->second;
  os::Hwnd h = b.h;
  switch (e->type()) {
    case QEvent::ShortcutOverride:
      // The screen's own Alt+letter comes to it as a key, before the host's menu bar sees it.
      if (mnemonic(b, static_cast<QKeyEvent*>(e), false)) {
        e->accept();
        return true;
      }
      return false;
    case QEvent::KeyPress: {
      if (mnemonic(b, static_cast<QKeyEvent*>(e), true)) return true;
      os::Key key = keyOf(b, static_cast<QKeyEvent*>(e));
      if (key == os::Key::None) return false;
      // Escape on a modal dialog the person typed into asks first; a No swallows the key.
      if (key == os::Key::Escape && !confirmDiscard(b.root, b.widget)) return true;
      if (b.kind == os::Kind::Grid)
        act(h, [h, key] { return os::user::gridKey(h, key); });
      else
        act(h, [h, key] { return os::user::key(h, key); });
      // Keys the window system takes are consumed, so the widget does not act on them as well.
      return true;
    }
    case QEvent::KeyRelease: {
      // A push button or check box would act on the release of Space by itself.
      auto* k = static_cast<QKeyEvent*>(e);
      return k->key() == Qt::Key_Space &&
             (b.kind == os::Kind::Button || b.kind == os::Kind::Check || b.kind == os::Kind::Radio);
    }
    case QEvent::FocusIn: {
      auto reason = static_cast<QFocusEvent*>(e)->reason();
      bool byPerson =
          reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
      // Buttons, check boxes and radios act on their click, which brings the focus along.
      bool clickable = b.kind == os::Kind::Button || b.kind == os::Kind::Check || b.kind == os::Kind::Radio;
      // Focus gained by the mouse or Tab on a field or list is told as a click on the next pass;
      // focus that syncFocus sets already matches os::focus, so it is not echoed back.
      if (byPerson && !clickable && os::focus() != h) later(h, [h] { return os::user::click(h); });
      return false;
    }
    default:
      return false;
  }
}

bool Renderer::Impl::confirmDiscard(os::Hwnd dlg, QWidget* over) {
  bool modal = std::any_of(modalLoops.begin(), modalLoops.end(), [&](auto& m) { return m.first == dlg; });
  // Asks only while the dialog's modal loop runs, something was typed, and the dialog still exists
  // and has not ended.
  if (!modal || !typedIn.count(dlg) || !os::isWindow(dlg) || os::dialogEnded(dlg)) return true;
  QMessageBox box(QMessageBox::Question, qs(os::windowText(dlg)), tr("Discard what you typed?"),
                  QMessageBox::Yes | QMessageBox::No, over ? over->window() : nullptr);
  // No is the default, so Enter keeps what was typed.
  box.setDefaultButton(QMessageBox::No);
  if (box.exec() != QMessageBox::Yes) return false;
  // Forgotten after a Yes, so a second Escape does not ask again.
  typedIn.erase(dlg);
  return true;
}

// ---- Renderer ------------------------------------------------------------------------------------

Renderer::Renderer(QMdiArea* area) : d(std::make_unique<Impl>()) {
  d->area = area;
  QObject::connect(area, &QMdiArea::subWindowActivated, d.get(), [this](QMdiSubWindow* sw) {
    // Activations made by sync are ignored.
    if (d->syncing || !sw) return;
    auto it = d->back.find(sw);
    if (it == d->back.end()) return;
    os::Hwnd f = it->second;
    // Activating a screen puts the focus back where it was in it; only leaving a field by
    // clicking another one is a field exit.
    if (os::isWindow(f) && !os::isDescendant(f, os::focus())) os::setFocus(f);
    // A sync follows so the widgets show the focus the window system now has.
    d->schedule();
  });
}

Renderer::~Renderer() {
  for (auto& [f, sw] : d->frames)
    if (sw) sw->allowClose = true;
  for (auto& [h, w] : d->topLevels)
    if (auto* t = dynamic_cast<TopWindow*>(w.data())) {
      t->allowClose = true;
      // Separate windows have no parent widget, so they are deleted here; the dynamic cast leaves
      // out a modal shell.
      delete t;
    }
}

void Renderer::setMainFrame(os::Hwnd frame) {
  d->mainFrame = frame;
  // A new main frame makes the next sync look for new windows again.
  d->structure = true;
  d->schedule();
}

os::Hwnd Renderer::mainFrame() const {
  return d->mainFrame;
}

void Renderer::windowEvent(os::Hwnd h, os::WindowEvent e) {
  // Creation and destruction make the next sync walk the window tree; other events only refresh
  // the handle.
  if (e == os::WindowEvent::Created || e == os::WindowEvent::Destroyed) d->structure = true;
  if (e == os::WindowEvent::ZOrder || e == os::WindowEvent::Focus || e == os::WindowEvent::State)
    d->frameEvents = true;
  d->dirty.insert(h);
  d->schedule();
}

void Renderer::sync() {
  d->sync();
}

void Renderer::onScreenMoved(std::function<void(int x, int y)> hook) {
  d->screenMoved = std::move(hook);
}

void Renderer::workspaceResized() {
  // Every frame is marked dirty so syncFrame cuts each one to the new workspace.
  for (auto& [f, sw] : d->frames) d->dirty.insert(f);
  d->schedule();
}

int Renderer::runModal(os::Hwnd dlg, QWidget* parent) {
  if (!os::isWindow(dlg)) return os::IdCancel;
  // Pending changes are shown before the dialog appears.
  d->sync();
  ModalShell shell(d.get(), dlg, parent);
  shell.setWindowTitle(QString::fromStdString(os::windowText(dlg)));
  auto* layout = new QVBoxLayout(&shell);
  layout->setContentsMargins(0, 0, 0, 0);
  ++d->syncing;
  // The counter is raised while the dialog is rendered, so anything its widgets do as they are
  // built is not acted on.
  layout->addWidget(d->render(dlg, dlg));
  --d->syncing;
  // The topLevels entry, together with the modal loop, keeps removeDead from dropping the shell
  // and lets view find it.
  d->topLevels[dlg] = &shell;
  d->back[&shell] = dlg;
  QEventLoop loop;
  d->modalLoops.emplace_back(dlg, &loop);
  shell.setModal(true);
  shell.show();
  // This sync fills the new controls, which bind marked dirty.
  d->sync();
  // Ended by a timer or a posted message as well as by the person.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, d.get(), [this] {
    os::processPosted();
    d->checkModal();
  });
  // Polled every 50 ms, so a dialog ended by a timer or a posted message also leaves the loop.
  poll.start(50);
  // The loop is not entered when the dialog ended during the sync above.
  if (os::isWindow(dlg) && !os::dialogEnded(dlg)) loop.exec();
  poll.stop();
  // Only this call's entry is removed; outer modal loops stay.
  d->modalLoops.erase(
      std::remove_if(d->modalLoops.begin(), d->modalLoops.end(), [&](auto& m) { return m.second == &loop; }),
      d->modalLoops.end());
  // The dialog's bindings, typed mark, top-level entry and back entry are all removed before the
  // shell goes off runModal's stack.
  d->dropRoot(dlg);
  d->typedIn.erase(dlg);
  d->topLevels.erase(dlg);
  d->back.erase(&shell);
  shell.hide();
  // The dialog's result when it ended; IdCancel when it was destroyed or never ended.
  return os::isWindow(dlg) && os::dialogEnded(dlg) ? os::dialogResult(dlg) : os::IdCancel;
}

QMdiArea* Renderer::mdiArea() const {
  return d->area;
}

QMdiSubWindow* Renderer::subWindow(os::Hwnd frame) const {
  auto it = d->frames.find(frame);
  // Null for a handle that has no sub-window.
  return it == d->frames.end() ? nullptr : it->second.data();
}

QWidget* Renderer::widget(os::Hwnd control) const {
  auto it = d->controls.find(control);
  return it == d->controls.end() ? nullptr : it->second.widget.data();
}

QWidget* Renderer::view(os::Hwnd window) const {
  // A separate or modal window is found before a view of the same handle.
  if (auto it = d->topLevels.find(window); it != d->topLevels.end()) return it->second.data();
  if (auto it = d->views.find(window); it != d->views.end()) return it->second.widget.data();
  return nullptr;
}

os::Hwnd Renderer::hwndOf(const QWidget* w) const {
  auto it = d->back.find(w);
  // 0 for a widget that is not bound.
  return it == d->back.end() ? 0 : it->second;
}

}  // namespace desk
