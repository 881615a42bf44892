/*
 * Defines the customer defaults screen: a field table ties the VXRLTL23 columns to the dialog's
 * controls, a record definition adds the find list and lookups, and the dialog class overrides the
 * framework's hooks. The Customer File / Stop File radio drives the whole screen. It picks the
 * file a reference is checked, named and looked up in, and forms the key together with the
 * reference. Before each store it becomes TYPE, and the bill list position is derived at the same
 * time. After each save the trucking sibling's UpdateCustLTL is called when it can be found.
 */
#include "ltl/framework/custsetup.h"

#include "ltl/framework/lookups.h"
#include "ltl/host/module.h"
#include "ltl/host/screens.h"
#include "ltl/host/state.h"
#include "ltl/platform/sibling.h"
#include "ltl/platform/siblings.h"
#include "os/controls.h"
#include "q32015/lookup.h"
#include "q32015/text.h"

namespace ltl {
namespace {

using q32::FieldKind;
namespace cu = custsetup;

// TYPE and BILLTYPE2 have no control (id 0) and are filled by beforeStore; BILLTYPE stores the
// combo's list position rather than its text.
const std::vector<q32::Field>& customerFields() {
  static const std::vector<q32::Field> f = {
      {"REFERENCE", 401, 8, "Customer Reference"},
      {"TYPE", 0, 1, "", FieldKind::Derived},
      {"TERMINAL", cu::Terminal, 3, "Terminal"},
      {"ARACCOUNT", cu::ArAccount, 10, "A/R Account"},
      {"BILLTYPE", cu::BillType, 2, "Bill Type", FieldKind::ListIndex},
      {"BILLTYPE2", 0, 2, "", FieldKind::Derived},
      {"CODAMOUNT", 118, 10, "COD Amount"},
      {"DISCOUNT", 119, 10, "Discount"},
      {"MESSAGE", 159, 0, "Pallet Message", FieldKind::Check},
      {"YARDRATE", 121, 10, "Yard Rate"},
      {"PALLETRATE", 122, 10, "Pallet Rate"},
      {"MINCHARGE", 123, 10, "Minimum Charge"},
      {"OVERRIDE", 160, 0, "Skip Credit Check", FieldKind::Check},
      {"SHIPHOURS", 124, 40, "Ship Hrs"},
  };
  return f;
}

q32::RecordScreenDef customerDef() {
  q32::RecordScreenDef d;
  d.view = "VXRLTL23";
  d.module = kViewModuleName;
  d.fields = customerFields();
  d.form = q32::ValidationForm::Labelled;
  d.keyLabel = "Customer Reference";
  d.findTitle = "Customer Defaults";
  d.findSpec = "REFERENCE,Reference,20,0,TYPE,File,5,0";
  d.findStatement = "SELECT REFERENCE,TYPE,STR(RECNO) FROM VXRLTL23";
  d.lookups = {lookups::terminalFile(cu::Terminal), lookups::categoryFile(cu::ArAccount)};
  return d;
}

}  // namespace

const std::vector<std::string>& customerBillTypes() {
  static const std::vector<std::string> types = {
      "Collect",        "3rd Party Billing", "COD Cert. Check", "COD Cust Check",        "COD Cash",
      "Driver Collect", "None Set",          "PrePaid",         "PrePaid Non Disclosure"};
  return types;
}

int billTypeOfBills(int customerBillType) {
  // A bill lists "PrePaid", "PrePaid Non Disclosure", "Collect", "3rd Party Billing", "COD Cert.
  // Check", "COD Cust Check", "COD Cash", "Driver Collect", "PrePaid Interline".
  static const int map[] = {2, 3, 4, 5, 6, 7, -1, 0, 1};
  // Any index outside the nine entries, negative ones included, is treated like "None Set".
  if (customerBillType < 0 || customerBillType >= static_cast<int>(std::size(map))) return -1;
  return map[customerBillType];
}

const os::DialogTemplate& customerDefaultsTemplate() {
  // clang-format off
  static const os::DialogTemplate t = os::DialogTemplate("Customer Defaults")
      .row().radio(cu::CustomerFile, "Customer File").radio(cu::StopFile, "Stop File")
      .row().edit(401, "Customer Reference", 8).button(q32::lookupButtonId(401), "...").edit(cu::Name, "", 40).readOnly()
      .row().edit(cu::Terminal, "Terminal", 3).button(q32::lookupButtonId(cu::Terminal), "...")
            .edit(cu::ArAccount, "A/R Account", 10).button(q32::lookupButtonId(cu::ArAccount), "...")
      .row().combo(cu::BillType, "Bill Type", customerBillTypes()).edit(118, "COD Amount", 10)
            .edit(119, "Discount", 10)
      .row().edit(121, "Yard Rate", 10).edit(122, "Pallet Rate", 10).edit(123, "Minimum Charge", 10)
      .row().check(159, "Pallet Message").check(160, "Skip Credit Check").edit(124, "Ship Hrs", 40)
      .hiddenField(q32::kRecnoId)
      .standardButtons();
  // clang-format on
  return t;
}

PVvxrltl23Data::PVvxrltl23Data() : PVData(customerFields()) {}

PVvxrltl23Dlg::PVvxrltl23Dlg(os::Hwnd parent)
    : MyWin(parent, customerDefaultsTemplate(), customerDef(), std::make_unique<PVvxrltl23Data>()) {}

char PVvxrltl23Dlg::type() const {
  return os::isItemChecked(HWindow(), cu::StopFile) ? 'S' : 'C';
}

void PVvxrltl23Dlg::setupScreen() {
  os::setReadOnly(item(cu::Name), true);
  // The configuration says which file a shipper is looked up in.
  if (database())
    if (auto v = q32::getField(*database(), "VXRLTL20", "RECNO", "1", "SHIPSEARCH");
        v && q32::trim(*v) == "1")
      defaultType_ = 'S';
  // Sets the radios before the preset is looked at, so a blank screen shows the configured
  // default.
  afterShow();
  // Opened for one customer (CreateCustSetUp2): show its defaults, or start them.
  std::string preset(q32::trim(state().referencePreset.view()));
  if (!preset.empty()) {
    setItemText(401, preset);
    if (database()) {
      q32::RecordSet rs(database(), table(), definition().fields);
      q32::Failure f;
      // The search uses the reference alone, without TYPE, so a row of either file can be shown;
      // when none is found, the typed reference stays on an otherwise empty record and the radio
      // keeps the default.
      if (auto r = rs.find(q32::Sql("REFERENCE = ?").bind(preset), f)) ShowRecord(*r);
    }
    showName();
  }
}

q32::Sql PVvxrltl23Dlg::keyCondition() const {
  // The reference is trimmed, so stray spaces cannot form a second key; the same reference may
  // exist once as a customer and once as a stop.
  return q32::Sql("REFERENCE = ? AND TYPE = ?")
      .bind(std::string(q32::trim(itemText(401))))
      .bind(std::string(1, type()));
}

bool PVvxrltl23Dlg::validateKey() {
  std::string ref(q32::trim(itemText(401)));
  setItemText(401, ref);
  if (ref.empty())
    return refuse(401, "Customer Reference is Required", "Missing Data", os::Icon::Exclamation);
  // The reference must exist in the file the radio names: VXRTR59 for stops, VXRAR50 for
  // customers. An empty result means the lookup itself failed, and the key is refused without a
  // further message here.
  auto found = exists(type() == 'S' ? "VXRTR59" : "VXRAR50", "REFERENCE", ref);
  if (!found) return false;
  if (!*found) return refuse(401, "Invalid Customer", "Invalid Data", os::Icon::Exclamation);
  // Refuses a second row with the same reference and type.
  auto dup = otherRowExists(keyCondition(), true);
  if (!dup) return false;
  if (*dup) return refuse(401, "Customr Must Be Unique", "Duplication", os::Icon::Exclamation);
  return true;
}

bool PVvxrltl23Dlg::validateFields() {
  struct Check {
    int id;
    const char* table;
    const char* text;
  } checks[] = {{cu::Terminal, "VXRLTL87", "Invalid Terminal"},
                {cu::ArAccount, "VXRAR59", "Invalid A/R Account"}};
  // Both references are optional: an empty value is written back trimmed and skipped, while a
  // non-empty one must exist in its file.
  for (const auto& c : checks) {
    std::string v(q32::trim(itemText(c.id)));
    setItemText(c.id, v);
    if (v.empty()) continue;
    auto found = exists(c.table, "REFERENCE", v);
    if (!found) return false;
    if (!*found) return refuse(c.id, c.text, "Invalid Data", os::Icon::Exclamation);
  }
  return numberField(118, "COD Amount") && numberField(119, "Discount", -1) &&
         numberField(121, "Yard Rate", -1) && numberField(122, "Pallet Rate", -1) &&
         numberField(123, "Minimum Charge");
}

void PVvxrltl23Dlg::beforeStore(q32::PVData& data) {
  data.set("TYPE", std::string(1, type()));
  const std::string& index = data.get("BILLTYPE");
  // For example BILLTYPE "7" (PrePaid) stores BILLTYPE2 "0"; an empty BILLTYPE or "None Set"
  // leaves BILLTYPE2 empty.
  int bills = index.empty() ? -1 : billTypeOfBills(std::atoi(index.c_str()));
  data.set("BILLTYPE2", bills < 0 ? "" : std::to_string(bills));
}

void PVvxrltl23Dlg::afterShow() {
  const std::string& t = data().get("TYPE");
  // A shown row's TYPE decides the radio; a record whose TYPE is neither "S" nor "C", such as a
  // new one, takes the configured default.
  char which = t == "S" ? 'S' : t == "C" ? 'C' : defaultType_;
  os::checkItem(HWindow(), cu::CustomerFile, which == 'C');
  os::checkItem(HWindow(), cu::StopFile, which == 'S');
  showName();
}

void PVvxrltl23Dlg::showName() {
  std::string ref(q32::trim(itemText(401)));
  std::string name;
  // The name comes from the same file as the reference check; no reference, no database or no
  // matching row blanks the name.
  if (!ref.empty() && database())
    name = q32::getField(*database(), type() == 'S' ? "VXRTR59" : "VXRAR50", "REFERENCE", ref, "NAME")
               .value_or("");
  setItemText(cu::Name, q32::trim(name));
}

bool PVvxrltl23Dlg::fieldLeft(int id) {
  if (id == 401) showName();
  return true;
}

std::optional<q32::FieldLookup> PVvxrltl23Dlg::lookupFor(int id) const {
  // The reference lookup follows the radio, so switching files changes the list offered; other
  // controls use the definition's lookups.
  if (id == 401) return type() == 'S' ? lookups::stopByReference(401) : lookups::customerByReference(401);
  return MyWin::lookupFor(id);
}

void PVvxrltl23Dlg::afterSaved(const q32::PVData&) {
  // When the sibling or its function cannot be found, nothing is notified and the save still
  // stands.
  if (auto* fn = siblingFunction<sib::UpdateCustLTLFn>(HWindow(), sib::kTrucking2, "UpdateCustLTL"))
    fn(HWindow());
}

LTL_REGISTER_SCREEN(PVvxrltl23Dlg);

}  // namespace ltl
