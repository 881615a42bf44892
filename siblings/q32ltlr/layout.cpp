/*
 * Records a document as a list of commands, lays them out into pages of drawing operations
 * measured in points, then paints those pages onto a paged device scaled to its resolution. The
 * public Document methods only append commands. paint sets the Letter page layout, replays the
 * commands against fonts measured on that device, and paints each page with a footer carrying the
 * print time and "Page n of m" counted within its section. All layout state lives in Impl and is
 * rebuilt on each paint, and writePdf runs paint into a ".part" file that is renamed into place
 * only when it is complete.
 */
#include "siblings/q32ltlr/layout.h"

#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <variant>

#include "q32015/money.h"
#include "q32015/quote.h"

namespace ltlr {

// An existing QGuiApplication is used as it is, and an existing non-GUI application is refused.
// When there is no application, one offscreen QGuiApplication is made on the first call, and later
// calls then pass the first test.
bool ensureGraphics(std::string& error) {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
  if (QCoreApplication::instance()) {
    error = "this program runs Qt without graphics, so documents cannot be drawn";
    return false;
  }
  // A host without Qt (the command-line host, tests): an application that only draws, never shows.
  // It has no use for a runtime folder, so Qt's warning about a missing one is not passed on.
  static QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        // Only the runtime-folder warning is dropped; every other message goes to the handler that
        // was installed before, or is formatted onto stderr when there was none.
        if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))) return;
        if (previous)
          previous(type, context, message);
        else
          std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
      });
  // Qt requires argc and argv to stay valid for the whole life of the application, hence static.
  // The count of 3 covers the program name, "-platform" and "offscreen", and the trailing null
  // ends argv.
  static int argc = 3;
  static char name[] = "ltl-reports", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives as long as the process
  (void)app;
  return true;
}

namespace {

// Letter is 8.5 by 11 inches at 72 points an inch, with a half-inch margin.
constexpr double kPageWidth = 612, kPageHeight = 792, kMargin = 36;  // Letter, in points
// 612 - 2*36 = 540 points of usable width.
constexpr double kBodyWidth = kPageWidth - 2 * kMargin;
constexpr double kFooterHeight = 20;
// 792 - 36 - 20 = 736; content may not pass this line, which keeps the 20-point band above the
// bottom margin free for the footer.
constexpr double kBodyBottom = kPageHeight - kMargin - kFooterHeight;
constexpr double kPad = 3;  // inside table cells

QString qs(const std::string& text) {
  return QString::fromUtf8(q32::cleanText(text));
}

// Indexes fonts and lineHeight; FontCount is only the array size.
enum FontId { Body, Bold, Small, SmallBold, Name, Title, Subtitle, FontCount };

// Each command keeps the arguments of one Document call until layout replays them in order.
struct SectionCmd {
  std::string title, subtitle;
};
struct FieldsCmd {
  std::vector<std::pair<std::string, std::string>> pairs;
  // Pairs per row; layoutFields treats anything below 1 as 1.
  int across;
};
struct BoxesCmd {
  std::vector<Box> boxes;
};
struct HeadingCmd {
  std::string text;
};
struct ParagraphCmd {
  std::string text;
};
struct SpaceCmd {
  double points;
};
struct TableCmd {
  std::vector<Column> columns;
};
struct RowCmd {
  std::vector<std::string> cells;
  bool bold;
};
struct EndTableCmd {};
struct TotalsCmd {
  std::vector<std::pair<std::string, std::string>> lines;
  // When set, only the final line is bold, with a rule drawn above its amount.
  bool lastBold;
};
using Cmd = std::variant<SectionCmd, FieldsCmd, BoxesCmd, HeadingCmd, ParagraphCmd, SpaceCmd, TableCmd,
                         RowCmd, EndTableCmd, TotalsCmd>;

// One thing drawn on a page, in points.
struct Op {
  // Text is drawn in rect with the alignment in flags; Line uses rect's top-left and bottom-right
  // as its two endpoints; Fill is a grey area; Frame is an outline.
  enum Kind { Text, Line, Fill, Frame } kind = Text;
  QRectF rect;
  QString text;
  int font = Body;
  int flags = 0;
};

struct Page {
  int section = 0;
  int number = 1;  // within its section
  std::vector<Op> ops;
};

}  // namespace

