/*
 * Registers accounts and their levels, 0 to kTopLevel, in VXRCMP01. Row 1 of VXRCMP02 holds the
 * default level and the first account to sign in. signIn registers an unknown account, giving the
 * first one kTopLevel and later ones the default. setLevel and setDefaultLevel first sign in the
 * acting account and require kTopLevel. Levels are stored as one digit of text.
 */
#include "siblings/common/users.h"

#include <vector>

#include "os/account.h"
#include "q32015/connection.h"
#include "q32015/nextnum.h"
#include "q32015/text.h"

namespace sib::users {

namespace {

bool validName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

int parseLevel(std::string_view text) {
  std::string_view t = q32::trim(text);
  // Surrounding blanks are dropped first: " 7 " gives 7, while "10", "" and "x" give 0.
  if (t.size() != 1 || t[0] < '0' || t[0] > '9') return 0;  // unreadable: the lowest level
  return t[0] - '0';
}

std::string levelText(int level) {
  // Writes one digit, as parseLevel reads it back; setLevel checks the range with levelInRange
  // first.
  return std::string(1, static_cast<char>('0' + level));
}

bool fail(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

std::string sqlFailure(const VXRSConnection& c) {
  return "Sql Failure: " + c.LastStatement() + ": " + c.ErrorText1() + " " + c.ErrorText2();
}

// Row 1 of VXRCMP02 exists afterwards (made with the starting default level when missing).
bool ensureSettings(q32::Database& db, std::string& error) {
  VXRSConnection c(db.shared_from_this());
  if (!c.ExecSQL("SELECT DEFLEVEL FROM VXRCMP02 WHERE RECNO = 1")) return fail(error, sqlFailure(c));
  if (c.FetchNext()) return true;
  // Another process may insert it at the same moment: the unique RECNO lets one win.
  c.ExecSQL(q32::Sql("INSERT INTO VXRCMP02 (DEFLEVEL,FIRSTUSER,RECNO) VALUES (?,'',1)")
                .bind(levelText(kStartingDefaultLevel)));
  if (!c.ExecSQL("SELECT DEFLEVEL FROM VXRCMP02 WHERE RECNO = 1")) return fail(error, sqlFailure(c));
  if (c.FetchNext()) return true;
  return fail(error, "The user settings row cannot be made");
}

// The account's level, nullopt when not registered; false on a database failure.
bool lookup(q32::Database& db, std::string_view account, std::optional<int>& level, std::string& error) {
  VXRSConnection c(db.shared_from_this());
  if (!c.ExecSQL(q32::Sql("SELECT USERLEVEL FROM VXRCMP01 WHERE USERNAME = ?").bind(account)))
    return fail(error, sqlFailure(c));
  // ColumnText numbers its columns from 1.
  level = c.FetchNext() ? std::optional<int>(parseLevel(c.ColumnText(1))) : std::nullopt;
  return true;
}

// A record number taken before any transaction, so that a rolled-back transaction cannot give
// the numbers of this process's block back to the counter.
bool newRecno(q32::Database& db, long long& recno, std::string& error) {
  q32::Failure f;
  recno = q32::nextNumber(db, "VXRCMP01", 1, 10, f);
  // A number of 0 or less counts as a failure, and the text from nextNumber is added to the error.
  return recno > 0 || fail(error, "No record number for VXRCMP01: " + f.message);
}

bool insertUser(VXRSConnection& c, std::string_view account, int level, long long recno) {
  return c.ExecSQL(q32::Sql("INSERT INTO VXRCMP01 (USERNAME,USERLEVEL,ADDDATE,RECNO) VALUES (?,?,TODAY(),?)")
                       .bind(account)
                       .bind(levelText(level))
                       .bind(recno));
}

}  // namespace

std::string currentAccount() {
  return os::accountName();
}

std::optional<int> signIn(q32::Database& db, std::string_view account, std::string& error) {
  if (!validName(account)) {
    error = "Not an account name: \"" + std::string(account) + "\"";
    return std::nullopt;
  }
  std::optional<int> level;
  if (!ensureSettings(db, error) || !lookup(db, account, level, error)) return std::nullopt;
  // A registered account returns at once, without touching FIRSTUSER or the default level.
  if (level) return level;

  long long recno = 0;
  if (!newRecno(db, recno, error)) return std::nullopt;
  {
    q32::Transaction t(db);
    if (!t.ok()) {
      error = "Cannot start a transaction: " + t.failure().message;
      return std::nullopt;
    }
    VXRSConnection c(db.shared_from_this());
    // Claiming FIRSTUSER is a compare-and-set: of two accounts starting at once, one gets 9.
    if (!c.ExecSQL(q32::Sql("UPDATE VXRCMP02 SET FIRSTUSER = ? WHERE RECNO = 1 AND "
                            "(FIRSTUSER = '' OR FIRSTUSER IS NULL)")
                       .bind(account))) {
      error = sqlFailure(c);
      return std::nullopt;
    }
    int newLevel = kStartingDefaultLevel;
    // RowsChanged is 1 only when FIRSTUSER was still empty, so this account is the first and gets
    // kTopLevel. Otherwise it takes the stored default, or kStartingDefaultLevel when the row is
    // not read.
    if (c.RowsChanged() == 1) {
      newLevel = kTopLevel;
    } else {
      if (!c.ExecSQL("SELECT DEFLEVEL FROM VXRCMP02 WHERE RECNO = 1")) {
        error = sqlFailure(c);
        return std::nullopt;
      }
      if (c.FetchNext()) newLevel = parseLevel(c.ColumnText(1));
    }
    // When the insert or the commit fails, error is set from the connection. Control then falls
    // through to a second lookup after the transaction's scope ends.
    if (insertUser(c, account, newLevel, recno) && t.commit()) return newLevel;
    error = sqlFailure(c);
  }
  // The same account registered by another process in the meantime.
  if (lookup(db, account, level, error) && level) return level;
  return std::nullopt;
}

std::optional<std::vector<User>> list(q32::Database& db, std::string& error) {
  VXRSConnection c(db.shared_from_this());
  if (!c.ExecSQL("SELECT USERNAME,USERLEVEL FROM VXRCMP01 ORDER BY USERNAME")) {
    error = sqlFailure(c);
    return std::nullopt;
  }
  std::vector<User> out;
  while (c.FetchNext())
    out.push_back({std::string(q32::trimRight(c.ColumnText(1))), parseLevel(c.ColumnText(2))});
  return out;
}

namespace {

bool mayAdminister(q32::Database& db, std::string_view acting, std::string& error) {
  // signIn registers the acting account when it is unknown, so this check can itself add a user.
  // That user gets kTopLevel if FIRSTUSER is still empty.
  auto level = signIn(db, acting, error);
  if (!level) return false;
  if (*level != kTopLevel) return fail(error, "Only a level 9 user can change user levels");
  return true;
}

bool levelInRange(int level, std::string& error) {
  return (level >= 0 && level <= kTopLevel) || fail(error, "A user level is a number from 0 to 9");
}

}  // namespace

bool setLevel(q32::Database& db, std::string_view acting, std::string_view account, int level,
              std::string& error) {
  if (!levelInRange(level, error)) return false;
  if (!validName(account)) return fail(error, "Not an account name: \"" + std::string(account) + "\"");
  if (!mayAdminister(db, acting, error)) return false;
  std::optional<int> current;
  if (!lookup(db, account, current, error)) return false;
  long long recno = 0;
  // A record number is taken only for an account that must be inserted, and it is taken before the
  // transaction starts, as newRecno requires.
  if (!current && !newRecno(db, recno, error)) return false;

  q32::Transaction t(db);
  if (!t.ok()) return fail(error, "Cannot start a transaction: " + t.failure().message);
  VXRSConnection c(db.shared_from_this());
  // The level-9 users, locked until the change is committed: two administrators changing levels
  // at the same moment are taken one after the other, and each sees what the other did. Both the
  // acting user's right and the rule that one level-9 user remains are judged on these rows.
  if (!c.ExecSQL("SELECT USERNAME FROM VXRCMP01 WHERE USERLEVEL = '9' FOR UPDATE"))
    return fail(error, sqlFailure(c));
  bool actingIsTop = false, accountIsTop = false, othersAtTop = false;
  while (c.FetchNext()) {
    std::string_view name = q32::trimRight(c.ColumnText(1));
    actingIsTop = actingIsTop || name == acting;
    accountIsTop = accountIsTop || name == account;
    // othersAtTop is set by any locked level-9 row other than account. With only ADMIN at level 9,
    // lowering ADMIN to 5 is refused; with ADMIN and B at level 9, it goes through.
    othersAtTop = othersAtTop || name != account;
  }
  // The acting user's level is judged again on the locked rows, since it may have changed after
  // mayAdminister read it.
  if (!actingIsTop) return fail(error, "Only a level 9 user can change user levels");
  if (current) {
    if (accountIsTop && level < kTopLevel && !othersAtTop)
      return fail(error, "At least one user must keep level 9");
    if (!c.ExecSQL(q32::Sql("UPDATE VXRCMP01 SET USERLEVEL = ? WHERE USERNAME = ?")
                       .bind(levelText(level))
                       .bind(account)))
      return fail(error, sqlFailure(c));
  } else if (!insertUser(c, account, level, recno)) {
    return fail(error, sqlFailure(c));
  }
  if (!t.commit()) return fail(error, "Cannot commit: " + t.failure().message);
  return true;
}

std::optional<int> defaultLevel(q32::Database& db, std::string& error) {
  if (!ensureSettings(db, error)) return std::nullopt;
  VXRSConnection c(db.shared_from_this());
  // A missing row is also treated as a failure, with the last statement's text as the error.
  if (!c.ExecSQL("SELECT DEFLEVEL FROM VXRCMP02 WHERE RECNO = 1") || !c.FetchNext()) {
    error = sqlFailure(c);
    return std::nullopt;
  }
  return parseLevel(c.ColumnText(1));
}

bool setDefaultLevel(q32::Database& db, std::string_view acting, int level, std::string& error) {
  // The checks run in order and stop at the first failure: the range, then the acting user's
  // level, then the settings row.
  if (!levelInRange(level, error) || !mayAdminister(db, acting, error) || !ensureSettings(db, error))
    return false;
  VXRSConnection c(db.shared_from_this());
  // Unlike setLevel, this update runs outside any transaction and without locking the level-9
  // rows.
  if (!c.ExecSQL(q32::Sql("UPDATE VXRCMP02 SET DEFLEVEL = ? WHERE RECNO = 1").bind(levelText(level))))
    return fail(error, sqlFailure(c));
  return true;
}

}  // namespace sib::users
