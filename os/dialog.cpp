/*
 * Builds dialog templates and creates dialogs from them. The builder appends controls to one flat
 * vector, tagging each with its row, column, group box, tab page and column block, and collects
 * misuse as error strings instead of failing. problems() adds repeated identifiers and other
 * structural faults. makeDialog refuses any template with problems. It copies the template into a
 * shared const copy, computes rough pixel rectangles, and creates the dialog window with one child
 * per control. It then sends InitDialog and picks the default focus. runDialog wraps this in a
 * modal run that disables the owner's top window, and tab order follows the dialog's children in
 * template order.
 */
#include "os/dialog.h"

#include <algorithm>
#include <set>

#include "os/controls.h"
#include "os/desktop.h"
#include "os/window_impl.h"

namespace os {

using detail::find;

// ---- template ----------------------------------------------------------------------------------

DialogTemplate::DialogTemplate(std::string title) : title_(std::move(title)) {}

DialogTemplate& DialogTemplate::heading(std::string text) {
  heading_ = std::move(text);
  return *this;
}

DialogTemplate& DialogTemplate::row() {
  // Advances only when the current row already holds a control, so back-to-back row() calls never
  // leave empty rows; group() and tabs() rely on this when they call it twice.
  if (nextColumn_ > 0) {
    ++row_;
    nextColumn_ = 0;
  }
  return *this;
}

ControlTemplate& DialogTemplate::add(Kind kind, int id, std::string label, std::uint32_t flags) {
  ControlTemplate c;
  c.id = id;
  c.kind = kind;
  c.label = std::move(label);
  // GroupStart is cleared from caller flags so that only radio() decides where a radio group
  // begins.
  c.flags = flags & ~ctl::GroupStart;
  c.row = row_;
  c.column = nextColumn_++;
  c.group = openGroup_;
  c.columnBlock = openColumns_;
  // columnIndex is only meaningful inside a column block; outside one it stays -1.
  c.columnIndex = openColumns_ >= 0 ? column_ : -1;
  if (openTabs_ >= 0) {
    // The control is still added, with page -1, and the recorded error makes problems() non-empty,
    // so no dialog can be made from this template.
    if (openPage_ < 0)
      errors_.push_back("control " + std::to_string(id) + " is on a tab control before any page()");
    c.tab = openTabs_;
    c.page = openPage_;
  }
  controls_.push_back(std::move(c));
  // The reference points into controls_ and is only valid until the next push_back, so callers use
  // it at once.
  return controls_.back();
}

ControlTemplate* DialogTemplate::last() {
  if (controls_.empty()) {
    // Returning null makes every modifier a no-op here; the error surfaces later through
    // problems().
    errors_.push_back("a modifier was used before any control");
    return nullptr;
  }
  return &controls_.back();
}

DialogTemplate& DialogTemplate::label(int id, std::string text) {
  add(Kind::Label, id, std::move(text), 0);
  return *this;
}

DialogTemplate& DialogTemplate::edit(int id, std::string label, int limit, std::uint32_t flags) {
  // A negative limit is clamped to 0, which means no limit.
  add(Kind::Edit, id, std::move(label), flags).limit = std::max(0, limit);
  return *this;
}

DialogTemplate& DialogTemplate::number(int id, std::string label, int limit, std::uint32_t flags) {
  return edit(id, std::move(label), limit, flags | ctl::DigitsOnly);
}

DialogTemplate& DialogTemplate::date(int id, std::string label, std::uint32_t flags) {
  return edit(id, std::move(label), 10, flags | ctl::Date);
}

DialogTemplate& DialogTemplate::hiddenField(int id, int limit) {
  // Invisible fields take no room in the layout.
  int column = nextColumn_;
  // Restoring nextColumn_ and setting column -1 removes the field from the layout and from
  // rowControls(). The next visible control takes the slot, and a row holding only hidden fields
  // is not advanced by row().
  edit(id, {}, limit, ctl::Hidden);
  nextColumn_ = column;
  controls_.back().column = -1;
  return *this;
}

DialogTemplate& DialogTemplate::check(int id, std::string label, std::uint32_t flags) {
  add(Kind::Check, id, std::move(label), flags);
  return *this;
}

DialogTemplate& DialogTemplate::radio(int id, std::string label, std::uint32_t flags) {
  // A radio continues the previous group only when the control just before it is a radio on the
  // same tab and page and NewGroup is not set. Any other control in between, even a label, starts
  // a new group.
  bool continues = !controls_.empty() && controls_.back().kind == Kind::Radio && !(flags & ctl::NewGroup) &&
                   controls_.back().tab == (openPage_ >= 0 ? openTabs_ : -1) &&
                   controls_.back().page == openPage_;
  ControlTemplate& c = add(Kind::Radio, id, std::move(label), flags);
  if (!continues) c.flags |= ctl::GroupStart;
  return *this;
}

DialogTemplate& DialogTemplate::combo(int id, std::string label, std::vector<std::string> items,
                                      std::uint32_t flags) {
  add(Kind::Combo, id, std::move(label), flags).items = std::move(items);
  return *this;
}

DialogTemplate& DialogTemplate::list(int id, std::string label, std::vector<std::string> items,
                                     std::uint32_t flags) {
  add(Kind::List, id, std::move(label), flags).items = std::move(items);
  return *this;
}

DialogTemplate& DialogTemplate::picture(int id, std::string label, std::uint32_t flags) {
  add(Kind::Picture, id, std::move(label), flags);
  return *this;
}

DialogTemplate& DialogTemplate::button(int id, std::string caption, std::uint32_t flags) {
  add(Kind::Button, id, std::move(caption), flags);
  return *this;
}

DialogTemplate& DialogTemplate::grid(int id, std::string label, std::vector<GridColumn> columns,
                                     std::uint32_t flags) {
  ControlTemplate& c = add(Kind::Grid, id, std::move(label), flags);
  if (columns.empty()) errors_.push_back("grid " + std::to_string(id) + " has no columns");
  c.columns = std::move(columns);
  // Editable grids get the "NEW" entry-row marker by default; a ReadOnly grid keeps an empty
  // marker and so has no entry row.
  if (!(flags & ctl::ReadOnly)) c.entryMarker = "NEW";
  return *this;
}

DialogTemplate& DialogTemplate::entryMarker(std::string marker) {
  // Searches backwards, so the marker goes to the most recent grid even when other controls were
  // added after it.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if (it->kind == Kind::Grid) {
      it->entryMarker = std::move(marker);
      return *this;
    }
  }
  errors_.push_back("entryMarker() without a grid");
  return *this;
}