// cmds and pages outlive a paint; everything under "Layout state" is cleared and rebuilt by
// layout().
struct Document::Impl {
  Carrier carrier;
  std::vector<Cmd> cmds;
  // Set by paint after every page has been painted; it stays 0 before any paint.
  int pages = 0;

  // Layout state.
  QPaintDevice* device = nullptr;
  // For example, a device reporting 600 dpi gives 600/72, about 8.33.
  double scale = 1;  // device units per point
  QFont fonts[FontCount];
  double lineHeight[FontCount] = {};
  // sectionPages[i] is raised on each new page of section i, so once layout ends it holds that
  // section's page count, which the footer needs.
  std::vector<Page> laid;
  std::vector<SectionCmd> sections;
  std::vector<int> sectionPages;
  // Cursor in points from the top of the current page.
  double y = 0;
  // The open table, or null; it points into cmds, which does not change during layout.
  const TableCmd* table = nullptr;
  std::vector<double> colX, colW;

  void setFonts(QPaintDevice& dev) {
    device = &dev;
    scale = dev.logicalDpiY() / 72.0;
    const char* family = "DejaVu Sans";
    auto make = [&](double size, bool bold) {
      QFont f(family);
      f.setPointSizeF(size);
      f.setBold(bold);
      f.setKerning(false);
      return f;
    };
    fonts[Body] = make(9, false);
    fonts[Bold] = make(9, true);
    fonts[Small] = make(7.5, false);
    fonts[SmallBold] = make(7.5, true);
    fonts[Name] = make(13, true);
    fonts[Title] = make(12.5, true);
    fonts[Subtitle] = make(10, false);
    // Metrics come in device units and are divided back into points.
    for (int i = 0; i < FontCount; ++i) lineHeight[i] = QFontMetricsF(fonts[i], device).height() / scale;
  }

  double width(const QString& text, int font) const {
    return QFontMetricsF(fonts[font], device).horizontalAdvance(text) / scale;
  }

  // The text broken into lines that each fit the width: at word ends where it can, inside a
  // word too long for the width, at most maxLines lines, the last one cut with an ellipsis when
  // text is left over.
  QStringList wrap(const QString& text, int font, double w, int maxLines) const {
    // Words are added greedily per paragraph. When maxLines is reached, the unplaced words go into
    // rest and are appended to the last line, which is then elided to the width.
    QStringList out;
    // A width of zero or less gives no lines, so callers that use value(0) get an empty string.
    if (w <= 0) return out;
    const QStringList paragraphs = text.split('\n');
    QString rest;  // what did not fit once the lines ran out
    for (int p = 0; p < paragraphs.size(); ++p) {
      // Skipping empty parts collapses runs of spaces.
      const QStringList words = paragraphs[p].split(' ', Qt::SkipEmptyParts);
      QString line;
      for (int i = 0; i < words.size(); ++i) {
        QString word = words[i];
        QString candidate = line.isEmpty() ? word : line + ' ' + word;
        if (width(candidate, font) <= w) {
          line = candidate;
          continue;
        }
        if (!line.isEmpty()) {
          out << line;
          line.clear();
          if (static_cast<int>(out.size()) == maxLines) {
            rest = QStringList(words.mid(i)).join(' ');
            break;
          }
        }
        // A word wider than the column is broken where it must be.
        while (width(word, font) > w && static_cast<int>(out.size()) < maxLines) {
          // The piece shrinks one character at a time until it fits or is one character long.
          int n = word.size() - 1;
          while (n > 1 && width(word.left(n), font) > w) --n;
          out << word.left(n);
          word = word.mid(n);
        }
        // The lines ran out inside this word, so its remainder and the following words are left
        // over.
        if (static_cast<int>(out.size()) == maxLines) {
          rest = (QStringList{word} + words.mid(i + 1)).join(' ');
          break;
        }
        line = word;
      }
      if (!rest.isEmpty()) break;
      // An empty paragraph, as between two newlines, still yields an empty line so the gap shows.
      if (!line.isEmpty() || words.isEmpty()) {
        if (static_cast<int>(out.size()) == maxLines) {
          rest = line;
          break;
        }
        out << line;
      }
      // Paragraphs that were not reached are joined with spaces into the leftover text.
      if (static_cast<int>(out.size()) == maxLines && p + 1 < paragraphs.size()) {
        rest = paragraphs.mid(p + 1).join(' ');
        break;
      }
    }
    while (!out.isEmpty() && out.back().isEmpty() && out.size() > 1) out.pop_back();
    // elidedText measures in device units, hence w * scale.
    if (!rest.trimmed().isEmpty() && !out.isEmpty()) {
      QFontMetricsF fm(fonts[font], device);
      out.back() = fm.elidedText(out.back() + ' ' + rest, Qt::ElideRight, w * scale);
    }
    return out;
  }

