// The customer A/R statement options screen (launcher CreateStatCategories, "Customer A/R
// Statemnt Options"): per customer of the A/R file, table VXRLTL30, with its statement lines
// (VXRLTL31) in a grid. The A/R side is told after each save (UpdateCustAR of Q32TR2.DLL).
#pragma once

#include "ltl/framework/lined_file.h"

namespace ltl {

namespace statcat {
inline constexpr int Name = 315;     // the customer's name, read-only
inline constexpr int Invoice = 140;  // TRANTYPE "I"
inline constexpr int ConnPro = 141;  // LTLFIELD "C"
inline constexpr int Lines = 105;    // PO Ref, Statement Ref, Description
}  // namespace statcat

const os::DialogTemplate& statCategoryTemplate();

class PVltl30Data : public q32::PVData {
 public:
  PVltl30Data();
};

class PVltl30Dlg : public LinedFileDlg {
 public:
  explicit PVltl30Dlg(os::Hwnd parent);

 protected:
  void beforeStore(q32::PVData& data) override;
  void afterShow() override;
  void afterSaved(const q32::PVData& data) override;
};

}  // namespace ltl
