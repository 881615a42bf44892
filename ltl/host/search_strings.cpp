/*
 * Holds the fixed lookup texts the module hands out by key. Keys containing SRCH name a SELECT
 * statement whose last column is STR(RECNO). Keys containing FMT name a column layout written as
 * repeated groups of column, caption and two numbers, with spacing after the commas varying
 * between entries. Entries are pairs of string literals in a function-local static vector, so
 * every returned pointer refers to static storage. searchString scans the table in order and
 * returns the first exact key match.
 */
#include "ltl/host/search_strings.h"

namespace ltl {
namespace {

// Shared tail of both customer layouts. Adjacent-literal concatenation appends it after the
// REFERENCE and NAME groups, so kCustomerFormat and kCustomerFormatAuto differ only in the fourth
// value of those two leading groups (-1,-1 against -3,-4).
#define LTL_CUSTOMER_COLUMNS                                                                              \
  "ADDRESS1,Address 1,30,0,ADDRESS2,Address 2,30,0,CITY,City,30,0,STATE,State,10,0,COUNTRY,Country,20,0," \
  "ZIPCODE,ZipCode,15,0,SALESMAN,Salesman,15,0,SSTAXIDNUM,SS#/Tax ID,15,0,TAXEXEMPT,Tax Exempt,20,0,"     \
  "TAXCODE,Tax Auth,15,0,REGION,Region,15,0,PRCCODE,Pricing Code,20,0,CUSTTYPE,Cust Type,15,0,"           \
  "BILLTOREF,Bill To,15,0,CUSTCDS,Cust Codes,15,0,PURCODES,Pur Codes,15,0,CUSTCODES,Cust Codes,15,0,"     \
  "TAX,Tax Authority,15,0,ISACTIVE,Active,15,0"

// One statement serves CUSTSRCH, CUSTSRCHAUTO and CNAMESRCHAUTO. CNAMESRCH has its own copy that
// drops REFERENCE, so NAME becomes its first column.
const char* const kCustomerSearch =
    "SELECT "
    "REFERENCE,NAME,ADDRESS1,ADDRESS2,CITY,STATE,COUNTRY,ZIPCODE,SALESMAN,SSTAXIDNUM,TAXEXEMPT,TAXCODE,"
    "REGION,"
    "STR(RECNO) FROM VXRAR50";
const char* const kCustomerFormat = "REFERENCE, Reference, 15,-1,NAME, Name, 30,-1," LTL_CUSTOMER_COLUMNS;
const char* const kCustomerFormatAuto = "REFERENCE, Reference, 15,-3,NAME, Name, 30,-4," LTL_CUSTOMER_COLUMNS;
// Shared by REGFMT, CATFMT and PRODFMT. It matches SALESFMT except that its second group is
// DESCRIPT, Description instead of NAME, Name.
const char* const kArLookupFormat =
    "REFERENCE, Reference, 15,0,DESCRIPT, Description, 30,0,CITY, City, 40,0,STATE, State, 30,0,ZIPCODE, "
    "Zipcode, "
    "30,0,TELEPHONE, Telephone, 30,0";

}  // namespace

const std::vector<std::pair<const char*, const char*>>& searchStrings() {
  // Built once, on the first call; C++ makes that initialisation thread-safe. The 36 keys are all
  // distinct, so first-match lookup never has to choose between duplicates.
  static const std::vector<std::pair<const char*, const char*>> table = {
      {"CUSTSRCH", kCustomerSearch},
      {"CUSTSRCHAUTO", kCustomerSearch},
      {"CNAMESRCHAUTO", kCustomerSearch},
      {"CNAMESRCH",
       "SELECT "
       "NAME,ADDRESS1,ADDRESS2,CITY,STATE,COUNTRY,ZIPCODE,SALESMAN,SSTAXIDNUM,TAXEXEMPT,TAXCODE,REGION,"
       "STR(RECNO) FROM VXRAR50"},
      {"CUSTFMT", kCustomerFormat},
      {"CNAMEFMT", kCustomerFormat},
      {"CUSTFMTAUTO", kCustomerFormatAuto},
      {"CNAMEFMTAUTO", kCustomerFormatAuto},
      {"INVOICESRCH", "SELECT INVOICENUM,CUSTREF,CUSTNAME,STR(RECNO) FROM VXRAR1"},
      {"INVOICEFMT", "INVOICENUM, Invoice #, 20,0, CUSTREF, Reference,15,-3,CUSTNAME,Name,80,-4"},
      {"SALESSRCH", "SELECT REFERENCE,NAME,STR(RECNO) FROM VXRAR58"},
      {"SALESFMT",
       "REFERENCE, Reference, 15,0,NAME, Name, 30,0,CITY, City, 40,0,STATE, State, 30,0,ZIPCODE, Zipcode, "
       "30,0,"
       "TELEPHONE, Telephone, 30,0"},
      {"INVENTORYSRCH", "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRINV2"},
      {"INVENTORYFMT", "DESCRIPT, Description,30,0, REFERENCE, Reference,25,0"},
      {"REGSRCH", "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRAR60"},
      {"CATSRCH", "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRAR59"},
      {"PRODSRCH", "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRAR18"},
      {"REGFMT", kArLookupFormat},
      {"CATFMT", kArLookupFormat},
      {"PRODFMT", kArLookupFormat},
      {"TAXSRCH", "SELECT TAXCODE,DESCRIPT,STR(RECNO) FROM VXRAR19"},
      {"TAXFMT",
       "TAXCODE, Tax Code, 15,0,DESCRIPT, Description, 30,0,CITY, City, 40,0,STATE, State, 30,0,ZIPCODE, "
       "Zipcode, "
       "30,0,TELEPHONE, Telephone, 30,0"},
      {"AR5SRCH", "SELECT TYPECODE,DESCRIPT,STR(RECNO) FROM VXRAR5"},
      {"AR5FMT", "TYPECODE, Type Code,30,0, DESCRIPT, Description,25,0"},
      {"AR14SRCH", "SELECT DISCOUNT,CUSTOMER,STR(RECNO) FROM VXRAR14"},
      {"AR14FMT", "DISCOUNT, Discount Code,30,0, CUSTOMER, Customer,25,0"},
      {"AR16SRCH", "SELECT TAXAUTH,DESCR,STR(RECNO) FROM VXRAR16"},
      {"AR16FMT", "TAXAUTH,Tax Authority,30,0,DESCR, Description,30,0"},
      {"AR4SRCH", "SELECT REFERENCE,NAME,PAIDDT,AMTPAID,CREDITACCT,CREDITAMT,STR(RECNO) FROM VXRAR4"},
      {"AR4FMT",
       "REFERENCE, Reference, 15,-3,NAME, Name, 30,-4,PAIDDT,Paid Date,15,-1,AMTPAID,Amount Paid,15,-1,"
       "CREDITACCT,Credit Account,15,-1,CREDITAMT,Credit Amount,15,-1"},
      {"AR17SRCH", "SELECT PRCODE,DESCR, STR(RECNO) FROM VXRAR17"},
      {"AR17FMT", "PRCODE,Price Code,30,0,DESCR,Description,30,0"},
      {"FLCATSRCH", "SELECT REFERENCE,DESCR,STR(RECNO) FROM VXRFL3"},
      {"FLCATFMT", "REFERENCE,Reference,15,-1,DESCR,Description,30,0"},
      {"AP5SRCH", "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRAR12"},
      {"AP5FMT", "REFERENCE, Reference, 20,0,DESCRIPT, Description, 60,0"},
  };
  return table;
}

// A linear scan comparing the whole key, case included. ReturnSrchStr never passes null here,
// because it turns a null key into an empty view first.
const char* searchString(std::string_view key) {
  for (const auto& [k, text] : searchStrings())
    if (key == k) return text;
  // An unknown key, e.g. "custsrch" in lower case, gets an empty literal rather than null, so
  // callers can use the result without a null check.
  return "";
}

}  // namespace ltl