  // Only valid once newPage has pushed a page; layout() ensures this before any drawing.
  Page& page() { return laid.back(); }

  void text(double x, double yTop, double w, const QString& t, int font, Align align = Align::Left) {
    int flags = Qt::AlignTop | (align == Align::Right    ? Qt::AlignRight
                                : align == Align::Center ? Qt::AlignHCenter
                                                         : Qt::AlignLeft);
    page().ops.push_back({Op::Text, QRectF(x, yTop, w, lineHeight[font]), t, font, flags});
  }
  void line(double x1, double y1, double x2, double y2) {
    page().ops.push_back({Op::Line, QRectF(QPointF(x1, y1), QPointF(x2, y2)), {}, 0, 0});
  }
  void fill(QRectF r) { page().ops.push_back({Op::Fill, r, {}, 0, 0}); }
  void frame(QRectF r) { page().ops.push_back({Op::Frame, r, {}, 0, 0}); }

  // A new page of the current section with its head: carrier on the left, title on the right.
  void newPage(bool newSection) {
    Page p;
    p.section = static_cast<int>(sections.size()) - 1;
    p.number = newSection || laid.empty() ? 1 : laid.back().number + 1;
    laid.push_back(std::move(p));
    sectionPages[page().section] = page().number;
    const SectionCmd& s = sections.back();

    // 540 * 0.4 = 216 points for the carrier; the title gets 540 - 216 - 8 = 316.
    double half = kBodyWidth * 0.4;  // the carrier; the title has the rest
    double yl = kMargin;
    for (const QString& l : wrap(qs(carrier.name), Name, half, 2)) {
      text(kMargin, yl, half, l, Name);
      yl += lineHeight[Name];
    }
    for (const std::string& a : carrier.address) {
      if (a.empty()) continue;
      // Each nonempty address line takes one row, cut to the width.
      text(kMargin, yl, half, wrap(qs(a), Small, half, 1).value(0), Small);
      yl += lineHeight[Small];
    }
    double rightX = kMargin + half + 8, rightW = kBodyWidth - half - 8;
    double yr = kMargin;
    for (const QString& l : wrap(qs(s.title), Title, rightW, 2)) {
      text(rightX, yr, rightW, l, Title, Align::Right);
      yr += lineHeight[Title];
    }
    for (const QString& l : wrap(qs(s.subtitle), Subtitle, rightW, 2)) {
      text(rightX, yr, rightW, l, Subtitle, Align::Right);
      yr += lineHeight[Subtitle];
    }
    // The body starts 4 points below the taller of the two heads, with a rule and then 8 more
    // points.
    y = std::max(yl, yr) + 4;
    line(kMargin, y, kMargin + kBodyWidth, y);
    y += 8;
    // A table still open when a page breaks gets its heading again; a new section has no open
    // table.
    if (table && !newSection) tableHeading();
  }

  // need() starts at most one new page, so a block taller than the whole body is still drawn from
  // the top of that page.
  bool fits(double h) const { return y + h <= kBodyBottom; }
  void need(double h) {
    if (!fits(h)) newPage(false);
  }

