/*
 * Pins the exact texts that the module's two exported catalogue functions return. VXRWhatCanIDo
 * answers a section name with either a comma-joined list of menu label and export name pairs or a
 * fixed text. Its SETUP list changes with the CUSTCODE of the configuration row numbered 1.
 * ReturnSrchStr answers a lookup key with an SQL select or a column format text for other modules.
 * The plain tests need no database, while SetupCatalogue runs once per engine and either loads the
 * configuration schema itself or leaves it out.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ltl/host/exports.h"
#include "q32015/connection.h"
#include "tests/ltl/fixture.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Flattens the pairs as label,export,label,export with no trailing comma; for example
// {{"A","x"},{"B","y"}} gives "A,x,B,y", and no pairs give an empty text.
std::string join(const Pairs& pairs) {
  std::string text;
  for (const auto& [label, exportName] : pairs) text += (text.empty() ? "" : ",") + label + "," + exportName;
  return text;
}

// The maintenance menu in the exact order the module lists it, with the export names spelled as
// exported.
const Pairs kMaintenance = {
    {"Freight Bills", "_CreateNewerFreightBills"},
    {"Interline Bills", "CreateNewerInterline"},
    {"Recurring Bills", "CreateRecurringMenu"},
    {"Pickups", "CreatePickUps"},
    {"Post Freight Bills", "CreatePost"},
    {"View Pickups", "CreateViewPickUps"},
    {"View Invoices", "CreateViewInvoices"},
    {"End Of Day", "CreateEndOfDay2"},
    {"Search Pickup History", "CreateHistory"},
    {"Pickup History", "CreateListHistory"},
    {"Manifest", "CreateManifest"},
    {"Manifest History", "CreateManifestHistory"},
    {"Archive Manifests", "CreateTransferManifest"},
    {"Set Credit Limits", "CreditLimits"},
    {"Set Entry Date", "SetEDate"},
    {"View Freight Bills", "CreateViewBills"},
    {"PO # Search", "POSearch"},
    {"Payment Authorization", "FBPMenu"},
    {"Tractor/Trailer Yard Check", "CreateYardCheck"},
    {"FB Payments", "CreateFBPayments"},
    {"Manifest Search", "CreateManifestSearch"},
    {"Import Zipcode Service File", "CreateZipImport"},
    {"Non Service Days", "CreateNonSrvDays"},
    {"View 214 Msgs", "CreateRNL214"},
    {"Generate 210's", "Create_Generat210s"},
    {"Archive", "CreateArchive"},
    {"Repetitive Pickups", "RPU"},
    {"Quotes", "CreateQuotes"},
    {"Import Zipcodes", "ZipImport"},
    {"FB Audit", "Audit"},
    {"Uncompleted Delivery", "UD"},
};

// The setup menus: the same head and tail, with the carrier's rates entry or the terminal service
// days and unit entries in between.
Pairs setupMenu(bool carrierRates, bool serviceDaysAndUnits) {
  // Every setup menu starts with these two entries and ends with Configure.
  Pairs p = {{"StopFile", "CreateTruckStopFile"}, {"Terminals", "CreateTerminals"}};
  // When chosen, Rates sits directly after Terminals.
  if (carrierRates) p.push_back({"Rates", "CreatePalletCharges"});
  Pairs body = {{"Customer Defaults", "CreateCustSetUp"},
                {"Vendor Defaults", "CreateVendorSetUp"},
                {"Route File", "CreateRouteFile"},
                {"User/Terminals", "CreateUserTerminals"},
                {"Statement Categories", "CreateStatCategories"},
                {"Failures", "CreateFailureScreen"},
                {"Carrier AP Discount Rating", "CreateCarrierDiscounts"},
                {"Zipcode Service File", "CreateZipcodeService"},
                {"Assessorial Charges", "CreateAssCharge"},
                {"Service Types", "CreateServTypeFile"}};
  // These ten entries are shared by all variants, so the three menus hold 2 + 1 + 10 + 1 = 14, 2 +
  // 10 + 2 + 1 = 15 and 2 + 10 + 1 = 13 entries.
  p.insert(p.end(), body.begin(), body.end());
  // The tests ask for this only when rates are not chosen, never for both.
  if (serviceDaysAndUnits) {
    p.push_back({"Terminal Service Days", "x1a"});
    p.push_back({"Unit Setup", "CreateUnitFile"});
  }
  p.push_back({"Configure", "CreateConfigure"});
  return p;
}

// Compared as one string, so order, spelling and count must all match.
TEST(Catalogue, MaintenanceMenuIsExact) {
  // Counting the table first catches an entry dropped from the expectation itself.
  ASSERT_EQ(kMaintenance.size(), 31u);
  EXPECT_EQ(std::string(VXRWhatCanIDo("MAINTAINANCE")), join(kMaintenance));
}

// Section names are matched with case, so lower or mixed spellings of the menus give empty text.
// An empty name gives empty text too, and a null pointer yields an empty string rather than null.
TEST(Catalogue, FixedSections) {
  struct Case {
    const char* section;
    const char* text;
  };
  for (const Case& c :
       {Case{"REPORTS", ""}, Case{"DLLNAME", "VXRLTL.DLL"}, Case{"REQUIREDDLLS", "Q32015.DLL"},
        Case{"maintainance", ""}, Case{"Setup", ""}, Case{"", ""}}) {
    const char* text = VXRWhatCanIDo(c.section);
    ASSERT_NE(text, nullptr) << c.section;
    EXPECT_STREQ(text, c.text) << c.section;
  }
  EXPECT_STREQ(VXRWhatCanIDo(nullptr), "");
}

class SetupCatalogue : public ltltest::ModuleDbTest {};

// Exactly "VOV", with trailing blanks trimmed, gives the rates variant. Any other code, including
// lowercase, a leading blank or an empty code, gives the service-days variant, and no row at all
// gives the shortest menu.
TEST_P(SetupCatalogue, ChosenByTheConfigurationRowsCustomerCode) {
  loadSchema({"001-configuration.sql"});
  EXPECT_EQ(std::string(VXRWhatCanIDo("SETUP")), join(setupMenu(false, false))) << "no configuration row";
  struct Case {
    const char* code;
    Pairs menu;
  };
  const std::vector<Case> cases = {
      {"VOV", setupMenu(true, false)},  {"VOV   ", setupMenu(true, false)},  // trailing blanks are trimmed
      {"vov", setupMenu(false, true)},                                       // the comparison keeps case
      {" VOV", setupMenu(false, true)}, {"ACME", setupMenu(false, true)},   {"", setupMenu(false, true)},
  };
  for (const Case& c : cases) {
    // Cleared on each pass so that only the one configuration row exists.
    exec({"DELETE FROM VXRLTL20"});
    VXRSConnection insert(instance());
    ASSERT_TRUE(
        insert.ExecSQL(q32::Sql("INSERT INTO VXRLTL20 (CUSTCODE, RECNO) VALUES (?, 1)").bind(c.code)));
    EXPECT_EQ(std::string(VXRWhatCanIDo("SETUP")), join(c.menu)) << "CUSTCODE '" << c.code << "'";
  }
  EXPECT_EQ(setupMenu(true, false).size(), 14u);
  EXPECT_EQ(setupMenu(false, true).size(), 15u);
  EXPECT_EQ(setupMenu(false, false).size(), 13u);
}

// A missing table makes the query fail, and the module answers as if there were no configuration
// row.
TEST_P(SetupCatalogue, AFailingQueryCountsAsNoConfigurationRow) {
  // No schema: the configuration table does not exist.
  EXPECT_EQ(std::string(VXRWhatCanIDo("SETUP")), join(setupMenu(false, false)));
}

// Only RECNO 1 is read, so a VOV row numbered 2 leaves the menu as it is with no row.
TEST_P(SetupCatalogue, OnlyTheRowWithRecordNumberOneCounts) {
  loadSchema({"001-configuration.sql"});
  exec({"INSERT INTO VXRLTL20 (CUSTCODE, RECNO) VALUES ('VOV', 2)"});
  EXPECT_EQ(std::string(VXRWhatCanIDo("SETUP")), join(setupMenu(false, false)));
}

LTL_ENGINES(SetupCatalogue);

// ---- lookup texts for other modules -------------------------------------------------------------

std::string customerFormat(const char* firstFlag, const char* secondFlag) {
  // The columns after the two key columns, each with its heading and width and a trailing 0 flag.
  const std::vector<std::pair<const char*, const char*>> rest = {
      {"ADDRESS1", "Address 1,30"}, {"ADDRESS2", "Address 2,30"},    {"CITY", "City,30"},
      {"STATE", "State,10"},        {"COUNTRY", "Country,20"},       {"ZIPCODE", "ZipCode,15"},
      {"SALESMAN", "Salesman,15"},  {"SSTAXIDNUM", "SS#/Tax ID,15"}, {"TAXEXEMPT", "Tax Exempt,20"},
      {"TAXCODE", "Tax Auth,15"},   {"REGION", "Region,15"},         {"PRCCODE", "Pricing Code,20"},
      {"CUSTTYPE", "Cust Type,15"}, {"BILLTOREF", "Bill To,15"},     {"CUSTCDS", "Cust Codes,15"},
      {"PURCODES", "Pur Codes,15"}, {"CUSTCODES", "Cust Codes,15"},  {"TAX", "Tax Authority,15"},
      {"ISACTIVE", "Active,15"}};
  // Only the flags on Reference and Name differ: -1 and -1 in the plain formats, -3 and -4 in the
  // AUTO ones.
  std::string text = std::string("REFERENCE, Reference, 15,") + firstFlag + ",NAME, Name, 30," + secondFlag;
  for (const auto& [column, headingAndWidth] : rest)
    text += std::string(",") + column + "," + headingAndWidth + ",0";
  return text;
}

// Each of the 36 keys must give its text exactly, spacing included. Several keys share one text,
// such as the three customer searches and the region, category and product formats.
TEST(SearchStrings, EveryKeyGivesItsTextExactly) {
  const std::string customers =
      "SELECT "
      "REFERENCE,NAME,ADDRESS1,ADDRESS2,CITY,STATE,COUNTRY,ZIPCODE,SALESMAN,SSTAXIDNUM,TAXEXEMPT,TAXCODE,"
      "REGION,STR(RECNO) FROM VXRAR50";
  const std::string arFormat =
      "REFERENCE, Reference, 15,0,DESCRIPT, Description, 30,0,CITY, City, 40,0,STATE, State, 30,0,ZIPCODE, "
      "Zipcode, 30,0,TELEPHONE, Telephone, 30,0";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CUSTSRCH", customers},
      {"CUSTSRCHAUTO", customers},
      {"CNAMESRCHAUTO", customers},
      {"CNAMESRCH",
       "SELECT "
       "NAME,ADDRESS1,ADDRESS2,CITY,STATE,COUNTRY,ZIPCODE,SALESMAN,SSTAXIDNUM,TAXEXEMPT,TAXCODE,REGION,"
       "STR(RECNO) FROM VXRAR50"},
      {"CUSTFMT", customerFormat("-1", "-1")},
      {"CNAMEFMT", customerFormat("-1", "-1")},
      {"CUSTFMTAUTO", customerFormat("-3", "-4")},
      {"CNAMEFMTAUTO", customerFormat("-3", "-4")},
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
      {"REGFMT", arFormat},
      {"CATFMT", arFormat},
      {"PRODFMT", arFormat},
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
       "REFERENCE, Reference, 15,-3,NAME, Name, 30,-4,PAIDDT,Paid Date,15,-1,AMTPAID,Amount "
       "Paid,15,-1,CREDITACCT,"
       "Credit Account,15,-1,CREDITAMT,Credit Amount,15,-1"},
      {"AR17SRCH", "SELECT PRCODE,DESCR, STR(RECNO) FROM VXRAR17"},
      {"AR17FMT", "PRCODE,Price Code,30,0,DESCR,Description,30,0"},
      {"FLCATSRCH", "SELECT REFERENCE,DESCR,STR(RECNO) FROM VXRFL3"},
      {"FLCATFMT", "REFERENCE,Reference,15,-1,DESCR,Description,30,0"},
      {"AP5SRCH", "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRAR12"},
      {"AP5FMT", "REFERENCE, Reference, 20,0,DESCRIPT, Description, 60,0"},
  };
  // Counting guards the table against a lost or duplicated entry.
  ASSERT_EQ(expected.size(), 36u);
  for (const auto& [key, text] : expected) EXPECT_EQ(std::string(ReturnSrchStr(key.c_str())), text) << key;
}

// Keys are matched exactly: lowercase, a trailing blank, an unknown key, an empty key and null all
// give empty text.
TEST(SearchStrings, OtherKeysGiveEmptyText) {
  for (const char* key : {"custsrch", "CUSTSRCH ", "VENDSRCH", ""})
    EXPECT_STREQ(ReturnSrchStr(key), "") << key;
  EXPECT_STREQ(ReturnSrchStr(nullptr), "");
}

}  // namespace
