// The invoice list (launcher CreateViewInvoices, "View Invoices"): the A/R invoice file VXRAR1,
// filtered by whether an invoice was transferred (ISTRANS), read a window of rows at a time.
#pragma once

#include <memory>

#include "q32015/browse.h"
#include "q32015/screen.h"

namespace ltl {

namespace invoices {
inline constexpr int NotTransferred = 101, Transferred = 102, All = 104;
inline constexpr int List = 105;
inline constexpr int More = 364;
inline constexpr int Customer = 401;  // customer reference prefix
inline constexpr int Display = 365;
}  // namespace invoices

const os::DialogTemplate& viewInvoicesTemplate();

class PVltl22Dlg : public q32::PVDialog {
 public:
  explicit PVltl22Dlg(os::Hwnd parent);
  ~PVltl22Dlg() override;

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;

 private:
  void fill();
  std::unique_ptr<q32::VXRStandardDialogBase> list_;
};

}  // namespace ltl
