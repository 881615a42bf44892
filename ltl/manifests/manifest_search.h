// Manifest Search (PVvxrltl97Dlg): manifests found by date range, pro number, terminals, tractor,
// driver and route, of the checked types, in the current tables and, with "History", in history.
// Choosing a row opens the manifest (or history) screen on it; a search that finds exactly one
// manifest opens it at once. The list's sort is kept in vxrlocal.ini under "ManifestSrch"; "&Print"
// hands the criteria to the report module.
#pragma once

#include <string>
#include <vector>

#include "ltl/manifests/manifest_service.h"
#include "q32015/list_screen.h"

namespace ltl {

namespace manifest_search {
inline constexpr int DateFrom = 501, DateTo = 502, Pro = 503, OrigTerm = 504, DestTerm = 505;
inline constexpr int Tractor = 506, Driver = 507, Route = 508;
inline constexpr int Delivery = 510, LineHaul = 511, DockCheck = 512, History = 513;
inline constexpr int List = 520;
inline constexpr int Search = 530, Stop = 531, Print = 532;
inline constexpr const char* kGridName = "ManifestSrch";
// List columns: the manifest's data, then its RECNO and "H" for history (both hidden).
inline constexpr int kRecnoColumn = 8, kHistoryColumn = 9;
}  // namespace manifest_search

class PVvxrltl97Dlg : public q32::ListScreen {
 public:
  explicit PVvxrltl97Dlg(os::Hwnd parent);

  // Runs the search; returns how many manifests were listed.
  int RunSearch();
  // Opens the manifest of a list row.
  bool OpenRow(int row);
  // The criteria as the report module reads them ("FROM=...;TO=...;PRO=...;...;TYPES=DLC;HISTORY=1").
  std::string criteriaText() const;

 protected:
  void setupWindow() override;
  std::intptr_t evCommand(int id, unsigned code, os::Hwnd control) override;
  void display() override { RunSearch(); }
  void openRow(int row) override { OpenRow(row); }

 private:
  manifests::SearchCriteria criteria() const;

  bool searching_ = false, stopAsked_ = false;
};

}  // namespace ltl
