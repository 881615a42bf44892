// What the lists of bills that need a clerk's look (review marks, delivery appointments) share:
// the pickup-date bounds of their filters, and changing one listed bill with its edit logged.
//
// A service: the database and plain values in, rows and failures out; never a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "q32015/db.h"

namespace ltl::freight {

// Appends " AND PICKUPDATE >= ?" and " AND PICKUPDATE <= ?" for the bounds typed (as the date
// fields read them; empty: no bound) with their values. A bound that is no date fails with the
// message "Invalid Date" and adds nothing.
bool addPickupRange(std::string& text, std::vector<q32::Value>& values, const std::string& from,
                    const std::string& to, q32::Failure& failure);

// Changes the bill with this record number and records it in the bill's edit log under `user`, in
// one transaction: both or neither. `change` gets the bill's pro number and runs its update. A bill
// that is gone fails with "Freight Bill Not Found".
bool changeListedBill(q32::Database& db, long long recno, std::string_view user,
                      const std::function<bool(const std::string& pro, q32::Failure&)>& change,
                      q32::Failure& failure);

}  // namespace ltl::freight
