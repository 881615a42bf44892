// The freight bill as plain values: the header row of VXRLTL81, its lines (VXRLTL82), its PO
// numbers (VXRTRPO rows with SOURCE 'F') and the manifests it travelled on (VXRLTLMN). Screens bind
// their fields to these; the services of bill_record.h read and write them.
//
// Encodings are those of the rest of the suite: every column is text except RECNO; flags "1"/"0";
// list indexes "%i"; amounts "%.2f"; dates "MM/DD/YYYY" here and DATE in the table ("" is none).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace ltl::freight {

// Every column of VXRLTL81 in table order, with its kind: X(name, Text | Date | Recno).
// clang-format off
#define LTL_FREIGHT_BILL_COLUMNS(X) \
  X(BILLNUMBER, Text) X(RECNO, Recno) X(TYPE, Text) X(QUOTENUM, Text) X(PICKUPNUM, Text) X(PICKUPDATE, Date) \
  X(ENTRYDATE, Date) X(ENTRYTIME, Text) X(DELDATE, Date) X(DELTIME, Text) X(ESTDELDATE, Date) X(ESTDELTIME, Text) \
  X(CLDATE, Date) X(BILLREP, Text) X(DRIVER, Text) X(CONSIGNEE, Text) X(CONNAME, Text) X(CONADD1, Text) \
  X(CONADD2, Text) X(CONCITY, Text) X(CONSTATE, Text) X(CONZIP, Text) X(CONPHONE, Text) X(CONFAX, Text) \
  X(CONSRCH, Text) X(SHIPPER, Text) X(SHIPNAME, Text) X(SHIPADD1, Text) X(SHIPADD2, Text) X(SHIPCITY, Text) \
  X(SHIPSTATE, Text) X(SHIPZIP, Text) X(SHIPPHONE, Text) X(SHIPFAX, Text) X(SHIPSRCH, Text) X(SHIPNUM, Text) \
  X(SCACODE1, Text) X(CLPRONUM, Text) X(TRAILER1, Text) X(MANIFEST, Text) X(ORGTERM, Text) X(DESTTERM, Text) \
  X(ROUTE, Text) X(MILES, Text) X(SERVTYPE, Text) X(USEZIPCODE, Text) X(USEPCMILER, Text) X(DELEXCCODE, Text) \
  X(EXEPTIONS, Text) X(DELCONF, Text) X(REQAPP, Text) X(BILLTO, Text) X(BILLNAME, Text) X(BILLTYPE, Text) \
  X(BTYPE, Text) X(DISCOUNT, Text) X(ORGAMT, Text) X(DESTAMT, Text) X(ROUTING, Text) X(PONUMBER, Text) \
  X(ARACCOUNT, Text) X(BILLAMT, Text) X(INVAMT, Text) X(MESSAGE, Text) X(PPF, Text) X(CD, Text) \
  X(CODAMT, Text) X(CODTYPE, Text) X(CODFEE, Text) X(VENDREF1, Text) X(VENDREF2, Text) X(VENDREF3, Text) \
  X(VENDREF4, Text) X(VENDNAME1, Text) X(VENDNAME2, Text) X(VENDNAME3, Text) X(VENDNAME4, Text) X(ODTE1, Text) \
  X(ODTE2, Text) X(ODTE3, Text) X(ODTE4, Text) X(CD1, Text) X(CD2, Text) X(CD3, Text) \
  X(CD4, Text) X(RATE1, Text) X(RATE2, Text) X(RATE3, Text) X(RATE4, Text) X(AMOUNT1, Text) \
  X(AMOUNT2, Text) X(AMOUNT3, Text) X(AMOUNT4, Text) X(VENDINV1, Text) X(VENDINV2, Text) X(VENDINV3, Text) \
  X(VENDINV4, Text) X(INVDATE1, Date) X(INVDATE2, Date) X(INVDATE3, Date) X(INVDATE4, Date) X(TRANSAP1, Text) \
  X(TRANSAP2, Text) X(TRANSAP3, Text) X(TRANSAP4, Text) X(ARREADY, Text) X(ARPOSTED, Text) X(APREADY, Text) \
  X(APPOSTED, Text) X(STATEMENT, Text) X(STATNUM, Text) X(STATPRNTED, Text) X(PRINTED, Text) X(FORM, Text) \
  X(EDI210SENT, Text) X(BATCHNUM, Text) X(BATCHORD, Text) X(BATCHNUMD, Text) X(BATCHORDD, Text) X(SKIPDR, Text) \
  X(PUSTATUS, Text) X(DELSTATUS, Text) X(ESTDELSTAT, Text) X(FBAUTO, Text) X(FBQUOTE, Text) X(FBAUDIT, Text) \
  X(FBRATE, Text) X(FBREQ, Text) X(FBOVER, Text) X(FBHOLD, Text)
// clang-format on

enum class ColumnKind { Text, Date, Recno };

// One bill header. Dates are "MM/DD/YYYY" (as read back from the table) or "".
struct FreightBill {
#define LTL_FB_MEMBER_Text(name) std::string name;
#define LTL_FB_MEMBER_Date(name) std::string name;
#define LTL_FB_MEMBER_Recno(name) long long name = 0;
#define LTL_FB_MEMBER(name, kind) LTL_FB_MEMBER_##kind(name)
  LTL_FREIGHT_BILL_COLUMNS(LTL_FB_MEMBER)
#undef LTL_FB_MEMBER
#undef LTL_FB_MEMBER_Recno
#undef LTL_FB_MEMBER_Date
#undef LTL_FB_MEMBER_Text

