// libQ32TR2.so: the customer side of the trucking module.
#include <type_traits>

#include "ltl/platform/siblings.h"
#include "q32015/quote.h"
#include "siblings/common/calllog.h"
#include "siblings/common/support.h"

using sib::CallRecord;

namespace {

constexpr const char* kModule = "Q32TR2.DLL";

// The trucking module keeps its own copy of a customer's LTL settings; the stand-in has none, so
// being told of a change is all there is to it.
int customerSaved(const char* function, os::Hwnd parent) {
  CallRecord r(kModule, function);
  r.window(parent);
  return r.result(1);
}

}  // namespace

extern "C" int UpdateCustRate(os::Hwnd parent) {
  return customerSaved("UpdateCustRate", parent);
}
extern "C" int UpdateCustLTL(os::Hwnd parent) {
  return customerSaved("UpdateCustLTL", parent);
}
extern "C" int UpdateCustAR(os::Hwnd parent) {
  return customerSaved("UpdateCustAR", parent);
}

extern "C" int VXRCreateFile(os::Hwnd parent, const char* newTable, const char* structureOf,
                             const char* options) {
  CallRecord r(kModule, "VXRCreateFile");
  r.window(parent).text(newTable).text(structureOf).text(options);
  auto target = q32::Ident::check(sib::str(newTable));
  if (!target) return r.note("not a table name: " + sib::quoted(newTable)).result(0);
  if (!sib::plainName(sib::str(structureOf)))
    return r.note("not a table name: " + sib::quoted(structureOf)).result(0);
  auto db = sib::database();
  if (!db) return r.note("no database").result(0);

  q32::Failure f;
  auto columns = sib::tableColumns(*db, sib::str(structureOf), f);
  if (!columns) return r.note(f.message).result(0);
  if (columns->empty()) return r.note("no table " + std::string(structureOf)).result(0);
  auto existing = sib::tableColumns(*db, target->str(), f);
  if (!existing) return r.note(f.message).result(0);
  // Never replace a table that holds data of its own.
  if (!existing->empty()) return r.note("table " + target->str() + " exists already").result(0);

  // Built in the suite's DDL so that the new table gets what every table of the suite gets
  // (text defaults, the row identity of PostgreSQL) from the dialect translator.
  std::string ddl = "CREATE TABLE " + target->str() + " (";
  for (size_t i = 0; i < columns->size(); ++i) {
    const sib::ColumnDef& col = (*columns)[i];
    if (!sib::plainName(col.name))
      return r.note("column name " + sib::quoted(col.name) + " refused").result(0);
    ddl += (i ? ", " : "") + col.name + " " + col.type;
  }
  ddl += ")";
  if (!db->run(ddl, f)) return r.note(f.message).result(0);
  return r.note(std::to_string(columns->size()) + " columns").result(1);
}

static_assert(std::is_same_v<decltype(UpdateCustRate), ltl::sib::UpdateCustRateFn>);
static_assert(std::is_same_v<decltype(UpdateCustLTL), ltl::sib::UpdateCustLTLFn>);
static_assert(std::is_same_v<decltype(UpdateCustAR), ltl::sib::UpdateCustARFn>);
static_assert(std::is_same_v<decltype(VXRCreateFile), ltl::sib::VXRCreateFileFn>);