DialogTemplate& DialogTemplate::group(std::string label, int id) {
  row();
  add(Kind::GroupBox, id, std::move(label), 0);
  // openGroup_ holds the group box's index in controls_; add() copies it into the group field of
  // every control until endGroup().
  openGroup_ = static_cast<int>(controls_.size()) - 1;
  // The row() after the box puts the group's contents on rows below it.
  row();
  return *this;
}

DialogTemplate& DialogTemplate::endGroup() {
  if (openGroup_ < 0) errors_.push_back("endGroup() without group()");
  openGroup_ = -1;
  return row();
}

DialogTemplate& DialogTemplate::columns() {
  if (openColumns_ >= 0 || openGroup_ >= 0 || openTabs_ >= 0)
    errors_.push_back("columns() inside columns, a group or a tab control");
  row();
  // The block is identified by its first row number. Every control inside records it as
  // columnBlock, and the layout uses it to tell one block from the next.
  openColumns_ = row_;
  column_ = 0;
  return *this;
}

DialogTemplate& DialogTemplate::nextColumn() {
  if (openColumns_ < 0) errors_.push_back("nextColumn() without columns()");
  if (openGroup_ >= 0) errors_.push_back("nextColumn() inside a group");
  // The new column index plus a fresh row makes the layout move later rows to the right and back
  // up to the block's top.
  ++column_;
  return row();
}

DialogTemplate& DialogTemplate::endColumns() {
  if (openColumns_ < 0) errors_.push_back("endColumns() without columns()");
  if (openGroup_ >= 0) errors_.push_back("endColumns() inside a group");
  openColumns_ = -1;
  column_ = -1;
  return row();
}

