/* The product started from a C program through hosting.h, as a script at a customer site would:
 * bad input first, then a session on a fresh SQLite file, one on a fresh PostgreSQL database with
 * the demo data, and a third start on SQLite again, all in this one process.
 *
 * Usage: hosting_c_test MODULE_DIR TEMP_DIR   (PostgreSQL from $LTL_TEST_PG_URL) */
#define _POSIX_C_SOURCE 200809L
#include <libpq-fe.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "os/hosting.h"

static int failures = 0;

#define CHECK(cond)                                                              \
  do {                                                                           \
    if (!(cond)) {                                                               \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);   \
      ++failures;                                                                \
    }                                                                            \
  } while (0)

#define CHECK_EQ_INT(a, b)                                                                     \
  do {                                                                                         \
    long long va_ = (long long)(a), vb_ = (long long)(b);                                      \
    if (va_ != vb_) {                                                                          \
      fprintf(stderr, "%s:%d: %s is %lld, expected %lld (%s)\n", __FILE__, __LINE__, #a, va_, vb_, \
              last_error());                                                                   \
      ++failures;                                                                              \
    }                                                                                          \
  } while (0)

#define CHECK_EQ_STR(a, b)                                                                          \
  do {                                                                                              \
    const char* sa_ = (a);                                                                          \
    const char* sb_ = (b);                                                                          \
    if (strcmp(sa_, sb_) != 0) {                                                                    \
      fprintf(stderr, "%s:%d: %s is \"%s\", expected \"%s\"\n", __FILE__, __LINE__, #a, sa_, sb_); \
      ++failures;                                                                                   \
    }                                                                                               \
  } while (0)

enum { ROUTE_REFERENCE = 401, ROUTE_DESCRIPTION = 332, ACCEPT = 379, NEW = 380 };

static const char* last_error(void) {
  static char buf[1024];
  ltl_host_error(buf, sizeof buf);
  return buf;
}

static int error_has(const char* part) {
  return strstr(last_error(), part) != NULL;
}

static const char* status_line(void) {
  static char buf[256];
  if (ltl_host_status_text(-1, buf, sizeof buf) < 0) return "<none>";
  return buf;
}

static const char* text_of(ltl_hwnd w, int id) {
  static char buf[256];
  if (ltl_control_text(w, id, buf, sizeof buf) < 0) return "<error>";
  return buf;
}

static int call_window(const char* name, long long* result) {
  ltl_arg frame = {LTL_ARG_WINDOW, 0, NULL, NULL, 0};
  return ltl_host_call(name, &frame, 1, result);
}

/* Opens the route file through its export, enters a route, and reads it back by its key. */
static void enter_route(const char* reference, const char* description) {
  long long result = -1;
  CHECK_EQ_INT(call_window("CreateRouteFile", &result), LTL_OK);
  CHECK_EQ_INT(result, 1);
  ltl_hwnd w = ltl_find_window("PVvxrltl24Dlg", NULL);
  CHECK(w != 0);
  ltl_host_clear_status();
  CHECK_EQ_INT(ltl_type(w, ROUTE_REFERENCE, reference), LTL_OK);
  CHECK_EQ_INT(ltl_type(w, ROUTE_DESCRIPTION, description), LTL_OK);
  CHECK_EQ_INT(ltl_press(w, ACCEPT), LTL_OK);
  CHECK_EQ_STR(status_line(), "Record stored");
  CHECK_EQ_STR(text_of(w, ROUTE_REFERENCE), ""); /* the form is cleared for the next one */
  CHECK_EQ_INT(ltl_type(w, ROUTE_REFERENCE, reference), LTL_OK);
  CHECK_EQ_INT(ltl_leave(w, ROUTE_REFERENCE, LTL_KEY_TAB), LTL_OK);
  CHECK_EQ_STR(text_of(w, ROUTE_DESCRIPTION), description);
}

static void bad_input_before_start(const char* module_dir, const char* temp /* < 512 bytes */) {
  char url[2048], path[1024];
  long long result = 0;
  CHECK_EQ_INT(ltl_host_call("CreateRouteFile", NULL, 0, &result), LTL_E_NOT_STARTED);
  CHECK_EQ_INT(ltl_host_stop(), LTL_E_NOT_STARTED);
  CHECK_EQ_INT(ltl_host_frame(), 0);

  CHECK_EQ_INT(ltl_host_start("mysql://db.example/ltl", module_dir, NULL, 0), LTL_E_URL);
  CHECK(error_has("unknown database URL"));
  CHECK_EQ_INT(ltl_host_start("sqlite:", module_dir, NULL, 0), LTL_E_URL);

  /* A file that is not a database, and a folder that cannot be made under a plain file. */
  snprintf(path, sizeof path, "%s/not-a-database.sqlite", temp);
  FILE* f = fopen(path, "w");
  CHECK(f != NULL);
  if (f) {
    fputs("this is not a database file, just text long enough to be looked at\n", f);
    fclose(f);
  }
  snprintf(url, sizeof url, "sqlite:%s", path);
  CHECK_EQ_INT(ltl_host_start(url, module_dir, NULL, 0), LTL_E_DATABASE);
  CHECK(error_has("not-a-database.sqlite"));
  snprintf(url, sizeof url, "sqlite:%s/sub/ltl.sqlite", path);
  CHECK_EQ_INT(ltl_host_start(url, module_dir, NULL, 0), LTL_E_DATABASE);

  snprintf(url, sizeof url, "sqlite:%s/unused.sqlite", temp);
  CHECK_EQ_INT(ltl_host_start(url, temp, NULL, 0), LTL_E_NO_MODULE);
  CHECK(error_has("libVXRLTL.so"));
  snprintf(path, sizeof path, "%s/no-such-folder", temp);
  CHECK_EQ_INT(ltl_host_start(url, path, NULL, 0), LTL_E_NO_MODULE);
  CHECK_EQ_INT(ltl_host_start(url, module_dir, "tab\there", 0), LTL_E_SIGN_IN);
  CHECK_EQ_INT(ltl_host_start(url, module_dir, NULL, 64), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_host_started(), 0);
  CHECK_EQ_INT(ltl_host_frame(), 0);
}

static void bad_calls_while_started(void) {
  char buf[64];
  long long result = 0;
  ltl_arg number = {LTL_ARG_INT, 5, NULL, NULL, 0};
  ltl_arg two[2] = {{LTL_ARG_WINDOW, 0, NULL, NULL, 0}, {LTL_ARG_WINDOW, 0, NULL, NULL, 0}};
  ltl_arg stranger = {LTL_ARG_WINDOW, 987654321, NULL, NULL, 0};
  ltl_arg no_buffer = {LTL_ARG_BUFFER, 0, NULL, NULL, 0};
  ltl_arg odd_kind = {99, 0, NULL, NULL, 0};

  CHECK_EQ_INT(ltl_host_call("NoSuchExport", NULL, 0, &result), LTL_E_NO_EXPORT);
  CHECK(error_has("has no export NoSuchExport"));
  CHECK_EQ_INT(ltl_host_call("Create Route; rm", NULL, 0, &result), LTL_E_NO_EXPORT);
  CHECK_EQ_INT(ltl_host_call(NULL, NULL, 0, &result), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_host_call("CreateRouteFile", NULL, 1, &result), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_host_call("CreateRouteFile", &number, 1, &result), LTL_E_ARGUMENT_KIND);
  CHECK(error_has("CreateRouteFile takes (window), not (int)"));
  CHECK_EQ_INT(ltl_host_call("CreateRouteFile", two, 2, &result), LTL_E_ARGUMENT_KIND);
  CHECK_EQ_INT(ltl_host_call("CreateRouteFile", NULL, 0, &result), LTL_E_ARGUMENT_KIND);
  CHECK_EQ_INT(ltl_host_call("CreateRouteFile", &odd_kind, 1, &result), LTL_E_ARGUMENT_KIND);
  CHECK_EQ_INT(ltl_host_call("CreateRouteFile", &stranger, 1, &result), LTL_E_NO_WINDOW);
  CHECK_EQ_INT(ltl_host_call("GetBillToTransferNumber", &no_buffer, 1, &result), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_host_signature("NoSuchExport", buf, sizeof buf), LTL_E_NO_EXPORT);
  CHECK_EQ_INT(ltl_host_status_text(99, buf, sizeof buf), LTL_E_OUT_OF_RANGE);
  CHECK(ltl_find_window("PVvxrltl24Dlg", NULL) == 0); /* nothing was opened by the bad calls */
}

/* Texts, buffers (cut to the caller's size) and int outputs through ltl_host_call. */
static void exports_of_every_form(void) {
  char buf[4096], small[3];
  long long result = 0;
  ltl_arg section = {LTL_ARG_TEXT, 0, "MAINTAINANCE", NULL, 0};
  CHECK_EQ_INT(ltl_host_call("VXRWhatCanIDo", &section, 1, &result), LTL_OK);
  CHECK_EQ_INT(result, 1);
  CHECK(ltl_host_result_text(buf, sizeof buf) > 0);
  CHECK(strstr(buf, "Freight Bills,_CreateNewerFreightBills") != NULL);

  CHECK_EQ_INT(ltl_host_signature("ViewFreightBill", buf, sizeof buf), 4);
  CHECK_EQ_STR(buf, "wt>n");

  ltl_arg number = {LTL_ARG_TEXT, 0, "PRO123", NULL, 0};
  CHECK_EQ_INT(ltl_host_call("SetBillToTransferNumber", &number, 1, &result), LTL_OK);
  ltl_arg out = {LTL_ARG_BUFFER, 0, NULL, small, sizeof small};
  CHECK_EQ_INT(ltl_host_call("GetBillToTransferNumber", &out, 1, &result), LTL_OK);
  CHECK_EQ_STR(small, "PR");
  out.buffer = buf;
  out.size = sizeof buf;
  CHECK_EQ_INT(ltl_host_call("GetBillToTransferNumber", &out, 1, &result), LTL_OK);
  CHECK_EQ_STR(buf, ""); /* the slot was emptied by the first hand-over */

  /* Without a configuration row the options are left as the caller set them. */
  ltl_arg options[3] = {{LTL_ARG_INT_OUT, 7, NULL, NULL, 0},
                        {LTL_ARG_INT_OUT, 8, NULL, NULL, 0},
                        {LTL_ARG_INT_OUT, 9, NULL, NULL, 0}};
  CHECK_EQ_INT(ltl_host_call("GetUserOptions", options, 3, &result), LTL_OK);
  CHECK_EQ_INT(result, 0);
  CHECK_EQ_INT(options[0].number + options[1].number * 10 + options[2].number * 100, 987);
}

static void cancel_dialog(ltl_hwnd dialog, void* seen) {
  *(int*)seen = 1;
  /* The module is running under this callback: it cannot be stopped or started from here. */
  CHECK_EQ_INT(ltl_host_stop(), LTL_E_REFUSED);
  CHECK_EQ_INT(ltl_host_start(NULL, NULL, NULL, 0), LTL_E_STARTED);
  ltl_press(dialog, 2);
}

/* A screen of a sibling module: the module asks the host frame for it by file name (message 7000),
   and the host loads it from the module folder. */
static void sibling_through_the_host_frame(void) {
  int entries_before = ltl_transcript_count();
  int seen = 0;
  long long result = -1;
  CHECK_EQ_INT(ltl_expect_dialog(NULL, cancel_dialog, &seen), LTL_OK);
  CHECK_EQ_INT(call_window("CreateTruckStopFile", &result), LTL_OK);
  CHECK_EQ_INT(seen, 1); /* the trucking module's stop dialog was shown */
  CHECK_EQ_INT(result, 0);
  for (int i = entries_before; i < ltl_transcript_count(); ++i) {
    ltl_entry e;
    char text[256], caption[64];
    ltl_transcript_entry(i, &e, text, sizeof text, caption, sizeof caption);
    CHECK(strstr(text, "Unknown function call.") == NULL);
  }
  CHECK_EQ_INT(ltl_failure_count(), 0);
}

static char* fresh_postgres(const char* base, const char* name, int drop) {
  static char url[1024];
  PGconn* c = PQconnectdb(base);
  if (PQstatus(c) != CONNECTION_OK) {
    fprintf(stderr, "cannot reach %s: %s", base, PQerrorMessage(c));
    PQfinish(c);
    return NULL;
  }
  char sql[256];
  snprintf(sql, sizeof sql, "DROP DATABASE IF EXISTS %s WITH (FORCE)", name);
  PQclear(PQexec(c, sql));
  if (!drop) {
    snprintf(sql, sizeof sql, "CREATE DATABASE %s", name);
    PGresult* r = PQexec(c, sql);
    int ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) fprintf(stderr, "%s: %s", sql, PQerrorMessage(c));
    PQclear(r);
    if (!ok) {
      PQfinish(c);
      return NULL;
    }
  }
  PQfinish(c);
  /* The same server, another database: replace the path of the URL. */
  const char* slash = strrchr(base, '/');
  const char* query = strchr(slash, '?');
  snprintf(url, sizeof url, "%.*s/%s%s", (int)(slash - base), base, name, query ? query : "");
  return url;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s MODULE_DIR TEMP_DIR\n", argv[0]);
    return 2;
  }
  const char* module_dir = argv[1];
  char temp[512], url[1024], buf[1024];
  /* A folder of this run's own: every database below is new. */
  snprintf(temp, sizeof temp, "%s/hosting-XXXXXX", argv[2]);
  if (!mkdtemp(temp)) {
    perror(temp);
    return 1;
  }
  snprintf(buf, sizeof buf, "%s/settings", temp);
  setenv("LTL_SETTINGS_DIR", buf, 1);

  bad_input_before_start(module_dir, temp);

  /* 1. A fresh SQLite file, signed in as a named account: the first on the database gets 9. */
  snprintf(url, sizeof url, "sqlite:%s/first/ltl.sqlite", temp);
  CHECK_EQ_INT(ltl_host_start(url, module_dir, "dispatch1", 0), LTL_OK);
  CHECK_EQ_INT(ltl_host_started(), 1);
  CHECK_EQ_INT(ltl_host_start(url, module_dir, NULL, 0), LTL_E_STARTED);
  CHECK_EQ_INT(ltl_host_started(), 1);
  CHECK(ltl_host_frame() != 0);
  CHECK_EQ_INT(ltl_host_demo_loaded(), 0);
  ltl_host_account(buf, sizeof buf);
  CHECK_EQ_STR(buf, "dispatch1");
  CHECK_EQ_INT(ltl_host_user_level(), 9);
  ltl_host_database_url(buf, sizeof buf);
  CHECK_EQ_STR(buf, url);
  bad_calls_while_started();
  exports_of_every_form();
  sibling_through_the_host_frame();
  enter_route("R1", "North loop");
  CHECK_EQ_INT(ltl_host_stop(), LTL_OK);
  CHECK_EQ_INT(ltl_host_stop(), LTL_E_NOT_STARTED);
  CHECK_EQ_INT(ltl_host_call("CreateRouteFile", NULL, 0, NULL), LTL_E_NOT_STARTED);
  CHECK_EQ_INT(ltl_is_window(ltl_find_window("PVvxrltl24Dlg", NULL)), 0);
  CHECK_EQ_STR(status_line(), "Record stored"); /* readable after the stop */

  /* 2. PostgreSQL, a database of its own with the demo data, as the operating-system account. */
  const char* pg = getenv("LTL_TEST_PG_URL");
  const char* require = getenv("LTL_REQUIRE_PG");
  if (pg && *pg) {
    char name[64];
    snprintf(name, sizeof name, "ltl_capi_c_%ld", (long)getpid());
    char* pg_url = fresh_postgres(pg, name, 0);
    CHECK(pg_url != NULL);
    if (pg_url) {
      CHECK_EQ_INT(ltl_host_start(pg_url, module_dir, NULL, LTL_HOST_DEMO), LTL_OK);
      CHECK_EQ_INT(ltl_host_demo_loaded(), 1);
      struct passwd* me = getpwuid(geteuid());
      ltl_host_account(buf, sizeof buf);
      CHECK_EQ_STR(buf, me ? me->pw_name : "");
      enter_route("PG1", "Lakeshore run");
      /* A demo route is there to read. */
      ltl_hwnd w = ltl_find_window("PVvxrltl24Dlg", NULL);
      CHECK_EQ_INT(ltl_press(w, NEW), LTL_OK);
      ltl_type(w, ROUTE_REFERENCE, "CLE1");
      ltl_leave(w, ROUTE_REFERENCE, LTL_KEY_TAB);
      CHECK_EQ_STR(text_of(w, ROUTE_DESCRIPTION), "Cleveland East and Lake County");
      CHECK_EQ_INT(ltl_host_stop(), LTL_OK);
      /* Once started with data, a second start with the demo flag opens it as it is. */
      CHECK_EQ_INT(ltl_host_start(pg_url, module_dir, NULL, LTL_HOST_DEMO), LTL_OK);
      CHECK_EQ_INT(ltl_host_demo_loaded(), 0);
      CHECK_EQ_INT(ltl_host_stop(), LTL_OK);
      fresh_postgres(pg, name, 1);
    }
  } else if (require && strcmp(require, "1") == 0) {
    fprintf(stderr, "LTL_REQUIRE_PG=1 but LTL_TEST_PG_URL is not set\n");
    ++failures;
  } else {
    fprintf(stderr, "note: PostgreSQL part skipped (LTL_TEST_PG_URL is not set)\n");
  }

  /* 3. Another fresh SQLite file: nothing of the first session is left over. */
  snprintf(url, sizeof url, "sqlite:%s/second.sqlite", temp);
  CHECK_EQ_INT(ltl_host_start(url, module_dir, NULL, 0), LTL_OK);
  CHECK_EQ_INT(ltl_host_status_count(), 0);
  enter_route("R2", "South loop");
  ltl_hwnd w = ltl_find_window("PVvxrltl24Dlg", NULL);
  CHECK_EQ_INT(ltl_press(w, NEW), LTL_OK);
  ltl_type(w, ROUTE_REFERENCE, "R1");
  ltl_leave(w, ROUTE_REFERENCE, LTL_KEY_TAB);
  CHECK_EQ_STR(text_of(w, ROUTE_DESCRIPTION), "");
  CHECK_EQ_INT(ltl_host_stop(), LTL_OK);

  if (failures) {
    fprintf(stderr, "%d check(s) failed; the files are in %s\n", failures, temp);
  } else {
    char command[1200];
    snprintf(command, sizeof command, "rm -rf '%s'", temp);
    if (system(command) != 0) fprintf(stderr, "note: %s was not removed\n", temp);
  }
  return failures ? 1 : 0;
}
