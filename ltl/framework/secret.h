// Secrets kept in the database: values such as the outgoing mail password (VXRLTL20.MAILPWORD)
// are stored sealed, never as typed, and opened only where they are used.
//
// Sealing is AES-256-GCM with a fresh random 96-bit nonce for every value; the stored text is
//
//   enc:v1:<key id>:<base64 of nonce | cipher text | 128-bit tag>
//
// where the key id is the first 8 hexadecimal digits of the key's SHA-256, so that a value sealed
// with another site's key is told apart from a damaged one. The prefix, key id and a context name
// (which column the value belongs to) are authenticated with it: a value copied into another column
// or altered in any way does not open.
//
// The key lives outside the database, in the site key file: $LTL_SITE_KEY_FILE when set, else
// "site.key" in the settings folder (os/paths.h). It holds 32 random bytes as 64 hexadecimal digits
// and must be readable by its owner only (mode 0600); a looser file is refused, as is anything that
// is not a regular file. The first seal creates it (0600, atomically, so two workstations starting
// at once end up with the same key). Workstations that share one database must share this file:
// copy it, keeping its mode, or point LTL_SITE_KEY_FILE at one copy. Opening never creates a key.
//
// Clear values are never logged, shown in messages or put on a command line. A program that needs
// one (the mail sender) gets it in its own environment only (passToChild): the variable is added to
// the options of that one child process, not to this process's environment. The receiving program
// reads the variable once at start-up and removes it (unsetenv) before it starts anything itself:
//
//   const char* p = getenv("LTL_MAIL_PASSWORD");  std::string password = p ? p : "";
//   unsetenv("LTL_MAIL_PASSWORD");
//
// A process's environment is readable only by its own user (and root), unlike its command line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "os/process.h"
#include "q32015/db.h"

namespace ltl::secret {

inline constexpr std::string_view kPrefix = "enc:v1:";
// The context of the mail password: the column it is stored in.
inline constexpr std::string_view kMailPasswordContext = "VXRLTL20.MAILPWORD";
// The variable through which the mail sender receives the clear mail password.
inline constexpr const char* kMailPasswordVariable = "LTL_MAIL_PASSWORD";
// Bytes (UTF-8) of the longest clear value that still fits a CHAR(254) column once sealed.
inline constexpr size_t kMaxClearLength = 128;

// Where the site key file is (see above).
std::filesystem::path keyFilePath();

struct Sealed {
  std::string text;   // the stored form
  std::string error;  // why nothing could be sealed, in words for the user
  bool ok() const { return error.empty(); }
};

enum class OpenError {
  None,
  KeyFile,   // no usable key file: missing, readable by others, or not a key
  WrongKey,  // sealed with another key than this site's
  Damaged,   // altered, cut or not in the stored form
  Database,  // the stored value could not be read
};

struct Opened {
  std::string clear;
  OpenError error = OpenError::None;
  std::string message;  // why it did not open, in words for the user
  bool legacy = false;  // the stored text was a clear value from before sealing (returned as it is)
  bool ok() const { return error == OpenError::None; }
};

// True when the text is in the sealed form (it starts with the prefix).
bool isSealed(std::string_view stored);

// Seals a clear value for the given context, creating the site key file when there is none. The
// empty value is stored empty (nothing to hide). Values longer than kMaxClearLength are refused.
Sealed seal(std::string_view clear, std::string_view context);

// Opens a stored value of the given context. Empty gives empty; a text without the prefix is taken
// as a clear value stored before sealing was used (legacy), to be sealed at the next save.
Opened unseal(std::string_view stored, std::string_view context);

// The mail password of the configuration row (MAILPWORD of VXRLTL20, RECNO 1), opened. A missing row
// gives an empty password; a failing statement gives OpenError::Database with the failure text.
Opened readMailPassword(q32::Database& db);

// Adds `variable`=clear to the environment of the child started with these options, and nowhere
// else. False (with the reason, which never contains the value) for a value or name the environment
// cannot carry (NUL, "=" in the name).
bool passToChild(os::ProcessOptions& options, std::string_view variable, std::string_view clear,
                 std::string* error = nullptr);

// What the mail sender's caller does: the mail password of the configuration row opened and handed
// to the child started with these options as kMailPasswordVariable (nothing when none is stored).
// False with the reason, for the user, when it cannot be opened.
bool passMailPassword(q32::Database& db, os::ProcessOptions& options, std::string* error = nullptr);

}  // namespace ltl::secret
