// Forwarders to other modules, queries and services other modules call, the dialog procedures and
// the batch operations run by their subsystems.
#include <cstdlib>
#include <string>

#include "ltl/host/config.h"
#include "ltl/host/exports.h"
#include "ltl/host/guard.h"
#include "ltl/host/screens.h"
#include "ltl/host/search_strings.h"
#include "ltl/host/state.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/desktop.h"
#include "os/window.h"
#include "q32015/connection.h"
#include "q32015/screen.h"
#include "q32015/text.h"

using ltl::guarded;

// ---- forwarders ---------------------------------------------------------------------------------

namespace {

// Calls a trucking-side screen with the caller's window; "Unknown function call." when it is missing.
template <class Fn, class... Args>
int forward(os::Hwnd parent, const char* module, const char* function, bool report, Args... args) {
  // The report flag goes straight to siblingFunction; a null result means the function could not
  // be resolved.
  auto* fn = ltl::siblingFunction<Fn>(parent, module, function, report);
  // The caller's window is always the first argument, followed by the forwarded ones. A missing
  // function yields 0 without any call.
  return fn ? fn(parent, args...) : 0;
}

}  // namespace

LTL_EXPORT int CreateTruckStopFile(os::Hwnd parent) {
  // Each export runs its body through guarded, with its own name and 0 as the fallback result.
  return guarded("CreateTruckStopFile", 0, [&] {
    return forward<ltl::sib::CreateStopFileFn>(parent, ltl::sib::kTrucking, "CreateStopFile", true);
  });
}

LTL_EXPORT int CreateTruckStopFileWithData(os::Hwnd parent, const char* stopData) {
  return guarded("CreateTruckStopFileWithData", 0, [&] {
    // A null stop text is forwarded as an empty string, so the trucking function never receives
    // null. The other forwarders below apply the same null-to-empty rule to their texts.
    return forward<ltl::sib::CreateStopFileWithDataFn>(parent, ltl::sib::kTrucking, "CreateStopFileWithData",
                                                       true, stopData ? stopData : "");
  });
}

LTL_EXPORT int CreatePONumberSearch(os::Hwnd parent) {
  return guarded("CreatePONumberSearch", 0, [&] {
    // Resolved with report off, unlike the stop-file forwarders.
    return forward<ltl::sib::CreatePoNumSrchFn>(parent, ltl::sib::kTrucking, "CreatePoNumSrch", false);
  });
}

LTL_EXPORT int CreateCustomersInfo(os::Hwnd parent, const char* customer) {
  return guarded("CreateCustomersInfo", 0, [&] {
    // Goes to the receivables module. After the customer (null becomes empty), the constant 1 is
    // passed as the last argument.
    return forward<ltl::sib::CreateCustomersDisplayLevelFn>(
        parent, ltl::sib::kReceivables, "CreateCustomersDisplayLevel", false, customer ? customer : "", 1);
  });
}

LTL_EXPORT int CreateFailureScreen(os::Hwnd parent) {
  return guarded("CreateFailureScreen", 0, [&] {
    return forward<ltl::sib::CreateFailureFn>(parent, ltl::sib::kTrucking, "CreateFailure", true);
  });
}

LTL_EXPORT int VXRCreateFileLTL(os::Hwnd parent, const char* newTable, const char* structureOf,
                                const char* options) {
  return guarded("VXRCreateFileLTL", 0, [&] {
    // Each of the three texts becomes an empty string when null, and the call goes to the second
    // trucking module.
    return forward<ltl::sib::VXRCreateFileFn>(parent, ltl::sib::kTrucking2, "VXRCreateFile", true,
                                              newTable ? newTable : "", structureOf ? structureOf : "",
                                              options ? options : "");
  });
}

LTL_EXPORT int CreateFBPayments(os::Hwnd parent) {
  return guarded("CreateFBPayments", 0, [&] {
    return forward<ltl::sib::CreatePaymentsFn>(parent, ltl::sib::kEdi, "CreatePayments", true);
  });
}