  // Fixed widths are taken first, and zero-width columns share the rest, each at least 20 points.
  // For example, widths 50, 0, 80, 0 give (540 - 130) / 2 = 205 for each shared column.
  void layoutTable(const TableCmd& t) {
    table = &t;
    double fixed = 0;
    int shared = 0;
    for (auto& c : t.columns) {
      if (c.width > 0)
        fixed += c.width;
      else
        ++shared;
    }
    double each = shared ? std::max(20.0, (kBodyWidth - fixed) / shared) : 0;
    colX.clear();
    colW.clear();
    double x = kMargin;
    for (auto& c : t.columns) {
      double w = c.width > 0 ? c.width : each;
      colX.push_back(x);
      colW.push_back(w);
      x += w;
    }
    // The heading and at least one row go together; a new page for them gets the heading once.
    double h = rowHeight(headingCells(), SmallBold) + lineHeight[Body] + 2 * kPad;
    table = nullptr;
    need(h);
    table = &t;
    tableHeading();
  }

  std::vector<QStringList> headingCells() const {
    std::vector<QStringList> cells;
    for (size_t i = 0; i < table->columns.size(); ++i)
      cells.push_back(wrap(qs(table->columns[i].heading), SmallBold, colW[i] - 2 * kPad, 2));
    return cells;
  }

  // At least one line tall; for example, cells of 1 and 2 Body lines give 2 * lineHeight + 6.
  double rowHeight(const std::vector<QStringList>& cells, int font) const {
    qsizetype most = 1;
    for (auto& c : cells) most = std::max(most, c.size());
    return static_cast<double>(most) * lineHeight[font] + 2 * kPad;
  }

  // Each cell's lines are placed from the top inside its padding, and y then moves down by the
  // whole row height.
  void drawRow(const std::vector<QStringList>& cells, int font, double h) {
    for (size_t i = 0; i < cells.size() && i < colX.size(); ++i) {
      double yy = y + kPad;
      for (const QString& l : cells[i]) {
        text(colX[i] + kPad, yy, colW[i] - 2 * kPad, l, font, table->columns[i].align);
        yy += lineHeight[font];
      }
    }
    y += h;
  }

  void tableHeading() {
    auto cells = headingCells();
    double h = rowHeight(cells, SmallBold);
    // The grey band is recorded before the text, so the text is painted over it.
    fill(QRectF(kMargin, y, colX.back() + colW.back() - kMargin, h));
    drawRow(cells, SmallBold, h);
    // drawRow has already advanced y, so this rule falls under the heading.
    line(kMargin, y, colX.back() + colW.back(), y);
  }

  void layoutRow(const RowCmd& r) {
    // Rows outside a table are dropped.
    if (!table) return;
    int font = r.bold ? Bold : Body;
    std::vector<QStringList> cells;
    for (size_t i = 0; i < table->columns.size(); ++i)
      cells.push_back(wrap(qs(i < r.cells.size() ? r.cells[i] : std::string()), font, colW[i] - 2 * kPad,
                           std::max(1, table->columns[i].maxLines)));
    double h = rowHeight(cells, font);
    need(h);
    drawRow(cells, font, h);
  }

  void layoutFields(const FieldsCmd& f) {
    int across = std::max(1, f.across);
    // With 3 across, each cell is 180 points; a label takes its own width plus 4, but never more
    // than half the cell.
    double cellW = kBodyWidth / across;
    for (size_t i = 0; i < f.pairs.size(); i += across) {
      std::vector<std::pair<QString, QStringList>> cells;
      qsizetype most = 1;
      for (size_t j = i; j < i + across && j < f.pairs.size(); ++j) {
        QString label = qs(f.pairs[j].first) + ":";
        double lw = std::min(width(label, SmallBold) + 4, cellW * 0.5);
        QStringList value = wrap(qs(f.pairs[j].second), Body, cellW - lw - 6, 2);
        most = std::max(most, value.size());
        cells.push_back({label, value});
      }
      // A row is as tall as its tallest value, of one or two lines, plus 2.
      double h = static_cast<double>(most) * lineHeight[Body] + 2;
      need(h);
      for (size_t k = 0; k < cells.size(); ++k) {
        double x = kMargin + k * cellW;
        // Recomputed exactly as when the values were wrapped, so labels and values line up.
        double lw = std::min(width(cells[k].first, SmallBold) + 4, cellW * 0.5);
        text(x, y + 1, lw, cells[k].first, SmallBold);
        double yy = y;
        for (const QString& l : cells[k].second) {
          text(x + lw, yy, cellW - lw - 6, l, Body);
          yy += lineHeight[Body];
        }
      }
      y += h;
    }
    y += 4;
  }