  // A column by its name (either case): its text, RECNO written "%.0f"; nullopt for no such column.
  std::optional<std::string> get(std::string_view column) const;
  // Sets a column by name; false for no such column or a RECNO that is not a whole number.
  bool set(std::string_view column, std::string_view value);

  bool operator==(const FreightBill&) const = default;
};

struct BillColumn {
  const char* name;
  ColumnKind kind;
  std::string FreightBill::*text;  // null for RECNO
};
// The columns of VXRLTL81 in table order.
const std::vector<BillColumn>& billColumns();
// "BILLNUMBER,RECNO,TYPE,...": the full column list.
const std::string& billColumnList();

// One line of a bill, in the order LoadLines reads the columns.
struct BillLine {
  std::string PIECES, HM, DESCRIPT, CLASS, WEIGHT, CWT, TOTAL;
  long long RECNO = 0;  // 0 for a row not stored yet
  std::string UNITTYPE;
  bool operator==(const BillLine&) const = default;
};

struct PoNumberRow {
  std::string PONUMBER;
  long long RECNO = 0;
  bool operator==(const PoNumberRow&) const = default;
};

struct ManifestRow {
  std::string MANIFEST;
  long long RECNO = 0;  // 0 for a manifest known only from the linehaul manifest lines
  bool operator==(const ManifestRow&) const = default;
};

// Grids end with an entry row whose first cell is "NEW"; "d" or "D" typed into the first cell ends
// the entry of rows. Neither kind of row is stored.
bool isStoredGridRow(std::string_view firstCell);

// Descriptions of the summary lines the rating engine writes.
inline constexpr std::string_view kSubTotal = "Sub Total";
inline constexpr std::string_view kDiscount = "Discount";
inline constexpr std::string_view kFuelSurcharge = "Fuel Surcharge";
inline constexpr std::string_view kMinimumAdjustment = "Minimum Charge Adjustment";
inline constexpr std::string_view kMaximumAdjustment = "Maximum Charge Adjustment";
inline constexpr std::string_view kDeficitWeight = "Deficit Weight";
inline constexpr std::string_view kInvoiceTotal = "Invoice Total";
bool isSummaryLine(std::string_view descript);

// The texts of the stored list indexes, index 0 first.
inline constexpr std::array<std::string_view, 9> kBillTypes = {
    "PrePaid",           "PrePaid Non Disclosure", "Collect",
    "3rd Party Billing", "COD Cert. Check",        "COD Cust Check",
    "COD Cash",          "Driver Collect",         "PrePaid Interline"};
inline constexpr std::array<std::string_view, 5> kInterlineRoles = {"", "Advance", "Beyond", "Bridge",
                                                                    "Within Region"};
inline constexpr std::array<std::string_view, 3> kCodTypes = {"None", "Consignee", "Bill To"};
inline constexpr std::array<std::string_view, 4> kStatus214 = {"Not Ready", "Ready", "Received",
                                                               "Transfered"};
inline constexpr std::array<std::string_view, 3> kAppointmentStatus214 = {"Not Ready", "Ready", "Transfered"};

// The tables a bill is kept in: the live ones, or the history tables archiving moves bills into
// (same columns, so one set of services reads and writes both).
struct BillTables {
  const char* header;     // VXRLTL81
  const char* lines;      // VXRLTL82, by BILLNUMBER
  const char* comments;   // VXRLTL83, by LINK
  const char* poNumbers;  // VXRTRPO, by SOURCEREF with SOURCE 'F'
  // History keeps the bill alone: its edit log, manifests and the other modules' rows stay live.
  bool history;
};
inline constexpr BillTables kLiveTables{"VXRLTL81", "VXRLTL82", "VXRLTL83", "VXRTRPO", false};
inline constexpr BillTables kHistoryTables{"VXRLTLH1", "VXRLTLH2", "VXRLTLH3", "VXRTRHPO", true};

// The header of the bill with this pro number (the first stored, should there be several). False
// with the failure filled when it is not there ("Freight Bill %s Not Found") or the read failed.
bool LoadBill(q32::Database& db, std::string_view pro, FreightBill& bill, q32::Failure& failure,
              const BillTables& tables = kLiveTables);
// The header with this record number, likewise.
bool LoadBillByRecno(q32::Database& db, long long recno, FreightBill& bill, q32::Failure& failure,
                     const BillTables& tables = kLiveTables);
// Stores a new header; a RECNO of 0 is taken from the numbering service first. The pro number is
// the caller's (see AllocateProNumber); a date that is not a date is refused.
bool InsertBill(q32::Database& db, FreightBill& bill, q32::Failure& failure);
// Writes every column of the header with the bill's RECNO; false when no such row.
bool UpdateBill(q32::Database& db, const FreightBill& bill, q32::Failure& failure,
                const BillTables& tables = kLiveTables);

// A RECNO as read back by either engine ("12", "12.0"); 0 when it is not a number.
long long recnoOf(std::string_view text);

}  // namespace ltl::freight
