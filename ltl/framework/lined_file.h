// Screens whose record is keyed by a reference of another file (a customer, a carrier) and
// carries lines in a grid: the key must exist there and be unique here (labelled form), the
// other file's name is shown beside it, and the lines are saved replace-all with the record.
// Statement categories and carrier discounts are such screens.
#pragma once

#include <string>
#include <vector>

#include "q32015/mywin.h"

namespace ltl {

struct LinedFileSpec {
  std::string keyLabel;     // "Customer": "%s is Required", "%s Must Be Unique"
  std::string ownerTable;   // where the key must exist ("VXRAR50")
  std::string invalidText;  // "Invalid Customer"
  int nameId = 0;           // read-only field showing the owner's NAME (0: none)
  int gridId = 105;
  q32::ChildRows lines;  // the grid's rows
};

class LinedFileDlg : public q32::MyWin {
 public:
  LinedFileDlg(os::Hwnd parent, const os::DialogTemplate& t, q32::RecordScreenDef def, LinedFileSpec spec,
               std::unique_ptr<q32::PVData> data);

 protected:
  void setupScreen() override;
  bool validateKey() override;
  bool storeChildren(q32::Database& db, const q32::PVData& data, q32::Failure& failure) override;
  void afterShow() override;
  bool fieldLeft(int id) override;
  std::intptr_t screenMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  void showOwnerName();
  LinedFileSpec spec_;
};

}  // namespace ltl
