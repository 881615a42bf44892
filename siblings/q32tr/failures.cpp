// The delivery failure-code file (VXRTR37): the codes a bill's "Fail Code" field takes, each with
// the text the failure lookup lists beside it. Kept like every master file: Accept, New, Find,
// Next, Previous, Delete, with a code unique among the codes.
#include "siblings/q32tr/q32tr.h"

#include "q32015/mywin.h"

namespace sib::trucking {

namespace {

q32::RecordScreenDef failureDef() {
  q32::RecordScreenDef d;
  d.view = "VXRTR37";
  d.module = "tr";
  d.fields = {{"REFERENCE", failure::Code, 10, "Failure Code"},
              {"DESCRIPT", failure::Descript, 60, "Description"}};
  d.keyId = failure::Code;
  d.keyLabel = "Failure Code";
  d.findTitle = "Failure Codes";
  d.findSpec = "REFERENCE,Code,20,0,DESCRIPT,Description,100,0";
  d.findStatement = "SELECT REFERENCE,DESCRIPT,STR(RECNO) FROM VXRTR37";
  return d;
}

const os::DialogTemplate& failureTemplate() {
  static const os::DialogTemplate t = [] {
    os::DialogTemplate d(kFailureCaption);
    d.heading("Delivery Failure Codes");
    d.row().edit(failure::Code, "Failure Code", 10).edit(failure::Descript, "Description", 60);
    d.hiddenField(q32::kRecnoId);
    d.standardButtons();
    return d;
  }();
  return t;
}

class PVvxrtr37Dlg : public q32::MyWin {
 public:
  explicit PVvxrtr37Dlg(os::Hwnd parent) : MyWin(parent, failureTemplate(), failureDef()) {}
};

}  // namespace

int openFailureFile(os::Hwnd parent) {
  return openMdiScreen(parent, "PVvxrtr37Dlg", kFailureCaption,
                       [](os::Hwnd p) { return std::make_unique<PVvxrtr37Dlg>(p); });
}

}  // namespace sib::trucking