LTL_EXPORT int DisplayCreditScreen(os::Hwnd parent, const char* customer, const char* context, char* answer) {
  return guarded("DisplayCreditScreen", 0, [&] {
    // A null or empty customer returns -1 before the database or any other module is touched.
    if (!customer || !*customer) return -1;
    // An answer buffer starting with X or x forces the screen, even for customers whose credit
    // check is overridden.
    bool forced = answer && (answer[0] == 'X' || answer[0] == 'x');
    // When not forced and SkipCreditCheck returns 1, the answer becomes "0" (copied within
    // kCreditAnswerSize) and no screen is shown. A null answer skips only the copy.
    if (!forced && SkipCreditCheck(customer)) {
      if (answer) q32::copyToBuffer(answer, ltl::sib::kCreditAnswerSize, "0");
      return 0;
    }
    auto* show = ltl::siblingFunction<ltl::sib::ShowCreditScreenFn>(parent, ltl::sib::kTrucking,
                                                                    "ShowCreditScreen", false);
    // With report off, the missing-function message comes from unknownFunctionCall, and its result
    // is returned as the int.
    if (!show) return static_cast<int>(ltl::unknownFunctionCall(parent));
    // A null context becomes empty; customer and answer are passed as they are.
    return show(parent, customer, context ? context : "", answer);
  });
}

// ---- queries and services -----------------------------------------------------------------------

LTL_EXPORT int SkipCreditCheck(const char* customer) {
  return guarded("SkipCreditCheck", 0, [&] {
    // Reads the override for one customer; no matching row or a failed query gives 0.
    VXRSConnection c(ltl::connectionInstance());
    if (!c.ExecSQL(
            q32::Sql("SELECT OVERRIDE FROM VXRLTL23 WHERE REFERENCE = ?").bind(customer ? customer : "")) ||
        !c.FetchNext())
      return 0;
    // Only the leading character decides: any text starting with 1 ("1", "1 ", "10") gives 1,
    // while "0", blank or anything else gives 0.
    return c.ColumnText(1).starts_with("1") ? 1 : 0;
  });
}

LTL_EXPORT void GetUserOptions(int* carrierFlag, int* consigneeSearch, int* shipperSearch) {
  ltl::guardedVoid("GetUserOptions", [&] {
    static const char* const kStatement =
        "SELECT CONSEARCH,SHIPSEARCH,CUSTCODE FROM vxrltl20 WHERE RECNO = 1";
    VXRSConnection c(ltl::connectionInstance());
    // A failed statement is shown to the user as its own SQL text, and every output is left
    // untouched.
    if (!c.ExecSQL(kStatement)) {
      os::messageBox(0, kStatement, "windll");
      return;
    }
    // No record 1 also leaves the outputs as they were, so callers keep whatever values they set
    // beforehand.
    if (!c.FetchNext()) return;
    std::string code = c.GetColumn(3);
    TRIM(code);
    // Null pointers are skipped, and atoi turns non-numeric text into 0.
    if (consigneeSearch) *consigneeSearch = std::atoi(c.GetColumn(1).c_str());
    if (shipperSearch) *shipperSearch = std::atoi(c.GetColumn(2).c_str());
    // Set to 1 only when the trimmed code matches "VOV" exactly, case included.
    if (carrierFlag) *carrierFlag = code == "VOV" ? 1 : 0;
  });
}

LTL_EXPORT int GetTableStructure(const char* table, char* buffer, os::Hwnd parent) {
  return guarded("GetTableStructure", 0, [&] {
    // A null table or buffer returns 0 without touching the buffer.
    if (!table || !buffer) return 0;
    os::hostStatusText(parent, _Fmt("Geting Table Info For : %s", table));
    // A table name cannot be bound as a parameter, so Ident::check vets it before it is inserted
    // into the text. Anything it refuses returns 0.
    auto name = q32::Ident::check(table);
    if (!name) return 0;  // not a table name: nothing to ask
    VXRSConnection c(ltl::connectionInstance());
    // WHERE 1 = 0 selects no rows but still yields the column list.
    if (!c.ExecSQL(q32::Sql::format("SELECT * FROM %s WHERE 1 = 0", *name))) return 0;
    std::string columns;
    // Column numbers start at 1. Names are joined by commas with no spaces, e.g.
    // "REFERENCE,NAME,CITY".
    for (int i = 1; i <= c.ColumnCount(); ++i) {
      if (i > 1) columns += ',';
      columns += c.ColumnName(i);
    }
    // A table with no columns gives 0, and so does a list of kTableStructureSize characters or
    // more, since it would leave no room for the terminator. In both cases the buffer keeps its
    // old contents.
    if (columns.empty() || columns.size() >= static_cast<size_t>(ltl::kTableStructureSize)) return 0;
    q32::copyToBuffer(buffer, ltl::kTableStructureSize, columns);
    return 1;
  });
}

