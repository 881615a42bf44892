/* The product started from C or Python (ctypes) without a desktop: what the desktop and the command
 * line do at start-up, done for a script, so that it can then drive the screens with automation.h.
 *
 *   ltl_host_start("sqlite:/tmp/demo.sqlite", NULL, NULL, LTL_HOST_DEMO)   database, sign-in, module
 *   ltl_arg frame = {LTL_ARG_WINDOW};                                       window 0: the host frame
 *   ltl_host_call("CreateRouteFile", &frame, 1, &result)                    any export, by name
 *   w = ltl_find_window("PVvxrltl24Dlg", NULL); ltl_type(w, 401, "R1"); ltl_press(w, 379);
 *   ltl_host_status_text(-1, buf, sizeof buf)                               "Record stored"
 *   ltl_host_stop()                                                         Terminate, database closed
 *
 * Start-up, in the hosts' order:
 *   1. The database: the URL given, else the one the hosts would take ($LTL_DATABASE, else Database in
 *      the [Host] section of ltl.ini in the settings folder, else the user's embedded SQLite file, which
 *      gets the demo data when this start makes it). A new SQLite file is made (with its folder); the
 *      tables are created or upgraded. With LTL_HOST_DEMO the demo data set is loaded into a database
 *      that has no data yet; one that has data is opened as it is (ltl_host_demo_loaded() tells).
 *   2. The module folder: module_dir, else the folder this library lies in. libVXRLTL.so and the
 *      sibling modules the screens ask for (libQ32TR.so, ...) are loaded from there.
 *   3. Sign-in: as `account`, else as the operating-system account. The user module registers the
 *      account on first use (the first account on a database gets level 9).
 *   4. The headless desktop of automation.h is installed when no headless one is, and the host's main
 *      frame is made. It answers the host messages: 7000 (a sibling module's handle, loaded from the
 *      module folder), 7001 (a status text, kept for ltl_host_status_text), 7002 (a setting of the
 *      [Host] section of ltl.ini).
 *   5. Initialize is called with the host's instance.
 * ltl_host_stop() calls Terminate, destroys the host's windows, frees the modules, closes the database
 * and signs out; ltl_host_start() may then start again, on another database too.
 *
 * Conventions (as in automation.h): functions return LTL_OK or a negative code; texts are UTF-8;
 * reading functions take a buffer and its size and return the full length of the text. Every failure
 * leaves a message for ltl_host_error(); a call that succeeds leaves it empty. Nothing crashes on bad
 * input: a NULL where a text is needed, an unknown export, arguments of the wrong kind, calls out of
 * order. One thread: call these from the thread that drives the screens.
 *
 * Python: the module ltl.py shipped beside the libraries wraps these under the same names.
 */
#ifndef LTL_OS_HOSTING_H
#define LTL_OS_HOSTING_H

#include <stddef.h>

#include "automation.h" /* beside this header, in the tree and where installed */

#ifdef __cplusplus
extern "C" {
#endif

/* Results besides those of automation.h. */
enum {
  LTL_E_URL = -20,           /* the URL names no database engine (sqlite:PATH or postgresql://...) */
  LTL_E_DATABASE = -21,      /* the database cannot be opened, or its tables cannot be made */
  LTL_E_DEMO = -22,          /* the demo data set cannot be loaded */
  LTL_E_NO_MODULE = -23,     /* the module folder has no usable libVXRLTL.so (or user module) */
  LTL_E_NO_EXPORT = -24,     /* the module has no export of that name, or its arguments are unknown */
  LTL_E_ARGUMENT_KIND = -25, /* arguments of the wrong kind or number for the export */
  LTL_E_NOT_STARTED = -26,   /* needs ltl_host_start() first (or again after ltl_host_stop()) */
  LTL_E_STARTED = -27,       /* already started: ltl_host_stop() first */
  LTL_E_SIGN_IN = -28        /* not an account name, or the account cannot be signed in */
};

/* ltl_host_start flags. */
enum { LTL_HOST_DEMO = 1 };

/* Kinds of export arguments. */
enum {
  LTL_ARG_WINDOW = 1,  /* number: a window handle; 0 = the host's main frame */
  LTL_ARG_INT = 2,     /* number */
  LTL_ARG_TEXT = 3,    /* text (NULL is taken as "") */
  LTL_ARG_BUFFER = 4,  /* buffer/size: a text the export may read and writes into; cut to size */
  LTL_ARG_INT_OUT = 5, /* number: in and out (an int the export writes) */
  LTL_ARG_INSTANCE = 6 /* the host's instance handle (Initialize, Setup); number unused */
};

typedef struct ltl_arg {
  int kind; /* LTL_ARG_* */
  long long number;
  const char* text;
  char* buffer;
  size_t size;
} ltl_arg;

/* Starts the product (see above). database_url, module_dir, account: NULL or "" for the default. */
int ltl_host_start(const char* database_url, const char* module_dir, const char* account, int flags);
/* Terminate, then everything start set up is taken down. LTL_E_NOT_STARTED when not started;
   LTL_E_REFUSED from inside an export call (a dialog callback), since the module is still running. */
int ltl_host_stop(void);
int ltl_host_started(void); /* 1 or 0 */

/* Calls an export of the LTL module by name. args: `count` arguments (NULL when 0), of the kinds
   the export takes, in order. *result (may be NULL): what an export returning a number returned,
   1 for one returning a text (read it with ltl_host_result_text), 0 for one returning nothing.
   An export the screens open windows from takes one window (e.g. CreateRouteFile). */
int ltl_host_call(const char* export_name, ltl_arg* args, int count, long long* result);
/* The text the last export returning a text returned (VXRWhatCanIDo, ReturnSrchStr, ...). */
int ltl_host_result_text(char* buf, size_t size);
/* The argument kinds an export takes, as letters (w window, n int, t text, b buffer, o int out,
   i instance), then ">" and what it returns (n a number, t a text, v nothing): "wt>n" for
   ViewFreightBill, "t>t" for VXRWhatCanIDo. */
int ltl_host_signature(const char* export_name, char* buf, size_t size);

/* The host's main frame (0 when not started). Screens open as its MDI children. */
ltl_hwnd ltl_host_frame(void);

/* Status texts the module sent to the host (message 7001) since the start, oldest first; kept after
   ltl_host_stop() until the next start. index -1 is the last one: the status line. */
int ltl_host_status_count(void);
int ltl_host_status_text(int index, char* buf, size_t size);
int ltl_host_clear_status(void);

/* The database URL in use (its password shown as ***), the signed-in account and its level (0 to 9;
   -1 when not started), and whether this start loaded the demo data (1 or 0). */
int ltl_host_database_url(char* buf, size_t size);
int ltl_host_account(char* buf, size_t size);
int ltl_host_user_level(void);
int ltl_host_demo_loaded(void);

/* The message of the last call that failed; "" after a call that succeeded. */
int ltl_host_error(char* buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* LTL_OS_HOSTING_H */
