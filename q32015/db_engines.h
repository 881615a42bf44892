// The engines behind q32::Database; only db.cpp opens them.
#pragma once

#include <memory>
#include <string>

#include "q32015/db.h"

namespace q32::engines {

std::shared_ptr<Database> openSqlite(const std::string& path, const std::string& url, Failure& failure);
std::shared_ptr<Database> openPostgres(const std::string& url, Failure& failure);

// The library's own tables, kept beside the application's.
inline constexpr const char* kCounterTable = "Q32COUNTERS";

}  // namespace q32::engines