DialogTemplate& DialogTemplate::tabs(int id) {
  if (openTabs_ >= 0) errors_.push_back("tabs(" + std::to_string(id) + ") inside another tab control");
  row();
  add(Kind::Tab, id, {}, 0);
  // The tab control's index is stored so that page() can append page labels to its items and add()
  // can tag controls with it.
  openTabs_ = static_cast<int>(controls_.size()) - 1;
  // No page is open yet, so controls added now are reported as errors by add().
  openPage_ = -1;
  return row();
}

DialogTemplate& DialogTemplate::page(std::string label) {
  if (openTabs_ < 0) {
    errors_.push_back("page(\"" + label + "\") outside tabs()");
    return *this;
  }
  // Each page starts on a fresh row; the layout detects a page change from the first control of a
  // row.
  row();
  auto& items = controls_[openTabs_].items;
  items.push_back(std::move(label));
  // A page's index is the position of its label among the tab control's items.
  openPage_ = static_cast<int>(items.size()) - 1;
  return *this;
}

DialogTemplate& DialogTemplate::endTabs() {
  if (openTabs_ < 0) errors_.push_back("endTabs() without tabs()");
  openTabs_ = -1;
  openPage_ = -1;
  return row();
}

DialogTemplate& DialogTemplate::standardButtons(const StandardButtons& o) {
  row();
  button(btn::Accept, "&Accept");
  button(btn::New, "&New");
  button(btn::Find, o.find);
  // Next, Previous and Delete start disabled.
  button(btn::Next, "Ne&xt", ctl::Disabled);
  button(btn::Previous, "&Previous", ctl::Disabled);
  button(btn::Delete, "&Delete", ctl::Disabled);
  button(btn::Close, o.close);
  if (o.comments) button(btn::Comments, "Co&mments");
  return row();
}

DialogTemplate& DialogTemplate::readOnly() {
  if (auto* c = last()) c->flags |= ctl::ReadOnly;
  return *this;
}
DialogTemplate& DialogTemplate::hide() {
  if (auto* c = last()) c->flags |= ctl::Hidden;
  return *this;
}
DialogTemplate& DialogTemplate::disable() {
  if (auto* c = last()) c->flags |= ctl::Disabled;
  return *this;
}
DialogTemplate& DialogTemplate::digitsOnly() {
  if (auto* c = last()) c->flags |= ctl::DigitsOnly;
  return *this;
}
DialogTemplate& DialogTemplate::widthChars(int chars) {
  if (auto* c = last()) c->widthChars = std::max(0, chars);
  return *this;
}
DialogTemplate& DialogTemplate::defaultButton() {
  if (auto* c = last()) c->flags |= ctl::DefaultButton;
  return *this;
}

const ControlTemplate* DialogTemplate::find(int id) const {
  // Id 0 never matches, since fixed labels may all share it.
  if (id == 0) return nullptr;
  for (auto& c : controls_)
    if (c.id == id) return &c;
  return nullptr;
}

std::vector<const ControlTemplate*> DialogTemplate::rowControls(int row) const {
  std::vector<const ControlTemplate*> out;
  for (auto& c : controls_)
    if (c.row == row && c.column >= 0) out.push_back(&c);
  return out;
}

std::vector<std::string> DialogTemplate::problems() const {
  std::vector<std::string> out = errors_;
  std::set<int> seen;
  for (auto& c : controls_) {
    // Ids 0 and -1 may repeat freely; every other id must be unique within the template.
    if (c.id == 0 || c.id == -1) continue;
    if (!seen.insert(c.id).second)
      out.push_back("identifier " + std::to_string(c.id) + " is used twice in \"" + title_ + "\"");
  }
  // A column block still open when the template is used counts as a problem.
  if (openColumns_ >= 0) out.push_back("columns() without endColumns() in \"" + title_ + "\"");
  for (auto& c : controls_)
    if (c.kind == Kind::Tab && c.items.empty())
      out.push_back("tab control " + std::to_string(c.id) + " has no pages");
  return out;
}

// ---- dialogs -----------------------------------------------------------------------------------

