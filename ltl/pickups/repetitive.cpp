// "Repetitive Pickups" (PVrpickupDlg): pickup templates with their consignee lines and the weekdays
// they run on, and the making of real pickups from them over a range of dates.
#include <cstdlib>
#include <memory>

#include "ltl/framework/lookups.h"
#include "ltl/host/exports.h"
#include "ltl/host/screens.h"
#include "ltl/pickups/pickup_record.h"
#include "os/controls.h"
#include "os/desktop.h"
#include "q32015/lookup.h"
#include "q32015/mywin.h"
#include "q32015/text.h"

namespace ltl {

namespace {

namespace rp {
// Control ids of the template screen. Mon is 420, and the seven weekday checks use 420 to 426 in
// order, which every Mon + i loop relies on.
inline constexpr int ShipRef = 401;
inline constexpr int Name = 402;
inline constexpr int Address = 403;
inline constexpr int Address2 = 404;
inline constexpr int City = 405;
inline constexpr int State = 406;
inline constexpr int Zip = 407;
inline constexpr int Phone = 408;
inline constexpr int Contact = 409;
inline constexpr int Terms = 410;
inline constexpr int ReadyAt = 411;
inline constexpr int ShipHours = 412;
inline constexpr int Weight = 413;
inline constexpr int Pallets = 414;
inline constexpr int LoosePcs = 415;
inline constexpr int UnitWght = 416;
inline constexpr int TakenBy = 417;
inline constexpr int Carrier = 418;
inline constexpr int VendRef = 419;
inline constexpr int Mon = 420;  // to Sun = 426
inline constexpr int Lines = 430;
inline constexpr int StartDate = 440;
inline constexpr int EndDate = 441;
inline constexpr int Generate = 442;
}  // namespace rp

// Column names of the weekday flags. They are Monday-first, like kDayLabels and the controls Mon +
// i, so index i means the same day in all three.
const char* const kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
const char* const kDayLabels[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Returns an owned copy, so the result can be kept after the text it was trimmed from is gone.
std::string trimmed(std::string_view v) {
  return std::string(q32::trim(v));
}

// Built once, in a function-local static, on the first call; every later screen shares that same
// template.
const os::DialogTemplate& repetitiveTemplate() {
  static const os::DialogTemplate t = [] {
    using os::GridColumn;
    os::DialogTemplate d("Repetitive Pickups");
    // clang-format off
    d.row().edit(rp::ShipRef, "&Shipper Ref", 15).button(q32::lookupButtonId(rp::ShipRef), "...")
           .edit(rp::Name, "Name", 30).widthChars(22).edit(rp::Contact, "Contact", 80).widthChars(16)
           .edit(rp::Phone, "Phone", 20).widthChars(12)
     .row().edit(rp::Address, "Address", 30).widthChars(22).edit(rp::Address2, "", 30).widthChars(22)
           .edit(rp::City, "City", 30).widthChars(16).edit(rp::State, "State", 3).edit(rp::Zip, "Zip", 10)
     .row().edit(rp::Terms, "Origin Term", 10).button(q32::lookupButtonId(rp::Terms), "...")
           .edit(rp::ReadyAt, "Ready At", 40).widthChars(12).edit(rp::ShipHours, "Ship Hrs", 40).widthChars(12)
           .edit(rp::Weight, "Weight", 10).edit(rp::Pallets, "Requested  Pallets", 10)
           .edit(rp::LoosePcs, "Loose Pcs", 3).edit(rp::UnitWght, "Unit Weight", 3)
     .row().edit(rp::TakenBy, "By", 20).edit(rp::Carrier, "PU Carrier", 15).edit(rp::VendRef, "&Vendor", 8);
    d.row();
    for (int i = 0; i < 7; ++i) d.check(rp::Mon + i, kDayLabels[i]);
    // The 14 grid columns follow the 14 child columns of templateLines in order. Index 4 ("Term")
    // is kTerminalColumn. The unlabelled zero-width ninth column lines up with CUSTSRCH.
    d.row().grid(rp::Lines, "",
                 {GridColumn{"Consignee Name", 170, false, false, 30}, GridColumn{"Consignee City", 120, false, false, 30},
                  GridColumn{"State", 40, false, false, 3}, GridColumn{"Zip", 60, false, false, 9},
                  GridColumn{"Term", 45, false, false, 10}, GridColumn{"Weight", 60, false, false, 10},
                  GridColumn{"Pallets", 55, false, false, 10}, GridColumn{"Consignee", 80, false, false, 15},
                  GridColumn{"", 0, true, false, 1}, GridColumn{"Pcs", 40, false, false, 10},
                  GridColumn{"Wght", 45, false, false, 10}, GridColumn{"BOL #", 80, false, false, 30},
                  GridColumn{"GL #", 80, false, false, 30}, GridColumn{"PO Number(s)", 140, false, false, 254}})
     .row().date(rp::StartDate, "Start Date").date(rp::EndDate, "End Date").button(rp::Generate, "&Generate Pickups")
     .hiddenField(q32::kRecnoId)
     .standardButtons();
    // clang-format on
    return d;
  }();
  return t;
}

// Maps each VXRLTL1R column to its control and width. CUSTSRCH has no control (id 0) and gets its
// value in beforeStore. The seven day flags are appended as check fields in Mon..Sun order.
q32::RecordScreenDef repetitiveDef() {
  q32::RecordScreenDef def;
  def.view = "VXRLTL1R";
  using q32::Field;
  using q32::FieldKind;
  def.fields = {Field{"SHIPREF", rp::ShipRef, 15, ""},  Field{"NAME", rp::Name, 30, ""},
                Field{"ADDRESS", rp::Address, 30, ""},  Field{"ADDRESS2", rp::Address2, 30, ""},
                Field{"CITY", rp::City, 30, ""},        Field{"STATE", rp::State, 3, ""},
                Field{"ZIP", rp::Zip, 10, ""},          Field{"PHONE", rp::Phone, 20, ""},
                Field{"CONTACT", rp::Contact, 80, ""},  Field{"TERMS", rp::Terms, 10, ""},
                Field{"READYAT", rp::ReadyAt, 40, ""},  Field{"SHIPHOURS", rp::ShipHours, 40, ""},
                Field{"WEIGHT", rp::Weight, 10, ""},    Field{"PALLETS", rp::Pallets, 10, ""},
                Field{"LOOSEPCS", rp::LoosePcs, 3, ""}, Field{"UNITWGHT", rp::UnitWght, 3, ""},
                Field{"TAKENBY", rp::TakenBy, 20, ""},  Field{"CARRIER", rp::Carrier, 15, ""},
                Field{"VENDREF", rp::VendRef, 8, ""},   Field{"CUSTSRCH", 0, 1, "", FieldKind::Derived}};
  for (int i = 0; i < 7; ++i) def.fields.push_back(Field{kDays[i], rp::Mon + i, 1, "", FieldKind::Check});
  def.keyColumn = "SHIPREF";
  def.keyId = rp::ShipRef;
  def.orderColumn = "SHIPREF";
  def.keyShowsRecord = false;  // a shipper may have several templates
  def.findTitle = "Repetitive Pickups";
  def.findSpec = "SHIPREF,Shipper,20,0,NAME,Name,60,0,TERMS,Origin,10,0";
  // Selects the three columns findSpec lays out, plus RECNO as text.
  def.findStatement = "SELECT SHIPREF,NAME,TERMS,STR(RECNO) FROM VXRLTL1R";
  // These attach to the two "..." buttons the template creates with lookupButtonId for ShipRef and
  // Terms.
  def.lookups = {lookups::customerByReference(rp::ShipRef), lookups::terminalFile(rp::Terms)};
  return def;
}

// Consignee lines are kept in VXRLTL2R, tied to their template through LINK, which holds the
// template's record number (see linkOf).
const q32::ChildRows& templateLines() {
  static const q32::ChildRows c{"VXRLTL2R",
                                "LINK",
                                {"NAME", "CITY", "STATE", "ZIP", "TERMINAL", "WEIGHT", "PALLETS", "REFERENCE",
                                 "CUSTSRCH", "LOOSEPCS", "UNITWGHT", "BOLNUM", "GLNUM", "PONUMS"}};
  return c;
}
constexpr int kTerminalColumn = 4;

std::string linkOf(const q32::PVData& d) {
  return std::to_string(static_cast<long long>(d.RECNO + 0.5));
}

class PVrpickupDlg : public q32::MyWin {
 public:
  explicit PVrpickupDlg(os::Hwnd parent) : MyWin(parent, repetitiveTemplate(), repetitiveDef()) {}

 protected:
  // The shipper reference and the "By" field must both be filled in. The first empty one stops the
  // check with a message on that field.
  bool validateKey() override {
    if (trimmed(itemText(rp::ShipRef)).empty())
      return refuse(rp::ShipRef, "Shipper Reference Is Required", "Tallowmere", os::Icon::Exclamation);
    if (trimmed(itemText(rp::TakenBy)).empty())
      return refuse(rp::TakenBy, "Bill Rep is Required", "Missing Data", os::Icon::Exclamation);
    return true;
  }

  // Checks that the header terminal exists as a REFERENCE in VXRLTL87, then does the same for the
  // terminal cell of each consignee row. If exists returns an empty optional, the query failed and
  // the check stops without a message of its own. The entry row and rows whose consignee name is
  // just "d" or "D" are passed over. An empty terminal counts as invalid without any query. On a
  // bad row the cursor is put on that row's terminal cell.
  bool validateFields() override {
    const std::string terms = trimmed(itemText(rp::Terms));
    if (terms.empty())
      return refuse(rp::Terms, "Terminal Is Required", "Missing Data", os::Icon::Exclamation);
    auto e = exists("VXRLTL87", "REFERENCE", terms);
    if (!e) return false;
    if (!*e) return refuse(rp::Terms, "Invalid Terminal in Table", "Invalid Data", os::Icon::Exclamation);
    os::Hwnd grid = item(rp::Lines);
    for (int r = 0; r < os::gridRowCount(grid); ++r) {
      std::string first = trimmed(os::gridCell(grid, r, 0));
      if (os::gridIsEntryRow(grid, r) || first == "d" || first == "D") continue;
      const std::string t = trimmed(os::gridCell(grid, r, kTerminalColumn));
      std::optional<bool> ok = t.empty() ? std::optional<bool>(false) : exists("VXRLTL87", "REFERENCE", t);
      if (!ok) return false;
      if (!*ok) {
        os::messageBox(HWindow(), t.empty() ? "Terminal Is Required" : "Invalid Terminal in Table",
                       t.empty() ? "Missing Data" : "Invalid Data", os::Buttons::Ok, os::Icon::Exclamation);
        os::setFocus(grid);
        os::gridSetCurrent(grid, r, kTerminalColumn);
        return false;
      }
    }
    return true;
  }

  // Every stored template gets "C" in CUSTSRCH, the one field without a control.
  void beforeStore(q32::PVData& d) override { d.set("CUSTSRCH", "C"); }

  // Lines are stored and removed by the same link, the template's rounded record number.
  bool storeChildren(q32::Database& db, const q32::PVData& d, q32::Failure& f) override {
    return templateLines().store(db, item(rp::Lines), linkOf(d), f);
  }
  bool deleteChildren(q32::Database& db, const q32::PVData& d, q32::Failure& f) override {
    return templateLines().remove(db, linkOf(d), f);
  }
  // A template not yet stored, or a screen without a database, shows only an empty entry row.
  // Otherwise its lines are loaded by link, and a failed load is reported.
  void afterShow() override {
    os::Hwnd grid = item(rp::Lines);
    if (!data().stored() || !database()) {
      os::gridClearRows(grid);
      os::gridEnsureEntryRow(grid);
      return;
    }
    q32::Failure f;
    if (!templateLines().load(*database(), grid, linkOf(data()), f)) showSqlFailure(f);
  }

  // Leaving the shipper reference fills name and address from the customer in VXRAR50 with that
  // REFERENCE, in ids order (ADDRESS1 goes to Address). A failed query or no match leaves the
  // fields as they are, and the method always returns true, so focus moves on.
  bool fieldLeft(int id) override {
    if (id != rp::ShipRef || !database()) return true;
    const std::string ref = trimmed(itemText(rp::ShipRef));
    if (ref.empty()) return true;
    q32::Failure f;
    auto st = database()->prepare(
        "SELECT NAME,ADDRESS1,ADDRESS2,CITY,STATE,ZIPCODE FROM VXRAR50 WHERE REFERENCE = ?", f);
    q32::Value v(ref);
    if (!st || !st->execute(std::span<const q32::Value>(&v, 1), f) || !st->next()) return true;
    const int ids[] = {rp::Name, rp::Address, rp::Address2, rp::City, rp::State, rp::Zip};
    for (int i = 0; i < 6; ++i) setItemText(ids[i], trimmed(st->text(i)));
    return true;
  }

  // Only the Generate button is handled here: it returns 1 for that id and 0 for every other id.
  std::intptr_t screenCommand(int id, unsigned) override {
    if (id != rp::Generate) return 0;
    generate();
    return 1;
  }

 private:
  // An empty field shows the given message, and unreadable text shows "Invalid Date"; both answer
  // nullopt. A good date is written back as its mdy() text.
  std::optional<q32::Date> dateField(int id, const char* required) {
    const std::string t = trimmed(itemText(id));
    if (t.empty()) {
      refuse(id, required, "Missing Data", os::Icon::Exclamation);
      return std::nullopt;
    }
    auto d = q32::makeDate(t);
    if (!d) {
      refuse(id, "Invalid Date", "Invalid Data", os::Icon::Exclamation);
      return std::nullopt;
    }
    setItemText(id, d->mdy());
    return d;
  }

  // Steps run in this order: both dates, end not before start (equal dates give a one-day range),
  // at least one weekday checked, save if changed, the user's confirmation, then the run. Any
  // failed step ends generation.
  void generate() {
    auto start = dateField(rp::StartDate, "Start Date is Required");
    if (!start) return;
    auto end = dateField(rp::EndDate, "End Date is Required");
    if (!end) return;
    if (*end < *start) {
      refuse(rp::EndDate, "End Date Is Before Start Date", "Invalid Data", os::Icon::Exclamation);
      return;
    }
    bool anyDay = false;
    for (int i = 0; i < 7; ++i) anyDay = anyDay || os::isChecked(item(rp::Mon + i));
    if (!anyDay) {
      os::messageBox(HWindow(), "Please Check the Day(s) of the Week for Pickups", "Missing Data",
                     os::Buttons::Ok, os::Icon::Exclamation);
      return;
    }
    if (changed()) {
      // A template is stored before it makes pickups; a new one is shown again once stored.
      const bool isNew = !data().stored();
      if (!Save()) return;
      if (isNew) {
        q32::Failure f;
        // The highest record number is taken as the template just saved and is shown, so the
        // screen holds the stored record.
        auto st = database()->prepare("SELECT MAX(RECNO) FROM VXRLTL1R", f);
        if (st && st->execute({}, f) && st->next()) ShowRecord(std::atof(std::string(st->text(0)).c_str()));
      }
    }
    if (os::messageBox(HWindow(), "Create Pickups?", "Confirm", os::Buttons::YesNo, os::Icon::Question) !=
        os::Answer::Yes)
      return;
    auto progress = os::desktop().openProgress("Create Pickups", HWindow());
    // The request carries the date range and two callbacks. The callbacks capture by reference,
    // which holds because GeneratePickups finishes before progress is reset.
    pickups::GenerateRequest request{*start, *end, {}, {}};
    request.alreadyGenerated = [&] {
      return os::messageBox(HWindow(), "Pickup Already Generated for this Line Continue?", "Confirm",
                            os::Buttons::YesNo, os::Icon::Question) == os::Answer::Yes;
    };
    // The user is asked only once a cancel has been requested. Answering No clears the request, so
    // the run goes on and is not asked again until the next cancel.
    request.cancelled = [&] {
      if (!progress->cancelRequested()) return false;
      if (os::messageBox(HWindow(), "Cancel Pickup Generation?", "Confirm Cancel", os::Buttons::YesNo,
                         os::Icon::Question) == os::Answer::Yes)
        return true;
      progress->clearCancel();
      return false;
    };
    q32::Failure f;
    auto made = pickups::GeneratePickups(*database(), request, f);
    // The progress window is closed before the failure or the count is shown.
    progress.reset();
    // made holds the number of pickups created; when it is empty the run failed and f describes
    // why.
    if (!made) {
      showSqlFailure(f);
      return;
    }
    // The report of the run is the dispatch list, where the new pickups wait to be assigned.
    if (os::messageBox(HWindow(), ::_Fmt("%i Pickups Created\r\nGenerate Report", *made), "Confirm",
                       os::Buttons::YesNo, os::Icon::Question) == os::Answer::Yes)
      CreateViewPickUps(HWindow());
  }
};

}  // namespace

LTL_REGISTER_SCREEN(PVrpickupDlg);

}  // namespace ltl
