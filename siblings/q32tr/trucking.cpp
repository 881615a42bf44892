// libQ32TR.so: the trucking module's functions the LTL module calls.
#include "siblings/q32tr/trucking.h"

#include <ctime>
#include <mutex>
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "os/desktop.h"
#include "os/modules.h"
#include "os/window.h"
#include "q32015/connection.h"
#include "q32015/money.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"
#include "siblings/common/calllog.h"
#include "siblings/q32tr/q32tr.h"

using sib::CallRecord;
using sib::trucking::kModule;

namespace {

using FinishStopFn = void(os::Hwnd window, const char* reference);

// The LTL module's FinishCreateTruckStopFileWithData, through the host first.
FinishStopFn* finishStopCallback(os::Hwnd parent) {
  // Each of the three names is tried through the host window first, then through the module
  // registry. The first module that exports the callback is used.
  for (const char* name : {"VXRLTL.DLL", ltl::sib::kSelf, ltl::sib::kSelf32}) {
    os::ModuleHandle h = os::hostModuleHandle(parent, name);
    if (!h) h = os::getModuleHandle(name);
    if (!h) continue;
    if (auto p = os::getProc<FinishStopFn*>(h, "FinishCreateTruckStopFileWithData")) return p;
  }
  return nullptr;
}

// Shared body of both stop exports. It runs the stop screen, logs its note, and returns 0 on
// cancel or 1 once the stop is stored. callBack is set only by the data form. A callback that
// cannot be found only adds a message, and the result stays 1.
int stopFile(CallRecord& r, os::Hwnd parent, const char* data, bool callBack) {
  std::string note;
  auto reference = sib::trucking::createStop(parent, sib::str(data), note);
  if (!note.empty()) r.note(note);
  // A cancelled screen returns 0 and never reaches the callback.
  if (!reference) return r.result(0, "cancelled");
  if (callBack) {
    if (FinishStopFn* finish = finishStopCallback(parent)) {
      finish(parent, reference->c_str());
      r.note("called back FinishCreateTruckStopFileWithData");
    } else {
      r.note("FinishCreateTruckStopFileWithData not found");
      os::messageBox(parent, "Unknown function call.", "Abort", os::Buttons::Ok, os::Icon::Exclamation);
    }
  }
  return r.result(1, "stop " + sib::quoted(*reference));
}

// Local time as two-digit hours and minutes, so 9:05 becomes "09:05". It is written as MARKTIME
// beside TODAY() for the date.
std::string nowHHMM() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return buf;
}

}  // namespace

extern "C" int CreateStopFile(os::Hwnd parent) {
  CallRecord r(kModule, "CreateStopFile");
  r.window(parent);
  // Plain form: no data to pre-fill and no callback afterwards.
  return stopFile(r, parent, nullptr, false);
}

extern "C" int CreateStopFileWithData(os::Hwnd parent, const char* data) {
  CallRecord r(kModule, "CreateStopFileWithData");
  r.window(parent).text(data);
  return stopFile(r, parent, data, true);
}

extern "C" int CreatePoNumSrch(os::Hwnd parent) {
  CallRecord r(kModule, "CreatePoNumSrch");
  r.window(parent);
  // The result of opening the screen is logged and passed back unchanged.
  return r.result(sib::trucking::openPoSearch(parent));
}

extern "C" int CreateFailure(os::Hwnd parent) {
  CallRecord r(kModule, "CreateFailure");
  r.window(parent);
  return r.result(sib::trucking::openFailureFile(parent));
}

extern "C" int ShowCreditScreen(os::Hwnd parent, const char* customer, const char* context, char* answer) {
  CallRecord r(kModule, "ShowCreditScreen");
  r.window(parent).text(customer).text(context).text(answer);
  // Without an answer buffer nothing can be written, so -1 is returned.
  if (!answer) return r.note("no answer buffer").result(-1);
  if (sib::str(customer).empty()) {
    // An empty customer answers "1" without showing the screen and returns -1.
    sib::copyOut(answer, ltl::sib::kCreditAnswerSize, "1");
    return r.note("no customer").result(-1, "answer \"1\"");
  }
  std::string note;
  int decision = sib::trucking::showCreditScreen(parent, customer, sib::str(context), note);
  r.note(note);
  // Any decision other than 0 writes "1"; the decision itself is returned.
  const char* written = decision == 0 ? "0" : "1";
  sib::copyOut(answer, ltl::sib::kCreditAnswerSize, written);
  return r.result(decision, std::string("answer ") + sib::quoted(written));
}