namespace {

// A rough layout in pixels, so that windows have sensible sizes without a renderer.
int controlWidth(const ControlTemplate& c) {
  // Worked example: edit "Name" with limit 80 gives chars = clamp(80, 4, 40) = 40 and labelW = 28,
  // so the width is 28 + 8 + 320 = 356. Edit "Reference" with limit 3 gives chars 4, so the width
  // is 63 + 8 + 32 = 103. widthChars overrides the limit.
  int chars = c.widthChars > 0 ? c.widthChars : std::clamp(c.limit > 0 ? c.limit : 20, 4, 40);
  int labelW = static_cast<int>(c.label.size()) * 7;
  switch (c.kind) {
    case Kind::Edit:
    case Kind::Combo:
      return (c.label.empty() ? 0 : labelW + 8) + chars * 8;
    case Kind::Check:
    case Kind::Radio:
      return labelW + 24;
    case Kind::Button:
      // Buttons are never narrower than 88 pixels.
      return std::max(88, labelW + 16);
    case Kind::Grid:
    case Kind::GroupBox:
    case Kind::Tab:
      return 600;
    case Kind::List:
      return 200;
    case Kind::Picture:
      return 320;
    default:
      return labelW + 8;
  }
}

int controlHeight(const ControlTemplate& c) {
  switch (c.kind) {
    case Kind::Grid:
      return 200;
    case Kind::List:
      return 120;
    case Kind::Picture:
      return 240;
    case Kind::Edit:
      // Multiline edits are four times the height of a single-line one.
      return (c.flags & ctl::Multiline) ? 96 : 24;
    case Kind::Button:
      return 26;
    default:
      return 24;
  }
}

Hwnd makeDialog(const DialogTemplate& t, Hwnd parent, Hwnd owner, bool modal, WndProc proc,
                std::intptr_t param, std::string_view className) {
  auto problems = t.problems();
  if (!problems.empty()) {
    std::string all;
    // All problems are joined with "; " into one lastError message, and no window is created.
    for (auto& p : problems) all += (all.empty() ? "" : "; ") + p;
    detail::setError("dialog \"" + t.title() + "\" cannot be made: " + all);
    return 0;
  }
  // A zero parent or owner means none; a nonzero one must name an existing window.
  if ((parent && !isWindow(parent)) || (owner && !isWindow(owner))) {
    detail::setError("dialog \"" + t.title() + "\": the parent or owner window does not exist");
    return 0;
  }
  // The dialog keeps this shared copy, so it outlives the caller's template, and controlTemplate()
  // points into it.
  auto tmpl = std::make_shared<const DialogTemplate>(t);

  // Lay out rows top to bottom, controls left to right; the rows of a column stack beside the
  // columns before it, from the top of their block. The pages of a tab control share one area:
  // each page starts where the first did, and what follows the tab control starts below its
  // tallest page.
  std::vector<Rect> rects(tmpl->controls().size());
  // A heading reserves the top 40 pixels; the width never drops below 320.
  int y = tmpl->headingText().empty() ? 8 : 40, width = 320;
  // blockTop and blockBottom are the top of the current column block and the lowest y any of its
  // columns reached. columnLeft and columnRight are the current column's left edge and the widest
  // x reached so far.
  int block = -1, column = -1, blockTop = 0, blockBottom = 0, columnLeft = 8, columnRight = 8;
  int curTab = -1, curPage = -1, pagesTop = 0, pagesBottom = 0;
  // Leaving a column block continues below its tallest column, at the left margin.
  auto endBlock = [&] {
    if (block < 0) return;
    block = -1;
    y = std::max(y, blockBottom);
    columnLeft = 8;
  };
  for (int r = 0; r < tmpl->rowCount(); ++r) {
    const ControlTemplate* first = nullptr;
    // The row's first visible control decides its tab page and column block; rows with only hidden
    // controls take no room.
    for (const auto& c : tmpl->controls())
      if (c.row == r && c.column >= 0) {
        first = &c;
        break;
      }
    if (!first) continue;
    if (first->tab >= 0) {
      if (first->tab != curTab) {
        curTab = first->tab;
        curPage = first->page;
        // Entering a new tab control: all its pages start at the current y.
        pagesTop = pagesBottom = y;
      } else if (first->page != curPage) {
        endBlock();
        pagesBottom = std::max(pagesBottom, y);
        // Switching page: y jumps back to where the first page began, while pagesBottom remembers
        // the tallest page so far.
        y = pagesTop;
        curPage = first->page;
      }
    } else if (curTab >= 0) {
      endBlock();
      // After the tab control, layout continues below its tallest page.
      y = std::max(y, pagesBottom);
      curTab = -1;
    }
    if (first->columnBlock >= 0) {
      if (first->columnBlock != block) {
        block = first->columnBlock;
        column = first->columnIndex;
        // A new block starts at the current y with its first column at the left margin.
        blockTop = blockBottom = y;
        columnLeft = columnRight = 8;
      } else if (first->columnIndex != column) {
        column = first->columnIndex;
        // A new column starts 16 pixels right of the widest row so far and back at the block top.
        // For example, rows reaching x = 380 put the next column at 396.
        columnLeft = columnRight + 16;
        y = blockTop;
      }
    } else {
      endBlock();
    }
    int x = block >= 0 ? columnLeft : 8, rowH = 0;
    for (std::size_t i = 0; i < tmpl->controls().size(); ++i) {
      const auto& c = tmpl->controls()[i];
      if (c.row != r || c.column < 0) continue;
      rects[i] = Rect{x, y, controlWidth(c), controlHeight(c)};
      x += rects[i].width + 8;
      rowH = std::max(rowH, rects[i].height);
    }
    // The dialog grows to fit the widest row plus an 8-pixel margin.
    width = std::max(width, x + 8);
    // A row is as tall as its tallest control, plus a 6-pixel gap.
    if (rowH) y += rowH + 6;
    if (block >= 0) {
      columnRight = std::max(columnRight, x);
      blockBottom = std::max(blockBottom, y);
    }
    if (curTab >= 0) pagesBottom = std::max(pagesBottom, block >= 0 ? blockBottom : y);
  }
  // A template that ends inside a block or a tab control still gets room down to their bottom.
  if (block >= 0) y = blockBottom;
  if (curTab >= 0) y = std::max(y, pagesBottom);

  CreateParams p;
  p.kind = Kind::Dialog;
  p.className = className.empty() ? std::string("Dialog") : std::string(className);
  p.text = tmpl->title();
  p.parent = parent;
  // A child dialog, such as one inside a frame, has no caption; a top-level one gets a caption and
  // system menu.
  p.style = style::Visible | (parent ? style::Child : style::Caption | style::SysMenu);
  p.rect = Rect{0, 0, width, y + 8};
  Hwnd dlg = detail::create(p, owner, false);
  if (!dlg) return 0;
  // The template and modal flag on the window record are what dialogTemplate(), controlTemplate()
  // and endDialog() read.
  find(dlg)->tmpl = tmpl;
  find(dlg)->modal = modal;

  // Handles indexed by template position. A tab control always precedes its pages' controls, so
  // made[c.tab] is already filled when they are created.
  std::vector<Hwnd> made(tmpl->controls().size(), 0);
  for (std::size_t i = 0; i < tmpl->controls().size(); ++i) {
    const ControlTemplate& c = tmpl->controls()[i];
    CreateParams cp;
    cp.kind = c.kind;
    cp.className = kindName(c.kind);
    cp.parent = dlg;
    cp.id = c.id;
    cp.rect = rects[i];
    cp.style = style::Child | ((c.flags & ctl::Hidden) ? 0 : style::Visible) |
               ((c.flags & ctl::Disabled) ? style::Disabled : 0);
    // Only these kinds show their label as window text; for edits, combos and the rest it stays in
    // the label field.
    switch (c.kind) {
      case Kind::Label:
      case Kind::Button:
      case Kind::Check:
      case Kind::Radio:
      case Kind::GroupBox:
        cp.text = c.label;
        break;
      default:
        break;
    }
    Hwnd h = detail::create(cp, 0, false);
    if (!h) {
      // If any control fails, the dialog is destroyed and 0 is returned.
      destroyWindow(dlg);
      return 0;
    }
    made[i] = h;
    detail::Window* w = find(h);
    w->tmplIndex = static_cast<int>(i);
    w->label = c.label;
    w->limit = c.limit;
    w->flags = c.flags;
    if (c.kind == Kind::Combo || c.kind == Kind::List) w->items = c.items;
    if (c.tab >= 0 && c.tab < static_cast<int>(i)) {
      w->tabOwner = made[c.tab];
      w->page = c.page;
    }
    if (c.kind == Kind::Tab) {
      for (auto& label : c.items) w->tab->pages.push_back({label, 0});
      // Pages start with no handle, and the first page is current whenever there is one.
      if (!c.items.empty()) w->tab->current = 0;
    }
    if (c.kind == Kind::Grid) {
      w->grid->columns = c.columns;
      w->grid->marker = c.entryMarker;
      gridEnsureEntryRow(h);
    }
  }

  if (proc) find(dlg)->proc = std::make_shared<WndProc>(std::move(proc));
  // The generation is taken before InitDialog, so a focus move made by the procedure can be
  // detected afterwards.
  std::uint64_t gen = focusGeneration();
  std::intptr_t handled = 0;
  // pr holds its own shared_ptr, which keeps the procedure alive through the call even if it is
  // replaced meanwhile.
  if (auto pr = find(dlg)->proc) handled = (*pr)(dlg, msg::InitDialog, 0, param);
  detail::Window* w = find(dlg);
  // InitDialog may have destroyed the dialog, so it is looked up again.
  if (!w) return 0;
  // The default focus applies only when InitDialog returned 0, nobody moved the focus, and the
  // dialog was not already ended.
  if (!handled && gen == focusGeneration() && !w->ended) {
    Hwnd first = nextTabStop(dlg, 0, true);
    w->lastFocus = first;
    // lastFocus is recorded even for a hidden dialog, but the focus is set only when the dialog is
    // visible.
    if (first && isWindowVisible(dlg)) setFocus(first);
  }
  return isWindow(dlg) ? dlg : 0;
}

// Shown and enabled as far as the dialog is concerned (the dialog itself may still be hidden,
// for example inside a frame that is shown later).
bool shownWithin(Hwnd c, Hwnd dlg) {
  // Walks from the control up to the dialog. Any hidden or disabled window on the way, or a tab
  // page that is not current, excludes the control.
  for (detail::Window* w = find(c); w && w->handle != dlg; w = find(w->parent)) {
    if (!(w->style & style::Visible) || (w->style & style::Disabled)) return false;
    if (w->tabOwner) {
      detail::Window* t = find(w->tabOwner);
      if (t && t->tab && t->tab->current != w->page) return false;
    }
  }
  return true;
}

}  // namespace

