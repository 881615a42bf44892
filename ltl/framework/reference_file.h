// Screens of a plain reference file: a reference and a description, validated on the plain form,
// found through a lookup window. Routes, service types and units are such files.
#pragma once

#include <string>

#include "q32015/mywin.h"

namespace ltl {

struct ReferenceFileSpec {
  std::string title;    // the dialog title
  std::string heading;  // "" for none
  std::string view;     // the table's view
  int keyLimit = 5;
  int descriptLimit = 60;
  bool numChange = false;
  q32::FieldLookup find;  // title, column layout and statement of Find
};

// The template of such a screen: 401 "Reference", 332 "Description", the record number and the
// standard buttons.
os::DialogTemplate referenceFileTemplate(const ReferenceFileSpec& spec);

class ReferenceFileDlg : public q32::MyWin {
 public:
  ReferenceFileDlg(os::Hwnd parent, const ReferenceFileSpec& spec, std::unique_ptr<q32::PVData> data);
  // The fields such a screen binds (REFERENCE, DESCRIPT) with their input limits.
  static std::vector<q32::Field> fields(const ReferenceFileSpec& spec);
};

}  // namespace ltl