extern "C" int UpdateTripSheetTransferStatus(os::Hwnd parent, const char* kind, const char* number,
                                             const char* subNumber, double recno, int flag1, int flag2) {
  CallRecord r(kModule, "UpdateTripSheetTransferStatus");
  r.window(parent)
      .text(kind)
      .text(number)
      .text(subNumber)
      .number(recno)
      .number(static_cast<long long>(flag1))
      .number(static_cast<long long>(flag2));
  // kind and number are trimmed first, so " T " is accepted as "T".
  std::string k(q32::trim(sib::str(kind)));
  std::string doc(q32::trim(sib::str(number)));
  if (k != "T" && k != "F") return r.note("kind must be T or F").result(0);
  if (doc.empty()) return r.note("no document number").result(0);
  auto db = sib::database();
  if (!db) return r.note("no database").result(0);

  char recnoText[32];
  // recno is stored as text with no decimals: 1234.0 becomes "1234" and 12.6 becomes "13".
  std::snprintf(recnoText, sizeof recnoText, "%.0f", recno);
  // subNumber is trimmed but may be empty. Together with kind and number it forms the match key.
  std::string sub(q32::trim(sib::str(subNumber)));
  VXRSConnection c(db);
  // A document already waiting is marked again rather than twice.
  if (!c.ExecSQL(
          q32::Sql("UPDATE VXRTR78 SET DOCRECNO = ?,FLAG1 = ?,FLAG2 = ?,MARKDATE = TODAY(),MARKTIME = ? "
                   "WHERE KIND = ? AND DOCNUMBER = ? AND SUBNUMBER = ? AND SENT <> '1'")
              .bind(recnoText)
              .bind(std::to_string(flag1))
              .bind(std::to_string(flag2))
              .bind(nowHHMM())
              .bind(k)
              .bind(doc)
              .bind(sub)))
    return r.note(c.ErrorText2()).result(0);
  // An update that touched an unsent row ends here. Only when no unsent row matched is a new one
  // inserted, with SENT '0'. Both paths return 1 and differ only in the note.
  if (c.RowsChanged() > 0) return r.note("marked again").result(1);
  q32::Failure f;
  // A new RECNO is drawn only on the insert path.
  long long row = q32::nextNumber(*db, "VXRTR78", 1, 100, f);
  if (row <= 0) return r.note(f.message).result(0);
  if (!c.ExecSQL(
          q32::Sql(
              "INSERT INTO VXRTR78 (KIND,DOCNUMBER,SUBNUMBER,DOCRECNO,FLAG1,FLAG2,MARKDATE,MARKTIME,SENT,"
              "RECNO) VALUES (?,?,?,?,?,?,TODAY(),?,'0',?)")
              .bind(k)
              .bind(doc)
              .bind(sub)
              .bind(recnoText)
              .bind(std::to_string(flag1))
              .bind(std::to_string(flag2))
              .bind(nowHHMM())
              .bind(row)))
    return r.note(c.ErrorText2()).result(0);
  return r.note("marked").result(1);
}

extern "C" int GetWebTransferSetting(os::Hwnd parent) {
  CallRecord r(kModule, "GetWebTransferSetting");
  r.window(parent);
  auto db = sib::database();
  if (!db) return r.note("no database").result(0);
  q32::Failure f;
  // A missing row gives no value, which counts as off. A query failure is noted but does not
  // change the result.
  auto v = sib::scalar(*db, q32::Sql("SELECT WEBTRANS FROM VXRTR77 WHERE RECNO = 1"), f);
  if (f.failed()) r.note(f.message);
  // Only a value that trims to "1" means on.
  return r.result(v && q32::trim(*v) == "1" ? 1 : 0);
}

extern "C" int SetWebTransferSetting(int on) {
  CallRecord r(kModule, "SetWebTransferSetting");
  r.number(static_cast<long long>(on));
  auto db = sib::database();
  if (!db) return r.note("no database").result(0);
  // Any nonzero argument stores "1".
  const char* value = on ? "1" : "0";
  VXRSConnection c(db);
  if (!c.ExecSQL(q32::Sql("UPDATE VXRTR77 SET WEBTRANS = ? WHERE RECNO = 1").bind(value)))
    return r.note(c.ErrorText2()).result(0);
  // The update runs first, and row 1 is inserted only when the update changed no row, so the
  // setting stays in the single row with RECNO 1.
  if (c.RowsChanged() == 0 &&
      !c.ExecSQL(q32::Sql("INSERT INTO VXRTR77 (WEBTRANS,RECNO) VALUES (?,1)").bind(value)))
    return r.note(c.ErrorText2()).result(0);
  return r.result(1);
}

// The compiler checks every export against the signature the LTL module calls it with.
static_assert(std::is_same_v<decltype(CreateStopFile), ltl::sib::CreateStopFileFn>);
static_assert(std::is_same_v<decltype(CreateStopFileWithData), ltl::sib::CreateStopFileWithDataFn>);
static_assert(std::is_same_v<decltype(CreatePoNumSrch), ltl::sib::CreatePoNumSrchFn>);
static_assert(std::is_same_v<decltype(CreateFailure), ltl::sib::CreateFailureFn>);
static_assert(std::is_same_v<decltype(ShowCreditScreen), ltl::sib::ShowCreditScreenFn>);
static_assert(
    std::is_same_v<decltype(UpdateTripSheetTransferStatus), ltl::sib::UpdateTripSheetTransferStatusFn>);
static_assert(std::is_same_v<decltype(GetWebTransferSetting), ltl::sib::GetWebTransferSettingFn>);
