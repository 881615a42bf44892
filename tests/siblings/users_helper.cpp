// Another workstation for the users tests.
//   siblings_users_helper setlevel URL STARTFILE ACTING ACCOUNT LEVEL
// waits for STARTFILE to exist, so that all start together, then prints "ok" or why the change was
// refused.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "siblings/common/users.h"

int main(int argc, char** argv) {
  if (argc != 7 || std::string(argv[1]) != "setlevel") {
    std::fprintf(stderr, "usage: %s setlevel URL STARTFILE ACTING ACCOUNT LEVEL\n", argv[0]);
    return 2;
  }
  q32::Failure f;
  auto db = q32::Database::open(argv[2], &f);
  if (!db) {
    std::fprintf(stderr, "open: %s\n", f.text().c_str());
    return 1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(argv[3]) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  std::string error;
  bool ok = sib::users::setLevel(*db, argv[4], argv[5], std::atoi(argv[6]), error);
  std::printf("%s\n", ok ? "ok" : error.c_str());
  return 0;
}
