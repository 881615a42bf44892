// The report module's documents, made the way the screens ask for them (through the module's
// exports) or straight from the document makers, read back with pdftotext.
#include <gtest/gtest.h>

#include <cstring>

#include "ltl/platform/siblings.h"
#include "os/profile.h"
#include "q32015/settings.h"
#include "siblings/q32ltlr/documents.h"
#include "siblings/q32ltlr/output.h"
#include "tests/apps/run_program.h"
#include "tests/siblings/reports/report_fixture.h"

// For the leak checker of sanitizer builds: what the font library keeps for the life of the process
// is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  // Each "leak:" line tells LeakSanitizer to ignore any leak whose stack passes through the named
  // library.
  return "leak:libfontconfig\nleak:libdbus\n";
}

namespace {

using namespace rpttest;
using sibtest::fn;
namespace sib = ltl::sib;

// The module's documents go to `file` while this lives.
class OutputTo {
 public:
  // EXPECT_NE records a missing export without stopping the test. set_ then stays null, so neither
  // the constructor nor the destructor calls it.
  explicit OutputTo(const fs::path& file) {
    set_ = os::getProc<int (*)(const char*)>(sibtest::load(sib::kReports), "LTLR_SetOutputFile");
    EXPECT_NE(set_, nullptr);
    if (set_) set_(file.c_str());
  }
  ~OutputTo() {
    // A null path ends the redirection, so later calls go back to the module's own delivery.
    if (set_) set_(nullptr);
  }