LTL_EXPORT void UpdateQuote(const char* proNumber, const char* quoteReference) {
  ltl::guardedVoid("UpdateQuote", [&] {
    // Null texts become empty strings.
    std::string pro = proNumber ? proNumber : "";
    std::string quote = quoteReference ? quoteReference : "";
    VXRSConnection c(ltl::connectionInstance());
    // The quote row is found by its bound reference; with no row, nothing is written.
    if (c.ExecSQL(q32::Sql("SELECT PRONUMS FROM VXRLTLQ1 WHERE REFERENCE = ?").bind(quote)) &&
        c.FetchNext()) {
      // The new pro number goes in front; the list is kept whole (a shortened list would lose bills).
      std::string old = c.GetColumn(1);
      TRIM(old);
      // Worked case: an old list "1002,1001" and pro "1003" store "1003,1002,1001"; an empty old
      // list stores just "1003".
      std::string list = old.empty() ? pro : pro + "," + old;
      c.ExecSQLChange(q32::Sql("UPDATE VXRLTLQ1 SET PRONUMS = ? WHERE REFERENCE = ?").bind(list).bind(quote));
    }
    // If a Quotes screen is open and is a RecordScreen, it reloads its record whether or not the
    // update ran, so it shows the stored list.
    if (!quote.empty())
      if (auto* screen = ltl::currentScreenAs<ltl::RecordScreen>(ltl::ScreenKind::Quotes))
        screen->reloadRecord();
  });
}

LTL_EXPORT const char* ReturnSrchStr(const char* key) {
  // A null key is looked up as an empty key, which matches no entry, so it returns the empty text
  // like any other unknown key.
  return guarded("ReturnSrchStr", "", [&] { return ltl::searchString(key ? key : ""); });
}

LTL_EXPORT std::intptr_t StdPVDlgProc(os::Hwnd h, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  // Every message goes straight to the q32 dialog procedure, with 0 as guarded's fallback; the MDI
  // variant below does the same.
  return guarded("StdPVDlgProc", std::intptr_t{0}, [&] { return q32::dialogProc(h, msg, wParam, lParam); });
}

LTL_EXPORT std::intptr_t StdPVMDIDlgProc(os::Hwnd h, unsigned msg, std::uintptr_t wParam,
                                         std::intptr_t lParam) {
  return guarded("StdPVMDIDlgProc", std::intptr_t{0},
                 [&] { return q32::mdiDialogProc(h, msg, wParam, lParam); });
}

// ---- batch operations ---------------------------------------------------------------------------

namespace {
int runOperation(const char* name, os::Hwnd parent, int flag) {
  return guarded(name, 0, [&] {
    // The operation is looked up by the export's own name, the same name guarded receives. An
    // unknown name returns 0 without calling anything.
    const ltl::Operation* op = ltl::findOperation(name);
    // The flag is 0 for every export except CreateGenerat210s, which passes its interactive
    // argument.
    return op ? (*op)(parent, flag) : 0;
  });
}
}  // namespace

LTL_EXPORT int ZipImport(os::Hwnd parent) {
  return runOperation("ZipImport", parent, 0);
}
LTL_EXPORT int CreateZipImport(os::Hwnd parent) {
  return runOperation("CreateZipImport", parent, 0);
}
LTL_EXPORT int SetEDate(os::Hwnd parent) {
  return runOperation("SetEDate", parent, 0);
}
LTL_EXPORT int CreditLimits(os::Hwnd parent) {
  return runOperation("CreditLimits", parent, 0);
}
LTL_EXPORT int CreateGenerat210s(os::Hwnd parent, int interactive) {
  return runOperation("CreateGenerat210s", parent, interactive);
}
LTL_EXPORT int DD(os::Hwnd parent) {
  return runOperation("DD", parent, 0);
}
LTL_EXPORT int Audit(os::Hwnd parent) {
  return runOperation("Audit", parent, 0);
}