Hwnd createDialog(const DialogTemplate& t, Hwnd parent, WndProc proc, std::intptr_t param,
                  std::string_view className) {
  return makeDialog(t, parent, 0, false, std::move(proc), param, className);
}

int runDialog(const DialogTemplate& t, Hwnd owner, WndProc proc, std::intptr_t param) {
  Hwnd before = focus();
  std::uint64_t generation = focusGeneration();
  // The window the owner sits in (parents only: over another modal dialog, that dialog is the one
  // disabled, as the host frame already is).
  Hwnd ownerTop = owner;
  while (parent(ownerTop)) ownerTop = parent(ownerTop);
  bool disabled = false;
  // The owner is disabled only if it was enabled, so it is only re-enabled in that case; a window
  // already disabled stays so.
  if (ownerTop && isEnabledFlag(ownerTop)) {
    enableWindow(ownerTop, false);
    disabled = true;
  }
  // IdCancel stands when the dialog cannot be made.
  int code = IdCancel;
  Hwnd dlg = makeDialog(t, 0, owner, true, std::move(proc), param, {});
  if (dlg) {
    // InitDialog may already have ended the dialog; then the modal loop is skipped.
    if (dialogEnded(dlg))
      code = dialogResult(dlg);
    else
      code = desktop().runModal(dlg);
    // A code set by endDialog wins over whatever runModal returned.
    if (detail::Window* w = find(dlg); w && w->ended) code = w->endCode;
    destroyWindow(dlg);
  }
  // The owner may have been destroyed while the dialog ran.
  if (disabled && isWindow(ownerTop)) enableWindow(ownerTop, true);
  // The focus goes back where it was; a field exit that opened the dialog still decides the rest.
  detail::restoreFocus(before, generation);
  return code;
}