  void layoutBoxes(const BoxesCmd& b) {
    if (b.boxes.empty()) return;
    const double gap = 8;
    int n = static_cast<int>(b.boxes.size());
    // Two boxes give (540 - 8) / 2 = 266 points each.
    double w = (kBodyWidth - gap * (n - 1)) / n;
    std::vector<QStringList> content;
    qsizetype most = 0;
    for (auto& box : b.boxes) {
      QStringList lines;
      for (auto& l : box.lines)
        if (!l.empty()) lines << wrap(qs(l), Body, w - 2 * kPad, 1).value(0);
      most = std::max(most, lines.size());
      content.push_back(lines);
    }
    // One title line, the tallest box's lines (at least one), and three paddings, so all the boxes
    // share one height.
    double h = lineHeight[SmallBold] + static_cast<double>(std::max<qsizetype>(most, 1)) * lineHeight[Body] +
               3 * kPad;
    need(h);
    for (int i = 0; i < n; ++i) {
      double x = kMargin + i * (w + gap);
      frame(QRectF(x, y, w, h));
      fill(QRectF(x, y, w, lineHeight[SmallBold] + kPad));
      text(x + kPad, y + kPad / 2, w - 2 * kPad, qs(b.boxes[i].title), SmallBold);
      double yy = y + lineHeight[SmallBold] + 2 * kPad;
      for (const QString& l : content[i]) {
        text(x + kPad, yy, w - 2 * kPad, l, Body);
        yy += lineHeight[Body];
      }
    }
    y += h + 8;
  }

  void layoutTotals(const TotalsCmd& t) {
    const double valueW = 90, labelW = 170;
    // The block sits at the right edge: 36 + 540 - 260 = 316.
    double x = kMargin + kBodyWidth - valueW - labelW;
    y += 4;
    for (size_t i = 0; i < t.lines.size(); ++i) {
      bool bold = t.lastBold && i + 1 == t.lines.size();
      int font = bold ? Bold : Body;
      // Room is checked per line, so a totals block may be split across pages.
      need(lineHeight[font] + 3);
      if (bold) {
        line(x + labelW - 10, y, x + labelW + valueW, y);
        y += 2;
      }
      text(x, y, labelW - 6, wrap(qs(t.lines[i].first), font, labelW - 6, 1).value(0), font, Align::Right);
      text(x + labelW, y, valueW, wrap(qs(t.lines[i].second), font, valueW, 1).value(0), font, Align::Right);
      y += lineHeight[font] + 1;
    }
    y += 6;
  }

