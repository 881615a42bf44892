// The page layout every printed document shares: Letter paper, the carrier's name and address at
// the head of each page, the document's title, page numbers at the foot, tables whose headings
// repeat on every page they run onto, and cells that wrap or are cut within their own column.
//
// A document is laid out first (in points, against the device it goes to) and painted after, so
// that each page can say "Page 2 of 5". A document holds sections: each starts on a new page and
// numbers its own pages (a batch of invoices is one section per bill).
//
//   ltlr::Document doc(carrier);
//   doc.section("Freight Bill Invoice", "Pro # 100001");
//   doc.boxes({{"Shipper", {...}}, {"Consignee", {...}}});
//   doc.table({{"Pieces", 50, Align::Right}, {"Description", 0}, ...});
//   doc.row({"3", "Machine parts", ...});
//   doc.endTable();
//   doc.totals({{"Invoice Total", "123.45"}});
//   doc.writePdf(path, error);
//
// Texts are UTF-8 (what the database holds); any byte that is not UTF-8 is read as Windows-1252,
// the encoding of the suite's files.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPaintDevice;
class QPagedPaintDevice;

namespace ltlr {

// Makes sure the process can draw text: a GUI application object exists (the desktop host's, or
// one made here without a display). False with the reason when another kind of Qt application
// already runs.
bool ensureGraphics(std::string& error);

struct Carrier {
  std::string name;
  std::vector<std::string> address;  // lines under the name (street, city state zip, phone)
};

enum class Align { Left, Right, Center };

struct Column {
  std::string heading;
  double width = 0;  // points; 0 shares what is left among such columns
  Align align = Align::Left;
  int maxLines = 2;  // a longer text wraps up to this many lines and is cut after
};

struct Box {
  std::string title;
  std::vector<std::string> lines;
};

class Document {
 public:
  explicit Document(Carrier carrier);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Starts a section on a new page. The title heads every page of it; the subtitle (a pro
  // number, a run) stands under it.
  void section(std::string title, std::string subtitle = {});
  // Label and value pairs in `across` pairs a row.
  void fields(const std::vector<std::pair<std::string, std::string>>& pairs, int across = 3);
  // Boxes side by side (parties of a bill), of equal width.
  void boxes(const std::vector<Box>& boxes);
  void heading(std::string text);
  // Text over the full width, wrapped.
  void paragraph(std::string text);
  void space(double points);

  // A table: its heading row is drawn again at the top of each page it continues on.
  void table(std::vector<Column> columns);
  void row(const std::vector<std::string>& cells, bool bold = false);
  void endTable();

  // Label and amount lines to the right, the last one bold when `lastBold`.
  void totals(const std::vector<std::pair<std::string, std::string>>& lines, bool lastBold = true);

  // Lays the document out for the device and paints it, page by page.
  bool paint(QPagedPaintDevice& device, std::string& error);
  // Writes it as a PDF file (the file is only left behind when complete).
  bool writePdf(const std::string& path, std::string& error);
  // The number of pages of the last paint or write.
  int pageCount() const;
  bool empty() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// A money text as printed: "1234.5" -> "1,234.50"; text that is not a number is kept as it is.
std::string money(const std::string& amount);

}  // namespace ltlr
