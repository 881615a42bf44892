/*
 * Turns "print" command-line words into one call of the report module's document exports and
 * prints the path of the file made. The module is loaded through the host, told the output file
 * first, then the export that matches the document kind and argument count is looked up and called
 * with a new frame. The output setting is cleared after the call, and the module's last-document
 * export supplies the path printed on success. The usage text is shared with the header and
 * printed for every usage error.
 */
#include "apps/cli/print.h"

#include <cstdio>
#include <filesystem>

#include "ltl/platform/siblings.h"
#include "os/modules.h"

namespace cli {

// Printed after each usage error; the documents listed here are exactly the kinds the dispatch
// below accepts.
const char kPrintUsage[] =
    "  print DOCUMENT ARGS... [--output FILE]\n"
    "                      make a document of the report module as a PDF file (FILE, else a new file\n"
    "                      in the reports folder beside the settings); DOCUMENT and its ARGS:\n"
    "                        invoice PRO                the freight bill invoice\n"
    "                        bill RECNO                 the same, by the bill's record number\n"
    "                        bills PRO,PRO,...          several invoices in one document\n"
    "                        manifest REF               the manifest\n"
    "                        manifest-bills REF         the invoices of the bills on a manifest\n"
    "                        manifest-search CRITERIA   e.g. \"FROM=01/01/2026;TO=01/31/2026;TYPES=DL\"\n"
    "                        pickup RECNO               the pickup request\n"
    "                        pickup-list START END [DRIVER ORIGIN DESTINATION STATE]\n"
    "                        repetitive-pickups START END\n"
    "                        ar-transfer RUN [TITLE]    the A/R posting run's bills and errors\n"
    "                        ap-transfer RUN [TITLE]    the A/P posting run's payments and errors\n"
    "                        payment-authorizations [VENDOR]\n"
    "                        quote NUMBER\n";

namespace {

// Every usage error exits with status 2, apart from the 1 of a failed load or failed print.
int usage(const std::string& message) {
  std::fprintf(stderr, "ltl-cli: %s\n\n%s", message.c_str(), kPrintUsage);
  return 2;
}

}  // namespace

int printCommand(host::Host& h, const std::vector<std::string>& given) {
  std::vector<std::string> args;
  std::string output;
  // "--output FILE" may stand anywhere among the words; it consumes the word after it, and every
  // other word stays a positional argument in order.
  for (size_t i = 0; i < given.size(); ++i) {
    if (given[i] == "--output") {
      // A missing or empty name after --output is refused, since an empty output means the default
      // reports folder.
      if (i + 1 >= given.size() || given[i + 1].empty()) return usage("--output needs a file name");
      // Given twice, the later --output wins.
      output = given[++i];
    } else {
      args.push_back(given[i]);
    }
  }
  if (args.empty()) return usage("print needs a document");
  const std::string kind = args[0];
  const std::vector<std::string> a(args.begin() + 1, args.end());
  // Checks the number of arguments after the kind, inclusive at both ends; e.g. pickup-list
  // accepts 2 through 6.
  auto count = [&](size_t low, size_t high) { return a.size() >= low && a.size() <= high; };
  // Missing optional arguments read as empty strings, so "pickup-list A B" passes "" for driver,
  // origin, destination and state.
  auto at = [&](size_t i) { return i < a.size() ? a[i].c_str() : ""; };

  // One frame serves as the parent window of whichever export runs.
  os::Hwnd frame = h.createFrame("LTL", false);
  std::intptr_t reports = h.moduleHandle(ltl::sib::kReports);
  if (!reports) {
    std::fprintf(stderr, "ltl-cli: the report module %s cannot be loaded\n", ltl::sib::kReports);
    return 1;
  }
  // Looks up one export and reports it on standard error when absent; callers return 1 on null.
  auto need = [&](const char* name) {
    os::ProcAddress p = os::getProcAddress(reports, name);
    if (!p) std::fprintf(stderr, "ltl-cli: the report module has no %s\n", name);
    return p;
  };
  // These two are needed for every document: one directs the output file, the other reports the
  // file last written.
  auto setOutput = os::getProc<int (*)(const char*)>(reports, "LTLR_SetOutputFile");
  auto last = os::getProc<int (*)(char*, int)>(reports, "LTLR_LastDocument");
  // A module without them is reported as a usage error with status 2.
  if (!setOutput || !last) return usage("the report module cannot be told where to write");
  if (!output.empty()) {
    std::error_code ec;
    // A relative --output is made absolute against the current folder; if that fails, ec is set
    // and the returned path is empty, which falls back to the reports folder.
    output = std::filesystem::absolute(output, ec).string();
  }
  // Must run before the document export so the document is written to the chosen file; an empty
  // string selects the default folder.
  setOutput(output.c_str());

  // Stays -1 only when no branch ran, and the final else returns before it is read.
  int result = -1;
  if (kind == "invoice" && count(1, 1)) {
    if (!need("SetBillNumber") || !need("DoInvoice")) return 1;
    os::getProc<ltl::sib::SetBillNumberFn*>(reports, "SetBillNumber")(at(0));
    result = os::getProc<ltl::sib::DoInvoiceFn*>(reports, "DoInvoice")(frame);
  } else if (kind == "bill" && count(1, 1)) {
    if (!need("SetPrintOneInvoiceBuffer") || !need("DoTRFreightBill1Report")) return 1;
    os::getProc<ltl::sib::SetPrintOneInvoiceBufferFn*>(reports, "SetPrintOneInvoiceBuffer")(at(0));
    result = os::getProc<ltl::sib::DoTRFreightBill1ReportFn*>(reports, "DoTRFreightBill1Report")(frame);
  } else if (kind == "bills" && count(1, 1)) {
    if (!need("DoMultiFBReport")) return 1;
    result = os::getProc<ltl::sib::DoMultiFBReportFn*>(reports, "DoMultiFBReport")(frame, at(0));
  } else if (kind == "manifest" && count(1, 1)) {
    if (!need("DoManifestReport")) return 1;
    result = os::getProc<ltl::sib::DoManifestReportFn*>(reports, "DoManifestReport")(frame, at(0));
  } else if (kind == "manifest-bills" && count(1, 1)) {
    if (!need("CreateBatchBillsFromManifest")) return 1;
    result = os::getProc<ltl::sib::CreateBatchBillsFromManifestFn*>(reports, "CreateBatchBillsFromManifest")(
        frame, at(0));
  } else if (kind == "manifest-search" && count(0, 1)) {
    if (!need("DoManifestSearch")) return 1;
    result = os::getProc<ltl::sib::DoManifestSearchFn*>(reports, "DoManifestSearch")(frame, at(0));
  } else if (kind == "pickup" && count(1, 1)) {
    char* end = nullptr;
    // The pickup record number is passed as a double.
    double recno = std::strtod(at(0), &end);
    // The whole word must parse as a number: "12x" leaves end on 'x', and an empty word leaves end
    // at its start.
    if (end == at(0) || *end) return usage("a pickup is given by its record number");
    if (!need("PrintPickup")) return 1;
    result = os::getProc<ltl::sib::PrintPickupFn*>(reports, "PrintPickup")(frame, recno);
  } else if (kind == "pickup-list" && count(2, 6)) {
    if (!need("SetLTLData2")) return 1;
    result = os::getProc<ltl::sib::SetLTLData2Fn*>(reports, "SetLTLData2")(frame, at(0), at(1), at(2), at(3),
                                                                           at(4), at(5));
  } else if (kind == "repetitive-pickups" && count(2, 2)) {
    if (!need("RepPickupsReport")) return 1;
    // The two dates reach the export as one "START,END" string.
    std::string range = a[0] + "," + a[1];
    result = os::getProc<ltl::sib::RepPickupsReportFn*>(reports, "RepPickupsReport")(frame, range.c_str());
  } else if ((kind == "ar-transfer" || kind == "ap-transfer") && count(1, 2)) {
    // Both transfer reports are called through the same function type, with the run, the optional
    // title and an empty fourth argument.
    const char* fn = kind == "ar-transfer" ? "DoARTransferReport" : "DoApTransferReport";
    if (!need(fn)) return 1;
    result = os::getProc<ltl::sib::DoARTransferReportFn*>(reports, fn)(frame, at(0), at(1), "");
  } else if (kind == "payment-authorizations" && count(0, 1)) {
    if (!need("DoPayAuthRep")) return 1;
    result = os::getProc<ltl::sib::DoPayAuthRepFn*>(reports, "DoPayAuthRep")(frame, at(0));
  } else if (kind == "quote" && count(1, 1)) {
    if (!need("RunQuoteReport")) return 1;
    result = os::getProc<ltl::sib::RunQuoteReportFn*>(reports, "RunQuoteReport")(frame, at(0));
  } else {
    return usage("print " + kind + ": unknown document or wrong number of arguments");
  }
  // Clears the output file after the export has run, so the setting does not carry over.
  setOutput(nullptr);
  // Only a result of exactly 1 counts as printed; 0, negative and other values exit with 1.
  if (result != 1) return 1;
  char where[4096] = "";
  // The path of the document just made is printed on standard output for scripts to read.
  last(where, sizeof where);
  std::printf("%s\n", where);
  return 0;
}

}  // namespace cli

// For the leak checker of sanitizer builds: what the font library keeps for the life of the process
// once a document was drawn is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  // Each line is one leak rule naming a library whose allocations the leak checker ignores.
  return "leak:libfontconfig\nleak:libdbus\n";
}