  // Replays every command from a fresh state, so one Document can be painted more than once.
  void layout(QPaintDevice& dev) {
    setFonts(dev);
    laid.clear();
    sections.clear();
    sectionPages.clear();
    table = nullptr;
    for (const Cmd& c : cmds) {
      if (auto* s = std::get_if<SectionCmd>(&c)) {
        table = nullptr;
        sections.push_back(*s);
        sectionPages.push_back(1);
        newPage(true);
        continue;
      }
      // A page must exist before anything is drawn, so content ahead of any section opens one with
      // no title.
      if (laid.empty()) {  // content before any section: an untitled one
        sections.push_back({});
        sectionPages.push_back(1);
        newPage(true);
      }
      if (auto* f = std::get_if<FieldsCmd>(&c)) {
        layoutFields(*f);
      } else if (auto* b = std::get_if<BoxesCmd>(&c)) {
        layoutBoxes(*b);
      } else if (auto* h = std::get_if<HeadingCmd>(&c)) {
        // Asks room for two bold lines, so a heading at the foot of a page moves on with at least
        // a line of room under it.
        need(lineHeight[Bold] * 2 + 6);
        y += 4;
        text(kMargin, y, kBodyWidth, wrap(qs(h->text), Bold, kBodyWidth, 1).value(0), Bold);
        y += lineHeight[Bold] + 3;
      } else if (auto* p = std::get_if<ParagraphCmd>(&c)) {
        // Each line is checked on its own, so a paragraph can continue onto the next page.
        for (const QString& l : wrap(qs(p->text), Body, kBodyWidth, 1000)) {
          need(lineHeight[Body]);
          text(kMargin, y, kBodyWidth, l, Body);
          y += lineHeight[Body];
        }
        y += 4;
      } else if (auto* sp = std::get_if<SpaceCmd>(&c)) {
        // Space never causes a page break.
        y += sp->points;
      } else if (auto* t = std::get_if<TableCmd>(&c)) {
        layoutTable(*t);
      } else if (auto* r = std::get_if<RowCmd>(&c)) {
        layoutRow(*r);
      } else if (std::holds_alternative<EndTableCmd>(c)) {
        // The closing rule is drawn only when a table is open.
        if (table) line(kMargin, y, colX.back() + colW.back(), y);
        table = nullptr;
        y += 6;
      } else if (auto* tt = std::get_if<TotalsCmd>(&c)) {
        layoutTotals(*tt);
      }
    }
  }

  // Scales every recorded op from points to device units and paints them in the order they were
  // recorded.
  void paintPage(QPainter& p, const Page& pg, const QString& printed) {
    auto dev = [&](const QRectF& r) {
      return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
    };
    QPen pen(Qt::black);
    pen.setWidthF(0.5 * scale);
    for (const Op& op : pg.ops) {
      switch (op.kind) {
        case Op::Text:
          p.setFont(fonts[op.font]);
          p.drawText(dev(op.rect), op.flags, op.text);
          break;
        case Op::Line:
          p.setPen(pen);
          p.drawLine(QPointF(op.rect.left() * scale, op.rect.top() * scale),
                     QPointF(op.rect.right() * scale, op.rect.bottom() * scale));
          break;
        case Op::Fill:
          p.fillRect(dev(op.rect), QColor(228, 228, 228));
          break;
        case Op::Frame:
          p.setPen(pen);
          p.setBrush(Qt::NoBrush);
          p.drawRect(dev(op.rect));
          break;
      }
    }
    // The footer sits in the reserved band, its last line touching the bottom margin.
    double footY = kPageHeight - kMargin - lineHeight[Small];
    p.setPen(Qt::black);
    p.setFont(fonts[Small]);
    p.drawText(dev(QRectF(kMargin, footY, kBodyWidth / 2, lineHeight[Small])), Qt::AlignLeft, printed);
    // The total is known because layout finished before any painting.
    QString number = QStringLiteral("Page %1 of %2").arg(pg.number).arg(sectionPages[pg.section]);
    p.drawText(dev(QRectF(kMargin + kBodyWidth / 2, footY, kBodyWidth / 2, lineHeight[Small])),
               Qt::AlignRight, number);
  }
};

Document::Document(Carrier carrier) : d_(std::make_unique<Impl>()) {
  d_->carrier = std::move(carrier);
}
Document::~Document() = default;