 private:
  int (*set_)(const char*) = nullptr;
};

// Writes the made document to `file`. When nothing was made, it records why and still returns the
// path, with no file behind it.
fs::path written(const ltlr::Made& made, const fs::path& file) {
  std::string error;
  EXPECT_TRUE(made.doc) << made.notFound << made.error;
  if (made.doc) {
    EXPECT_TRUE(made.doc->writePdf(file.string(), error)) << error;
  }
  return file;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // The error_code overload makes a missing folder give an empty list instead of throwing.
  for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
  return out;
}

// ---- freight bill invoice ---------------------------------------------------------------------

class Invoice : public ReportTest {};

TEST_P(Invoice, ShowsCarrierPartiesEveryChargeAndTheTotals) {
  // The summary lines Sub Total, Discount, Fuel Surcharge and Invoice Total sit among the charge
  // lines. The CODTYPE, CODAMT, CODFEE and BILLAMT fields of the header add the COD and Amount Due
  // figures checked below.
  bill("200100", 7,
       {{"4", "Machine parts on skids", "85", "1200", "28.50", "1234.50"},
        {"LIFT", "Liftgate delivery", "", "", "", "75.00"},
        {"", "Sub Total", "", "", "", "1309.50"},
        {"", "Discount", "", "", "", "-20.00"},
        {"FSC", "Fuel Surcharge", "", "", "18.50", "40.00"},
        {"4", "Invoice Total", "", "1200", "", "1329.50"}},
       {{"CODTYPE", "1"},
        {"CODAMT", "500.00"},
        {"CODFEE", "10.00"},
        {"BILLAMT", "1339.50"},
        {"SHIPNUM", "BOL-77"}});
  fs::path pdf = dir_ / "invoice.pdf";
  {
    OutputTo out(pdf);
    // DoInvoice prints the bill named by the last SetBillNumber, so this call must come first.
    fn<sib::SetBillNumberFn>(sib::kReports, "SetBillNumber")("200100");
    EXPECT_EQ(fn<sib::DoInvoiceFn>(sib::kReports, "DoInvoice")(0), 1);
  }
  std::string text = pdfText(pdf);
  // "Collect" is expected from the fixture's BILLTYPE of 2.
  for (const char* expected : {"Lakeshore Freight Lines", "4100 Harbor Rd", "Toledo, OH 43604",
                               "Freight Bill Invoice", "Pro # 200100", "Acme Tool & Die", "Buckeye Paper Co",
                               "Collect", "BOL-77", "03/02/2026", "Page 1 of 1"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Each label and its amount share one layout line. Amounts of 1,000 or more gain a thousands
  // comma, and the surcharge label carries the rate from the CWT field as a percent.
  const std::pair<const char*, const char*> figures[] = {{"Machine parts on skids", "1,234.50"},
                                                         {"Liftgate delivery", "75.00"},
                                                         {"Sub Total", "1,309.50"},
                                                         {"Discount", "-20.00"},
                                                         {"Fuel Surcharge (18.50%)", "40.00"},
                                                         {"Invoice Total", "1,329.50"},
                                                         {"COD (Consignee)", "500.00"},
                                                         {"COD Fee", "10.00"},
                                                         {"Amount Due", "1,339.50"}};
  for (auto& [label, amount] : figures)
    EXPECT_NE(lineWith(text, label).find(amount), std::string::npos)
        << label << ": " << lineWith(text, label);
  // The freight line keeps its class, weight and rate in its own row.
  std::string freight = lineWith(text, "Machine parts on skids");
  for (const char* v : {"85", "1200", "28.50"}) EXPECT_NE(freight.find(v), std::string::npos) << freight;
  // Summary lines are totals, not lines of the table.
  EXPECT_EQ(count(text, "Sub Total"), 1);
  // The call log note names the bill, the file written and its page count.
  EXPECT_EQ(sibtest::onlyCall("DoInvoice").note, "bill \"200100\"; " + pdf.string() + ", 1 page");
}

TEST_P(Invoice, EarlierScreensPrintByRecordNumberAndSeveralBillsMakeOneDocument) {
  bill("200101", 11, {{"2", "Crated motors", "70", "800", "20.00", "160.00"}});
  bill("200102", 12, {{"1", "Paper rolls", "55", "500", "10.00", "50.00"}});
  fs::path one = dir_ / "one.pdf", two = dir_ / "two.pdf";
  {
    OutputTo out(one);
    // Record number 12 is bill 200102, so bill 200101 must not appear.
    fn<sib::SetPrintOneInvoiceBufferFn>(sib::kReports, "SetPrintOneInvoiceBuffer")("12");
    EXPECT_EQ(fn<sib::DoTRFreightBill1ReportFn>(sib::kReports, "DoTRFreightBill1Report")(0), 1);
  }
  std::string text = pdfText(one);
  EXPECT_NE(text.find("Pro # 200102"), std::string::npos) << text;
  EXPECT_EQ(text.find("200101"), std::string::npos);
  {
    OutputTo out(two);
    // The list is split at commas with blanks trimmed. NOSUCH names no bill and is reported on a
    // page of its own, which gives three pages.
    EXPECT_EQ(fn<sib::DoMultiFBReportFn>(sib::kReports, "DoMultiFBReport")(0, "200101, 200102,NOSUCH"), 1);
  }
  auto p = pages(pdfText(two));
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NE(p[0].find("Pro # 200101"), std::string::npos);
  // Each bill numbers its pages from 1, so "Page 1 of 1" appears on the first page of a two-bill
  // document.
  EXPECT_NE(p[0].find("Page 1 of 1"), std::string::npos);  // each bill numbers its own pages
  EXPECT_NE(p[1].find("Pro # 200102"), std::string::npos);
  EXPECT_NE(p[2].find("These pro numbers name no freight bill: NOSUCH"), std::string::npos) << p[2];
}

LTL_ENGINES(Invoice);

class Layout : public ReportTest {};

TEST_P(Layout, ALongBillBreaksIntoPagesEachWithTheTableHeadings) {
  std::vector<std::vector<std::string>> lines;
  // Makes 300 lines; for example, i = 7 gives "Part 007" with a charge of "21.07".
  for (int i = 1; i <= 300; ++i) {
    char d[32], t[32];
    std::snprintf(d, sizeof d, "Part %03d", i);
    std::snprintf(t, sizeof t, "%d.%02d", i * 3, i % 100);
    lines.push_back({"1", d, "50", "10", "1.00", t});
  }
  lines.push_back({"300", "Invoice Total", "", "3000", "", "135450.00"});
  bill("300300", 30, lines);
  // invoices() makes the document straight from the database, with neither the module's exports
  // nor its delivery in between.
  auto made = ltlr::invoices(db(), {"300300"});
  fs::path pdf = written(made, dir_ / "long.pdf");
  std::string text = pdfText(pdf);
  auto p = pages(text);
  // The document's own page count, which the pages split at form feeds must equal.
  int n = made.doc->pageCount();
  ASSERT_GE(n, 5);
  ASSERT_EQ(static_cast<int>(p.size()), n);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    // Every page carries its own "Page i of n" and the pro number.
    EXPECT_NE(p[i].find("Page " + std::to_string(i + 1) + " of " + std::to_string(n)), std::string::npos);
    EXPECT_NE(p[i].find("Pro # 300300"), std::string::npos);
    // The heading line, holding both Description and Charge, is repeated on every page.
    EXPECT_NE(lineWith(p[i], "Description").find("Charge"), std::string::npos) << "headings missing";
  }
  for (int i = 1; i <= 300; ++i) {
    char d[32], t[32];
    std::snprintf(d, sizeof d, "Part %03d", i);
    std::snprintf(t, sizeof t, "%d.%02d", i * 3, i % 100);
    // Every part's charge is on the same line as its description.
    EXPECT_NE(lineWith(text, d).find(i * 3 >= 1000 ? ltlr::money(t) : std::string(t)), std::string::npos)
        << d;
  }
  // The total comes on the last page only, with the thousands comma.
  EXPECT_NE(lineWith(p.back(), "Invoice Total").find("135,450.00"), std::string::npos);
}

TEST_P(Layout, AccentsAndMarkupPrintAsTheyAreAndLongTextStaysInItsColumn) {
  // Each of these letters is two bytes in UTF-8, so cutting at byte 64 falls between letters, and
  // the loop below steps by two.
  const std::string accents = "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ";
  std::string longText;
  // Forty numbered words and then TAILMARK, the marker checked below as not printed.
  for (int i = 0; i < 40; ++i) longText += "Longword" + std::to_string(i) + " ";
  longText += "TAILMARK";
  bill("300301", 31,
       {{"1", accents.substr(0, 64), "50", "10", "1.00", "1.00"},
        {"1", accents.substr(64), "50", "10", "1.00", "2.00"},
        {"1", longText, "50", "10", "1.00", "3.00"},
        {"1", std::string(150, 'W'), "50", "10", "1.00", "4.00"}},
       {{"SHIPNAME", "Société <Nord> & Fils"}});
  fs::path pdf = written(ltlr::invoices(db(), {"300301"}), dir_ / "accents.pdf");
  std::string text = pdfText(pdf);
  // Every accented letter of Latin-1 comes through (pdftotext may break a line, not a letter).
  for (size_t i = 0; i < accents.size(); i += 2)
    EXPECT_NE(text.find(accents.substr(i, 2)), std::string::npos) << accents.substr(i, 2);
  EXPECT_NE(text.find("Société <Nord> & Fils"), std::string::npos);
  // Wrapped to three lines and cut: the end of the text is not printed.
  EXPECT_NE(text.find("Longword0"), std::string::npos);
  EXPECT_EQ(text.find("TAILMARK"), std::string::npos);
  // The description column runs from 108 to 348 points; nothing of it is drawn outside.
  int seen = 0;
  // words() reads pdftotext's bounding boxes. Only the long words are checked, with half a point
  // of slack on each side.
  for (const Word& w : words(pdf)) {
    if (w.text.rfind("Longword", 0) != 0 && w.text.rfind("WWW", 0) != 0) continue;
    ++seen;
    EXPECT_GE(w.xMin, 107.5) << w.text;
    EXPECT_LE(w.xMax, 348.5) << w.text;
  }
  // More than five words were seen, so the bound checks above did run.
  EXPECT_GT(seen, 5);
}

LTL_ENGINES(Layout);

TEST(DocumentLayout, ATableThatStartsAtTheFootOfAPageTakesItsHeadingOnceToTheNext) {
  // The carrier name and the address lines that head the page.
  ltlr::Document doc({"Carrier", {"Street"}});
  doc.section("Title", "Sub");
  // Leaves room for little more than a table heading at the foot of page one.
  doc.space(640);  // the page is all but full
  doc.table({{"Alpha", 100}, {"Beta", 0}});
  for (int i = 0; i < 80; ++i) doc.row({"a" + std::to_string(i), "b"});
  doc.endTable();
  char pattern[] = "/tmp/ltl-layout-XXXXXX";
  fs::path dir = mkdtemp(pattern), pdf = dir / "t.pdf";
  std::string error;
  ASSERT_TRUE(doc.writePdf(pdf.string(), error)) << error;
  auto p = pages(pdfText(pdf));
  ASSERT_EQ(static_cast<int>(p.size()), doc.pageCount());
  ASSERT_GE(p.size(), 3u);
  // The heading must not sit alone at the bottom of page one. It moves to page two and is drawn
  // once on each page after that.
  EXPECT_EQ(count(p[0], "Alpha"), 0) << "a heading left alone at the foot of the page";
  for (size_t i = 1; i < p.size(); ++i) EXPECT_EQ(count(p[i], "Alpha"), 1) << "page " << i + 1;
  // Removes the folder this test made, since it has no fixture to do so.
  fs::remove_all(dir);
}

// ---- not found, folders, file names -----------------------------------------------------------

class Delivery : public ReportTest {};

TEST_P(Delivery, ANumberThatNamesNothingGetsAMessageAndNoDocument) {
  struct Case {
    std::function<int()> call;
    std::string message;
  };
  // Each case names a record that does not exist and expects its own message in a box captioned
  // Report.
  const std::vector<Case> cases = {
      {[] {
         fn<sib::SetBillNumberFn>(sib::kReports, "SetBillNumber")("NOPE1");
         return fn<sib::DoInvoiceFn>(sib::kReports, "DoInvoice")(0);
       },
       "Freight bill NOPE1 was not found."},
      {[] { return fn<sib::DoManifestReportFn>(sib::kReports, "DoManifestReport")(0, "M404"); },
       "Manifest M404 was not found."},
      {[] {
         return fn<sib::CreateBatchBillsFromManifestFn>(sib::kReports, "CreateBatchBillsFromManifest")(
             0, "M404");
       },
       "Manifest M404 was not found."},
      {[] { return fn<sib::RunQuoteReportFn>(sib::kReports, "RunQuoteReport")(0, "Q404"); },
       "Quote Q404 was not found."},
      {[] { return fn<sib::PrintPickupFn>(sib::kReports, "PrintPickup")(0, 404.0); },
       "Pickup record 404 was not found."},
      {[] {
         return fn<sib::DoARTransferReportFn>(sib::kReports, "DoARTransferReport")(0, "77", "Title", "");
       },
       "There are no freight bills in posting run 77."},
      {[] {
         return fn<sib::DoApTransferReportFn>(sib::kReports, "DoApTransferReport")(0, "78", "Title", "");
       },
       "There are no vendor payments in posting run 78."},
      {[] { return fn<sib::DoPayAuthRepFn>(sib::kReports, "DoPayAuthRep")(0, ""); },
       "There are no open payment authorizations."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The box is registered before the call that shows it and answered Ok; every call must then
    // return 0.
    desk.expectBox(c.message, "Report", os::Answer::Ok);
    EXPECT_EQ(c.call(), 0);
  }
  // No refused call left a file in the reports folder.
  EXPECT_TRUE(filesIn(dir_ / "settings" / "reports").empty());
}

TEST_P(Delivery, WithoutAFileOrPrinterTheDocumentGoesToTheReportsFolderUnderASafeName) {
  // A printer named in the settings that this machine does not have is passed over.
  ASSERT_TRUE(os::writeProfileString("FreightBills", "DefPrinter", "Gone Laser", q32::settings::kLocalFile));
  // The desktop has only Office, so with no output file set the document goes to the reports
  // folder.
  desk.setPrinters({"Office"});
  // The reference holds path separators and a blank, which the file name must not keep.
  insert("VXRLTL50", {{"REFERENCE", "../../x y"}, {"RECNO", 1}, {"MNFSTTYPE", "D"}});
  insert("VXRLTL51", {{"PRONUM", "P1"}, {"LINK", "../../x y"}, {"RECNO", 1}});
  EXPECT_EQ(fn<sib::DoManifestReportFn>(sib::kReports, "DoManifestReport")(0, "../../x y"), 1);
  auto files = filesIn(dir_ / "settings" / "reports");
  ASSERT_EQ(files.size(), 1u);
  // Each character of "../../" and the blank become '_', so "../../x y" gives "______x_y".
  EXPECT_EQ(files[0].filename().string().rfind("manifest-______x_y-", 0), 0u) << files[0];
  // The printed manifest still shows the reference as it is.
  EXPECT_NE(pdfText(files[0]).find("Manifest # ../../x y"), std::string::npos);
  // A second print of the same moment gets a name of its own.
  EXPECT_EQ(fn<sib::DoManifestReportFn>(sib::kReports, "DoManifestReport")(0, "../../x y"), 1);
  // Two files are left, so the first print was not overwritten.
  EXPECT_EQ(filesIn(dir_ / "settings" / "reports").size(), 2u);
}

TEST_P(Delivery, TheWorkstationsPrinterTakesTheDocumentWhenTheMachineHasIt) {
  ASSERT_TRUE(os::writeProfileString("FreightBills", "DefPrinter", "Office", q32::settings::kLocalFile));
  desk.setPrinters({"Laser", "Office"});
  bill("200210", 21, {{"1", "Boxes", "50", "10", "1.00", "9.00"}});
  fn<sib::SetBillNumberFn>(sib::kReports, "SetBillNumber")("200210");
  EXPECT_EQ(fn<sib::DoInvoiceFn>(sib::kReports, "DoInvoice")(0), 1);
  // Sent to the printer; when this machine's print system refuses it, the document is kept in the
  // reports folder instead of being lost.
  std::string note = sibtest::onlyCall("DoInvoice").note;
  auto files = filesIn(dir_ / "settings" / "reports");
  // The note decides the branch. A printed note expects no file; a failure note expects exactly
  // one file, holding the bill.
  if (note.find("printer Office, 1 page") == std::string::npos) {
    EXPECT_NE(note.find("printer Office failed ("), std::string::npos) << note;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(pdfText(files[0]).find("Pro # 200210"), std::string::npos);
  } else {
    EXPECT_TRUE(files.empty());
  }
}

TEST_P(Delivery, AReportsFolderThatCannotBeMadeIsSaidAndNothingIsLeft) {
  // A plain file where the reports folder belongs keeps the folder from being made.
  std::ofstream(dir_ / "settings" / "reports") << "a file where the folder should be";
  bill("200200", 20, {{"1", "Boxes", "50", "10", "1.00", "9.00"}});
  desk.answerNextBox(os::Answer::Ok);
  fn<sib::SetBillNumberFn>(sib::kReports, "SetBillNumber")("200200");
  // The call fails with 0 and exactly one box instead of writing somewhere else.
  EXPECT_EQ(fn<sib::DoInvoiceFn>(sib::kReports, "DoInvoice")(0), 0);
  ASSERT_EQ(desk.boxes().size(), 1u);
  EXPECT_EQ(desk.lastBox().caption, "Report");
  EXPECT_EQ(desk.lastBox().text.rfind("The report could not be printed:\nthe reports folder ", 0), 0u)
      << desk.lastBox().text;
  // An output file in a folder that does not exist: the same, and no part file left behind.
  fs::path missing = dir_ / "no" / "such" / "dir" / "x.pdf";
  // Kept until the end of the test, so the next call writes into a folder that does not exist.
  OutputTo out(missing);
  desk.answerNextBox(os::Answer::Ok);
  // This still prints bill 200200 from the SetBillNumber above.
  EXPECT_EQ(fn<sib::DoInvoiceFn>(sib::kReports, "DoInvoice")(0), 0);
  EXPECT_NE(desk.lastBox().text.find("could not be written"), std::string::npos) << desk.lastBox().text;
  EXPECT_FALSE(fs::exists(missing.string() + ".part"));
}

LTL_ENGINES(Delivery);

TEST(ReportFileNames, KeepOnlyPlainCharactersOfTheKey) {
  struct Case {
    const char* kind;
    std::string key;
    const char* start;
  };
  // Each character outside the plain set becomes '_', so "Q 1\2:3" gives "Q_1_2_3". Ü and ï are
  // two bytes each and give two '_' each, an empty key leaves only the kind and its dash, and a
  // 100-character key is cut short.
  const Case cases[] = {
      {"invoice", "100001", "invoice-100001-"},
      {"manifest", "../../etc/passwd", "manifest-______etc_passwd-"},
      {"quote", "Q 1\\2:3", "quote-Q_1_2_3-"},
      {"invoice", "Ünïcode", "invoice-__n__code-"},
      {"ar-transfer", "", "ar-transfer-"},
      {"pickup", std::string(100, '9'), "pickup-9999999999999999999999999999999999999999-2"}};
  for (const Case& c : cases) {
    std::string name = ltlr::fileNameFor(c.kind, c.key);
    EXPECT_EQ(name.rfind(c.start, 0), 0u) << name;
    // Whatever the key, the name has no '/' and ends in ".pdf".
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
  }
}

// ---- manifests --------------------------------------------------------------------------------

class Manifests : public ReportTest {
 protected:
  void manifest(const char* table, const char* lineTable, const std::string& ref, long recno,
                const char* date, const char* type, const std::vector<std::vector<std::string>>& lines) {
    // The header row goes into `table` and its lines into `lineTable`, linked by LINK. Line fields
    // are {pro, pieces, weight, consignee, city, print}, and line record numbers run from
    // recno*100 + 1.
    insert(table, {{"REFERENCE", ref},
                   {"RECNO", recno},
                   {"ENTDATE", this->date(date)},
                   {"MNFSTTYPE", type},
                   {"DRIVER", "D104"},
                   {"TRACTOR", "TR9"},
                   {"TRAILER1", "T1042"},
                   {"ORIGTERM", "CLE"},
                   {"DESTTERM", "CMH"}});
    long n = recno * 100;
    for (auto& l : lines)
      insert(lineTable, {{"PRONUM", l.at(0)},
                         {"PIECES", l.at(1)},
                         {"WEIGHT", l.at(2)},
                         {"CONSIGNEE", l.at(3)},
                         {"CITY", l.at(4)},
                         {"PRINT", l.at(5)},
                         {"COLLECT", "1"},
                         {"LINK", ref},
                         {"RECNO", ++n}});
  }
};

TEST_P(Manifests, TheManifestListsItsProsWithTotalsAndComments) {
  // Three stops with 4 + 2 + 1 = 7 pieces and a weight of 1200 + 350 + 15 = 1565; type D prints as
  // Delivery.
  manifest("VXRLTL50", "VXRLTL51", "5001", 1, "03/04/2026", "D",
           {{"200301", "4", "1200", "Buckeye Paper Co", "Columbus", "0"},
            {"200302", "2", "350", "Ohio Valley Supply", "Dayton", "0"},
            {"LOG77", "1", "15", "Logistics Stop", "Akron", "0"}});
  insert("VXRLTL54", {{"LINK", "5001"}, {"COMMENTS", "Dock 4 closes at noon"}, {"RECNO", 1}});
  fs::path pdf = dir_ / "m.pdf";
  {
    OutputTo out(pdf);
    EXPECT_EQ(fn<sib::DoManifestReportFn>(sib::kReports, "DoManifestReport")(0, "5001"), 1);
  }
  std::string text = pdfText(pdf);
  for (const char* v :
       {"Manifest # 5001", "03/04/2026", "Delivery", "D104", "TR9", "T1042", "Dock 4 closes at noon"})
    EXPECT_NE(text.find(v), std::string::npos) << v << "\n" << text;
  EXPECT_NE(lineWith(text, "200302").find("Ohio Valley Supply"), std::string::npos);
  EXPECT_NE(lineWith(text, "200302").find("350"), std::string::npos);
  EXPECT_NE(lastLineWith(text, "Stops").find("3"), std::string::npos);
  EXPECT_NE(lastLineWith(text, "Weight").find("1565"), std::string::npos) << text;
  EXPECT_NE(lastLineWith(text, "Pieces").find("7"), std::string::npos);

  // A manifest moved to history still prints, marked as such.
  manifest("VXRLTL52", "VXRLTL53", "4000", 2, "01/04/2026", "L",
           {{"200301", "4", "1200", "Buckeye", "Columbus", "0"}});
  fs::path old = dir_ / "old.pdf";
  OutputTo out(old);
  EXPECT_EQ(fn<sib::DoManifestReportFn>(sib::kReports, "DoManifestReport")(0, "4000"), 1);
  EXPECT_NE(pdfText(old).find("Manifest (History)"), std::string::npos);
}

TEST_P(Manifests, TheBatchPrintsTheBillsMarkedOrAllOfThem) {
  bill("200301", 41, {{"4", "Machine parts", "85", "1200", "28.50", "342.00"}});
  bill("200302", 42, {{"2", "Paper", "55", "350", "10.00", "35.00"}});
  // LOG77 is on the manifest but has no bill, so it is listed as naming none.
  manifest("VXRLTL50", "VXRLTL51", "5002", 1, "03/04/2026", "D",
           {{"200301", "4", "1200", "Buckeye", "Columbus", "0"},
            {"200302", "2", "350", "Ohio Valley", "Dayton", "0"},
            {"LOG77", "1", "15", "Logistics Stop", "Akron", "0"}});
  fs::path all = dir_ / "all.pdf";
  {
    OutputTo out(all);
    EXPECT_EQ(
        fn<sib::CreateBatchBillsFromManifestFn>(sib::kReports, "CreateBatchBillsFromManifest")(0, "5002"), 1);
  }
  std::string text = pdfText(all);
  // With no line marked for print, every bill of the manifest prints.
  EXPECT_EQ(count(text, "Freight Bill Invoice"), 2);
  EXPECT_NE(text.find("Pro # 200301"), std::string::npos);
  EXPECT_NE(text.find("Pro # 200302"), std::string::npos);
  EXPECT_NE(text.find("These pro numbers name no freight bill: LOG77"), std::string::npos);

  q32::Failure f;
  // Marking one line limits the next batch to that bill.
  ASSERT_TRUE(db().run(q32::Sql("UPDATE VXRLTL51 SET PRINT = '1' WHERE PRONUM = '200302'"), f)) << f.text();
  fs::path marked = dir_ / "marked.pdf";
  OutputTo out(marked);
  EXPECT_EQ(fn<sib::CreateBatchBillsFromManifestFn>(sib::kReports, "CreateBatchBillsFromManifest")(0, "5002"),
            1);
  text = pdfText(marked);
  EXPECT_EQ(count(text, "Freight Bill Invoice"), 1);
  EXPECT_NE(text.find("Pro # 200302"), std::string::npos);
}

TEST_P(Manifests, TheSearchListShowsEachMatchingManifestOnce) {
  manifest("VXRLTL50", "VXRLTL51", "6001", 1, "03/01/2026", "D",
           {{"A1", "1", "1", "X", "Y", "0"}, {"A2", "1", "1", "X", "Y", "0"}});
  manifest("VXRLTL50", "VXRLTL51", "6002", 2, "03/02/2026", "L", {{"A3", "1", "1", "X", "Y", "0"}});
  manifest("VXRLTL50", "VXRLTL51", "6003", 3, "03/03/2026", "C", {{"A4", "1", "1", "X", "Y", "0"}});
  manifest("VXRLTL50", "VXRLTL51", "6004", 4, "04/01/2026", "D", {{"A5", "1", "1", "X", "Y", "0"}});
  fs::path pdf = dir_ / "search.pdf";
  {
    OutputTo out(pdf);
    // 6001 is a type D in range and is listed once although it has two lines. 6002 is type L and
    // 6004 is after the range, while 6003 is type C and prints as Dock Check, which makes two
    // manifests.
    EXPECT_EQ(fn<sib::DoManifestSearchFn>(sib::kReports, "DoManifestSearch")(
                  0, "FROM=03/01/2026;TO=03/31/2026;TYPES=DC"),
              1);
  }
  std::string text = pdfText(pdf);
  EXPECT_EQ(count(text, "6001"), 1) << text;
  EXPECT_EQ(count(text, "6002"), 0);
  EXPECT_NE(lineWith(text, "6003").find("Dock Check"), std::string::npos);
  EXPECT_EQ(count(text, "6004"), 0);
  EXPECT_NE(lastLineWith(text, "Manifests").find("2"), std::string::npos);
  desk.expectBox("No manifest matches the search.", "Report", os::Answer::Ok);
  // A search with no match shows the box and returns 0.
  EXPECT_EQ(fn<sib::DoManifestSearchFn>(sib::kReports, "DoManifestSearch")(0, "PRO=ZZZ"), 0);
}

LTL_ENGINES(Manifests);

// ---- posting and payment reports --------------------------------------------------------------

class Posting : public ReportTest {};

TEST_P(Posting, TheARTransferReportListsTheRunWithEachBillsError) {
  // Every row is billed to the same customer and account; only the bill, amount, error and run
  // differ.
  auto row = [&](const char* bill, const char* amount, const char* error, const char* run) {
    insert("VXRLTLT1", {{"BILLNUM", bill},
                        {"INVAMT", amount},
                        {"ARACCOUNT", "FRT"},
                        {"BILLREF", "ACME01"},
                        {"BILLNAME", "Acme Tool & Die"},
                        {"LINK", run},
                        {"ERRORMSG", error},
                        {"RECNO", 1},
                        {"PONUMBER", "PO-9"},
                        {"PUDATE", date("03/02/2026")}});
  };
  // Run 9001 holds 200401 and 200402; 200403 is in run 9002 and must not print.
  row("200401", "100.10", "", "9001");
  row("200402", "1250.00", "Bill To Customer : ZZZ Not Found In A/R Customer File", "9001");
  row("200403", "7.00", "", "9002");
  fs::path pdf = dir_ / "ar.pdf";
  {
    OutputTo out(pdf);
    EXPECT_EQ(fn<sib::DoARTransferReportFn>(sib::kReports, "DoARTransferReport")(
                  0, "9001", "LTL Freight Bills - Ready To Post To A/R", ""),
              1);
  }
  std::string text = pdfText(pdf);
  EXPECT_NE(text.find("LTL Freight Bills - Ready To Post To A/R"), std::string::npos);
  EXPECT_NE(text.find("Run 9001"), std::string::npos);
  EXPECT_NE(lineWith(text, "200401").find("100.10"), std::string::npos);
  EXPECT_NE(lineWith(text, "200402").find("1,250.00"), std::string::npos);
  // The flattened text is searched because the error cell wraps across lines in the layout.
  EXPECT_NE(flatText(pdf).find(
                "200402 03/02/2026 ACME01 Acme Tool & Die PO-9 FRT 1,250.00 Bill To Customer : ZZZ Not "
                "Found In A/R Customer File"),
            std::string::npos)
      << flatText(pdf);
  EXPECT_EQ(text.find("200403"), std::string::npos);
  // Totals: one bill with an error, 100.10 without errors, and 1,350.10 in all (100.10 +
  // 1,250.00).
  EXPECT_NE(lastLineWith(text, "Bills with errors").find("1"), std::string::npos);
  EXPECT_NE(lineWith(text, "Amount without errors").find("100.10"), std::string::npos);
  EXPECT_NE(lineWith(text, "Total Amount").find("1,350.10"), std::string::npos);
}

TEST_P(Posting, TheAPTransferReportReadsTheWorkTableItsRunMade) {
  insert("VXRLTLT2", {{"BILLNUM", "200501"},
                      {"VENDAMT", "80.00"},
                      {"VENDREF", "SEFL"},
                      {"VENDNAME", "Southeast"},
                      {"LINK", "77"},
                      {"INVNUM", "INV-1"},
                      {"INVDATE", date("03/05/2026")},
                      {"ENTRYACC", "5100"},
                      {"RECNO", 1}});
  insert("VXRLTLT2", {{"BILLNUM", "200502"},
                      {"VENDAMT", "20.50"},
                      {"VENDREF", "SEFL"},
                      {"VENDNAME", "Southeast"},
                      {"LINK", "77"},
                      {"ERRORMSG", "Vendor Ref : SEFL on Bill Number : 200502 Has No G/L Account"},
                      {"RECNO", 2}});
  fs::path pdf = dir_ / "ap.pdf";
  {
    OutputTo out(pdf);
    EXPECT_EQ(fn<sib::DoApTransferReportFn>(sib::kReports, "DoApTransferReport")(
                  0, "77", "Vendor Payments Ready To Post To A/P", ""),
              1);
  }
  std::string text = pdfText(pdf);
  EXPECT_NE(text.find("Vendor Payments Ready To Post To A/P"), std::string::npos);
  EXPECT_NE(lineWith(text, "200501").find("INV-1"), std::string::npos);
  EXPECT_NE(lineWith(text, "200501").find("80.00"), std::string::npos);
  EXPECT_NE(flatText(pdf).find("Vendor Ref : SEFL on Bill Number : 200502 Has No G/L Account"),
            std::string::npos)
      << flatText(pdf);
  // The total of 80.00 + 20.50 = 100.50 includes the payment with an error.
  EXPECT_NE(lineWith(text, "Total Amount").find("100.50"), std::string::npos);
}

TEST_P(Posting, ThePaymentAuthorizationReportListsTheOpenOnes) {
  auto auth = [&](long recno, const char* vendor, const char* bill, const char* pay, const char* posted) {
    insert("VXRLTL94", {{"VENDREF", vendor},
                        {"VENDNAME", std::string(vendor) + " Lines"},
                        {"BILLNUMBER", bill},
                        {"VENDINV", std::string("I-") + bill},
                        {"PROJAMT", "100.00"},
                        {"VENDAMT", pay},
                        {"PAYAMT", pay},
                        {"DATEREC", date("03/06/2026")},
                        {"POSTED", posted},
                        {"RECNO", recno}});
  };
  // A POSTED of "0" and an empty POSTED both count as open. 200603, with "1", is posted and left
  // out, so the total to pay is 95.00 + 105.25 = 200.25.
  auth(1, "SEFL", "200601", "95.00", "0");
  auth(2, "ODFL", "200602", "105.25", "");
  auth(3, "SEFL", "200603", "50.00", "1");
  fs::path pdf = dir_ / "pay.pdf";
  {
    OutputTo out(pdf);
    EXPECT_EQ(fn<sib::DoPayAuthRepFn>(sib::kReports, "DoPayAuthRep")(0, ""), 1);
  }
  std::string text = pdfText(pdf);
  EXPECT_NE(lineWith(text, "200601").find("95.00"), std::string::npos);
  EXPECT_NE(lineWith(text, "200602").find("I-200602"), std::string::npos);
  EXPECT_EQ(text.find("200603"), std::string::npos);  // posted
  EXPECT_NE(lineWith(text, "Total To Pay").find("200.25"), std::string::npos);
  fs::path one = dir_ / "one.pdf";
  OutputTo out(one);
  // A vendor reference limits the report to that vendor's authorizations.
  EXPECT_EQ(fn<sib::DoPayAuthRepFn>(sib::kReports, "DoPayAuthRep")(0, "ODFL"), 1);
  EXPECT_EQ(pdfText(one).find("200601"), std::string::npos);
}

LTL_ENGINES(Posting);

// ---- pickups ----------------------------------------------------------------------------------

class Pickups : public ReportTest {
 protected:
  // A pickup with its milestones up to `state` (0 none, 1 assigned, 2 expected, 3 picked up).
  void pickup(long recno, const char* date, const char* name, int state,
              const std::vector<std::vector<std::string>>& lines) {
    // `state` adds DATE1 to DATE3 in order, each set to the pickup date; for example, 2 adds DATE1
    // and DATE2.
    std::vector<std::pair<std::string, q32::Value>> v = {{"RECNO", recno},      {"PUDATE", this->date(date)},
                                                         {"SHIPREF", "ACME01"}, {"NAME", name},
                                                         {"ADDRESS", "1 Main"}, {"CITY", "Cleveland"},
                                                         {"STATE", "OH"},       {"ZIP", "44103"},
                                                         {"TERMS", "CLE"},      {"DRIVER", "D104"},
                                                         {"READYAT", "10:00"},  {"WEIGHT", "1500"},
                                                         {"PALLETS", "3"},      {"TIME2", "14:00"}};
    const char* dates[] = {"DATE1", "DATE2", "DATE3"};
    for (int i = 0; i < state; ++i) v.push_back({dates[i], this->date(date)});
    insert("VXRLTL1", v);
    // Line record numbers run from recno*10 + 1, and LINK is the pickup's record number as text.
    long n = recno * 10;
    for (auto& l : lines)
      insert("VXRLTL2", {{"PICKUPNUM", l.at(0)},
                         {"NAME", l.at(1)},
                         {"CITY", l.at(2)},
                         {"TERMINAL", l.at(3)},
                         {"WEIGHT", l.at(4)},
                         {"PALLETS", l.at(5)},
                         {"LINK", std::to_string(recno)},
                         {"RECNO", ++n}});
  }
};

TEST_P(Pickups, APickupPrintsItsShipperConsigneesAndTotals) {
  pickup(15, "03/09/2026", "Acme Tool & Die", 1,
         {{"2001", "Buckeye Paper Co", "Columbus", "CMH", "1000", "2"},
          {"2002", "Ohio Valley Supply", "Dayton", "DAY", "500", "1"}});
  // The pickup's comment, linked by its record number.
  insert("VXRLTL1C", {{"LINK", "15"}, {"COMMENTS", "Call before arrival"}, {"RECNO", 1}});
  fs::path pdf = dir_ / "pu.pdf";
  {
    OutputTo out(pdf);
    EXPECT_EQ(fn<sib::PrintPickupFn>(sib::kReports, "PrintPickup")(0, 15.0), 1);
  }
  std::string text = pdfText(pdf);
  // The heading joins the lines' pickup numbers as "2001, 2002".
  EXPECT_NE(text.find("Pickup # 2001, 2002"), std::string::npos) << text;
  EXPECT_NE(text.find("Acme Tool & Die (ACME01)"), std::string::npos);
  EXPECT_NE(flatText(pdf).find("2002 Ohio Valley Supply Dayton DAY 500 1"), std::string::npos)
      << flatText(pdf);
  // 1500 is both the header weight and the lines' 1000 + 500; the pallets agree at 3 as well.
  EXPECT_NE(lineWith(text, "Total Weight").find("1500"), std::string::npos);
  EXPECT_NE(lineWith(text, "Total Pallets").find("3"), std::string::npos);
  EXPECT_NE(text.find("Call before arrival"), std::string::npos);
  // State 1 fills DATE1, which prints as Assigned with that date.
  EXPECT_NE(text.find("Assigned 03/09/2026"), std::string::npos);
}

TEST_P(Pickups, TheListFollowsDatesStateAndDestination) {
  pickup(
      21, "03/09/2026", "Assigned Shipper", 1,
      {{"1", "To Columbus", "Columbus", "CMH", "100", "1"}, {"2", "To Dayton", "Dayton", "DAY", "250", "2"}});
  pickup(22, "03/09/2026", "Waiting Shipper", 0, {{"3", "Nobody Yet", "Columbus", "CMH", "400", "4"}});
  pickup(23, "03/20/2026", "Late Shipper", 1, {{"4", "Out Of Range", "Columbus", "CMH", "900", "9"}});
  fs::path pdf = dir_ / "list.pdf";
  {
    OutputTo out(pdf);
    // From 03/01 to 03/15 at terminal CLE, assigned pickups only: 22 has no milestone and 23 falls
    // after the range.
    EXPECT_EQ(fn<sib::SetLTLData2Fn>(sib::kReports, "SetLTLData2")(0, "03/01/2026", "03/15/2026", "", "CLE",
                                                                   "", "Assigned "),
              1);
  }
  std::string text = pdfText(pdf);
  EXPECT_NE(text.find("To Columbus"), std::string::npos);
  EXPECT_NE(text.find("To Dayton"), std::string::npos);
  EXPECT_EQ(text.find("Nobody Yet"), std::string::npos);
  EXPECT_EQ(text.find("Out Of Range"), std::string::npos);
  // The totals come from the listed lines, 100 + 250 = 350 and 1 + 2 = 3, not from the header's
  // 1500.
  EXPECT_NE(lineWith(text, "Total Weight").find("350"), std::string::npos);
  EXPECT_NE(lineWith(text, "Total Pallets").find("3"), std::string::npos);

  fs::path dest = dir_ / "dest.pdf";
  OutputTo out(dest);
  // By destination DAY in any state, only the Dayton line of pickup 21 is listed, so the weight is
  // 250.
  EXPECT_EQ(fn<sib::SetLTLData2Fn>(sib::kReports, "SetLTLData2")(0, "", "", "", "", "DAY", "All "), 1);
  text = pdfText(dest);
  EXPECT_NE(text.find("To Dayton"), std::string::npos);
  EXPECT_EQ(text.find("To Columbus"), std::string::npos);
  EXPECT_NE(lineWith(text, "Total Weight").find("250"), std::string::npos);
}

TEST_P(Pickups, TheGenerationReportListsThePickupsOfTheTemplates) {
  // ACME01 is a template shipper; pickup 33, from another shipper on the same date, must not be
  // listed.
  insert("VXRLTL1R", {{"SHIPREF", "ACME01"}, {"NAME", "Acme Tool & Die"}, {"RECNO", 1}});
  pickup(31, "03/10/2026", "Acme Tool & Die", 0, {{"5", "Buckeye", "Columbus", "CMH", "100", "1"}});
  pickup(32, "03/11/2026", "Acme Tool & Die", 0, {{"6", "Buckeye", "Columbus", "CMH", "100", "1"}});
  insert("VXRLTL1",
         {{"RECNO", 33}, {"PUDATE", date("03/10/2026")}, {"SHIPREF", "OTHER"}, {"NAME", "Walk In"}});
  fs::path pdf = dir_ / "rep.pdf";
  {
    OutputTo out(pdf);
    // The dates are given as one comma-separated list.
    EXPECT_EQ(fn<sib::RepPickupsReportFn>(sib::kReports, "RepPickupsReport")(0, "03/10/2026,03/11/2026"), 1);
  }
  std::string text = pdfText(pdf);
  EXPECT_NE(lastLineWith(text, "03/10/2026").find("Acme"), std::string::npos) << text;
  EXPECT_NE(lastLineWith(text, "03/11/2026").find("Acme"), std::string::npos);
  EXPECT_EQ(text.find("Walk In"), std::string::npos);
  EXPECT_NE(lastLineWith(text, "Pickups").find("2"), std::string::npos);
}

LTL_ENGINES(Pickups);

// ---- quote ------------------------------------------------------------------------------------

class Quotes : public ReportTest {};

TEST_P(Quotes, AQuotePrintsItsLinesTotalAndTheCarriersMessage) {
  q32::Failure f;
  // The company's quote message, which is expected on the printed quote.
  ASSERT_TRUE(db().run(
      q32::Sql("UPDATE VXRLTL20 SET QUOTEMSG = ? WHERE RECNO = 1").bind("Rates good for 30 days."), f));
  insert("VXRLTLQ1", {{"REFERENCE", "70001"},
                      {"QDATE", date("03/01/2026")},
                      {"EXPDATE", date("03/31/2026")},
                      {"BILLTO", "ACME01"},
                      {"BILLNAME", "Acme Tool & Die"},
                      {"BILLTYPE", "0"},
                      {"QTYPE", "1"},
                      {"SHIPNAME", "Acme Tool & Die"},
                      {"CONNAME", "Buckeye Paper Co"},
                      {"RECNO", 1}});
  // A charge line of the quote; the second row is its total line.
  insert("VXRLTLQ2", {{"REFERENCE", "70001"},
                      {"PIECES", "3"},
                      {"DESCRIPT", "Castings"},
                      {"CLASS", "65"},
                      {"WEIGHT", "900"},
                      {"CWT", "30.00"},
                      {"TOTAL", "270.00"},
                      {"RECNO", 1}});
  insert("VXRLTLQ2",
         {{"REFERENCE", "70001"}, {"DESCRIPT", "Invoice Total"}, {"TOTAL", "270.00"}, {"RECNO", 2}});
  fs::path pdf = dir_ / "q.pdf";
  {
    OutputTo out(pdf);
    EXPECT_EQ(fn<sib::RunQuoteReportFn>(sib::kReports, "RunQuoteReport")(0, "70001"), 1);
  }
  std::string text = pdfText(pdf);
  // PrePaid and "30 Day" are expected from BILLTYPE 0 and QTYPE 1.
  for (const char* v : {"Freight Quote", "Quote # 70001", "03/31/2026", "PrePaid", "30 Day",
                        "Buckeye Paper Co", "Rates good for 30 days."})
    EXPECT_NE(text.find(v), std::string::npos) << v;
  EXPECT_NE(lineWith(text, "Castings").find("270.00"), std::string::npos);
  // The Quoted Total is read from the Invoice Total line.
  EXPECT_NE(lineWith(text, "Quoted Total").find("270.00"), std::string::npos);
}

LTL_ENGINES(Quotes);

// ---- the command-line host --------------------------------------------------------------------

class CommandLine : public ReportTest {};

TEST_P(CommandLine, PrintsADocumentToTheFileNamedAndSaysWhenThereIsNone) {
  bill("200700", 70, {{"5", "Steel coils", "60", "2000", "12.00", "240.00"}});
  fs::path pdf = dir_ / "cli.pdf";
  // The child process gets the test's settings folder and runs with leak detection off.
  const std::map<std::string, std::string> env = {{"LTL_SETTINGS_DIR", (dir_ / "settings").string()},
                                                  {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto r = apptest::runProgram(
      LTL_CLI, {"--database", url(), "print", "invoice", "200700", "--output", pdf.string()}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  // On success the program prints only the path it wrote.
  EXPECT_EQ(r.out, pdf.string() + "\n");
  EXPECT_NE(lineWith(pdfText(pdf), "Steel coils").find("240.00"), std::string::npos);

  fs::path none = dir_ / "none.pdf";
  r = apptest::runProgram(LTL_CLI,
                          {"--database", url(), "print", "invoice", "NOPE", "--output", none.string()}, env);
  // A missing bill exits with 1, puts the message on standard error and writes no file.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Freight bill NOPE was not found."), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(none));

  r = apptest::runProgram(LTL_CLI, {"--database", url(), "print", "invoice"}, env);
  // A missing key is a usage error with status 2, and the usage text lists the manifest-bills
  // command.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("manifest-bills REF"), std::string::npos);
}

LTL_ENGINES(CommandLine);

}  // namespace