bool endDialog(Hwnd dlg, int code) {
  detail::Window* w = find(dlg);
  if (!w || w->kind != Kind::Dialog) return false;
  // For a modeless dialog the code is ignored and the screen is destroyed.
  if (!w->modal) return destroyScreen(dlg);
  w->ended = true;
  w->endCode = code;
  return true;
}

bool isModal(Hwnd dlg) {
  detail::Window* w = find(dlg);
  return w && w->modal;
}

bool dialogEnded(Hwnd dlg) {
  detail::Window* w = find(dlg);
  return w && w->ended;
}

int dialogResult(Hwnd dlg) {
  detail::Window* w = find(dlg);
  return w ? w->endCode : 0;
}

Hwnd dlgItem(Hwnd dlg, int id) {
  if (id == 0) return 0;
  // Direct children only; controls nested deeper need findControl.
  for (Hwnd c : children(dlg))
    if (controlId(c) == id) return c;
  return 0;
}

Hwnd findControl(Hwnd root, int id) {
  if (id == 0 || !isWindow(root)) return 0;
  Hwnd firstFound = 0;
  std::vector<Hwnd> stack{root};
  // Depth first, in sibling order.
  while (!stack.empty()) {
    Hwnd h = stack.back();
    stack.pop_back();
    // The root itself never matches.
    if (h != root && controlId(h) == id) {
      if (isWindowVisible(h)) return h;
      if (!firstFound) firstFound = h;
    }
    auto kids = children(h);
    // Children are pushed in reverse so they pop in sibling order. A visible match returns at
    // once; otherwise the first match in this order is returned.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return firstFound;
}

Hwnd ownerDialog(Hwnd h) {
  for (detail::Window* w = find(h); w; w = find(w->parent))
    if (w->kind == Kind::Dialog) return w->handle;
  return 0;
}

const DialogTemplate* dialogTemplate(Hwnd dlg) {
  detail::Window* w = find(dlg);
  return w && w->tmpl ? w->tmpl.get() : nullptr;
}

const ControlTemplate* controlTemplate(Hwnd control) {
  detail::Window* w = find(control);
  if (!w || w->tmplIndex < 0) return nullptr;
  const DialogTemplate* t = dialogTemplate(w->parent);
  // The stored index is checked against the template's size before use.
  if (!t || w->tmplIndex >= static_cast<int>(t->controls().size())) return nullptr;
  return &t->controls()[w->tmplIndex];
}

std::vector<Hwnd> tabStops(Hwnd dlg) {
  std::vector<Hwnd> out;
  if (kind(dlg) != Kind::Dialog) return out;
  for (Hwnd c : children(dlg)) {
    Kind k = kind(c);
    // Tab controls themselves are never stops.
    if (k == Kind::Tab || !isFocusable(c) || !shownWithin(c, dlg)) continue;
    if (k == Kind::Edit && isReadOnly(c)) continue;
    if (k == Kind::Radio) {
      // One stop per group: the chosen radio, or the first when none is chosen.
      auto group = radioGroup(c);
      bool anyChecked = std::any_of(group.begin(), group.end(), [](Hwnd r) { return isChecked(r); });
      // Example: with three radios and the second checked, only the second is a stop; with none
      // checked, only the first.
      if (anyChecked ? !isChecked(c) : group.front() != c) continue;
    }
    out.push_back(c);
  }
  return out;
}

Hwnd nextTabStop(Hwnd dlg, Hwnd from, bool forward) {
  auto stops = tabStops(dlg);
  if (stops.empty()) return 0;
  auto kids = children(dlg);
  auto pos = [&](Hwnd h) { return std::find(kids.begin(), kids.end(), h) - kids.begin(); };
  // A zero from starts before the first child going forward and after the last going backward, so
  // the first or last stop is returned.
  auto fromPos = from ? pos(from) : (forward ? -1 : static_cast<long>(kids.size()));
  if (forward) {
    for (Hwnd s : stops)
      if (pos(s) > fromPos) return s;
    // Past the last stop the search wraps to the first, and going backward it wraps to the last.
    return stops.front();
  }
  for (auto it = stops.rbegin(); it != stops.rend(); ++it)
    if (pos(*it) < fromPos) return *it;
  return stops.back();
}

bool destroyScreen(Hwnd h) {
  Hwnd f = screenFrame(h);
  if (!f) return false;
  // Inside the main frame only h is destroyed, never the main frame itself; elsewhere the whole
  // frame goes.
  if (f == mainFrame()) return destroyWindow(h);
  return destroyWindow(f);
}

}  // namespace os