// These calls only record; nothing is measured until paint.
void Document::section(std::string title, std::string subtitle) {
  d_->cmds.emplace_back(SectionCmd{std::move(title), std::move(subtitle)});
}
void Document::fields(const std::vector<std::pair<std::string, std::string>>& pairs, int across) {
  d_->cmds.emplace_back(FieldsCmd{pairs, across});
}
void Document::boxes(const std::vector<Box>& boxes) {
  d_->cmds.emplace_back(BoxesCmd{boxes});
}
void Document::heading(std::string text) {
  d_->cmds.emplace_back(HeadingCmd{std::move(text)});
}
void Document::paragraph(std::string text) {
  d_->cmds.emplace_back(ParagraphCmd{std::move(text)});
}
void Document::space(double points) {
  d_->cmds.emplace_back(SpaceCmd{points});
}
void Document::table(std::vector<Column> columns) {
  d_->cmds.emplace_back(TableCmd{std::move(columns)});
}
void Document::row(const std::vector<std::string>& cells, bool bold) {
  d_->cmds.emplace_back(RowCmd{cells, bold});
}
void Document::endTable() {
  d_->cmds.emplace_back(EndTableCmd{});
}
void Document::totals(const std::vector<std::pair<std::string, std::string>>& lines, bool lastBold) {
  d_->cmds.emplace_back(TotalsCmd{lines, lastBold});
}
int Document::pageCount() const {
  return d_->pages;
}
bool Document::empty() const {
  return d_->cmds.empty();
}

// The GUI application must exist before fonts are measured. The margins are zero because the
// layout adds its own kMargin.
bool Document::paint(QPagedPaintDevice& device, std::string& error) {
  if (!ensureGraphics(error)) return false;
  device.setPageLayout(
      QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  d_->layout(device);
  QPainter painter;
  if (!painter.begin(&device)) {
    error = "the document could not be started on its printer or file";
    return false;
  }
  // One stamp is shared by every page of this paint.
  QString printed = QStringLiteral("Printed ") + QDateTime::currentDateTime().toString("MM/dd/yyyy hh:mm");
  for (size_t i = 0; i < d_->laid.size(); ++i) {
    // painter.begin opened the first page, so newPage is called only between pages.
    if (i > 0 && !device.newPage()) {
      error = "a new page could not be started";
      painter.end();
      return false;
    }
    d_->paintPage(painter, d_->laid[i], printed);
  }
  // Set before painter.end, so a failing end still leaves the count.
  d_->pages = static_cast<int>(d_->laid.size());
  if (!painter.end()) {
    error = "the document could not be finished";
    return false;
  }
  return true;
}

bool Document::writePdf(const std::string& path, std::string& error) {
  if (!ensureGraphics(error)) return false;
  namespace fs = std::filesystem;
  // Written beside its place and moved there once whole, so no half document is left as the file.
  std::string part = path + ".part";
  bool ok;
  {
    QPdfWriter writer(QString::fromStdString(part));
    writer.setCreator(QStringLiteral("LTL"));
    // The PDF title comes from the first command only when that command is a section.
    writer.setTitle(d_->cmds.empty() || !std::holds_alternative<SectionCmd>(d_->cmds.front())
                        ? QString()
                        : qs(std::get<SectionCmd>(d_->cmds.front()).title));
    // At 600 dpi, scale becomes 600/72.
    writer.setResolution(600);
    ok = paint(writer, error);
    // paint's reason is kept inside a message that names the final path.
    if (!ok) error = "the file " + path + " could not be written (" + error + ")";
  }
  std::error_code ec;
  // A missing or empty ".part" file counts as failure even when paint succeeded, and it is
  // removed.
  if (!ok || !fs::exists(part, ec) || fs::file_size(part, ec) == 0) {
    if (ok) error = "the file " + part + " could not be written";
    fs::remove(part, ec);
    return false;
  }
  fs::rename(part, path, ec);
  if (ec) {
    error = "the file " + path + " could not be written: " + ec.message();
    fs::remove(part, ec);
    return false;
  }
  return true;
}

// For example, "-1234567.5" is formatted to two decimals as "-1234567.50" and grouped to
// "-1,234,567.50"; text that does not parse comes back unchanged.
std::string money(const std::string& amount) {
  auto d = q32::Decimal::parse(amount, true);
  if (!d) return amount;
  std::string fixed = d->format(2);
  // Thousands separators on the whole part.
  bool negative = !fixed.empty() && fixed[0] == '-';
  std::string digits = negative ? fixed.substr(1) : fixed;
  size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot), frac = dot == std::string::npos ? "" : digits.substr(dot);
  std::string grouped;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before any digit whose count of remaining digits, itself included, is a
    // multiple of 3.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return (negative ? "-" : "") + grouped + frac;
}

}  // namespace ltlr
