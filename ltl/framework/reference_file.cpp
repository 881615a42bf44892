/*
 * Builds plain reference-file screens from a ReferenceFileSpec. referenceDef copies the view,
 * numChange and Find window into the definition. fields and referenceFileTemplate both use ids 401
 * and 332, so each bound field finds its control.
 */
#include "ltl/framework/reference_file.h"

#include "ltl/host/module.h"

namespace ltl {
namespace {

q32::RecordScreenDef referenceDef(const ReferenceFileSpec& spec) {
  q32::RecordScreenDef d;
  d.view = spec.view;
  d.module = kViewModuleName;
  d.fields = ReferenceFileDlg::fields(spec);
  d.numChange = spec.numChange;
  d.findTitle = spec.find.title;
  d.findSpec = spec.find.spec;
  d.findStatement = spec.find.statement;
  return d;
}

}  // namespace

// The ids and limits here must match referenceFileTemplate, or a field would bind to no control.
std::vector<q32::Field> ReferenceFileDlg::fields(const ReferenceFileSpec& spec) {
  return {{"REFERENCE", 401, spec.keyLimit, "Reference"},
          {"DESCRIPT", 332, spec.descriptLimit, "Description"}};
}

os::DialogTemplate referenceFileTemplate(const ReferenceFileSpec& spec) {
  os::DialogTemplate t(spec.title);
  // An empty heading adds no heading line.
  if (!spec.heading.empty()) t.heading(spec.heading);
  t.row().edit(401, "Reference", spec.keyLimit).edit(332, "Description", spec.descriptLimit);
  t.hiddenField(q32::kRecnoId);
  t.standardButtons();
  return t;
}

ReferenceFileDlg::ReferenceFileDlg(os::Hwnd parent, const ReferenceFileSpec& spec,
                                   std::unique_ptr<q32::PVData> data)
    : MyWin(parent, referenceFileTemplate(spec), referenceDef(spec), std::move(data)) {}

}  // namespace ltl
