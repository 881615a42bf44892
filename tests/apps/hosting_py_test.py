"""The product started from Python through ltl.py, as a user automating it would: bad input, a
session on a fresh SQLite file, one on a fresh PostgreSQL database, and a restart, in one process.

Usage: hosting_py_test.py LIB_DIR MODULE_DIR TEMP_DIR   (PostgreSQL from $LTL_TEST_PG_URL)
"""
import ctypes
import ctypes.util
import os
import pwd
import shutil
import sys
import tempfile

ROUTE_REFERENCE, ROUTE_DESCRIPTION, ACCEPT, NEW = 401, 332, 379, 380

failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("check failed:", what, file=sys.stderr)


def expect_error(code, fn, *args, contains=""):
    try:
        fn(*args)
    except ltl.LtlError as e:
        check(e.code == code, "%s%r: %s, expected %d" % (fn.__name__, args, e, code))
        check(contains in e.message, "%s%r: message %r lacks %r" % (fn.__name__, args, e.message, contains))
        return
    check(False, "%s%r raised nothing, expected %d" % (fn.__name__, args, code))


def enter_route(reference, description):
    """Opens the route file through its export, enters a route, and reads it back."""
    check(ltl.ltl_host_call("CreateRouteFile", 0) == 1, "the route file opens")
    w = ltl.ltl_find_window("PVvxrltl24Dlg")
    check(w != 0, "the route file is found")
    ltl.ltl_host_clear_status()
    ltl.ltl_type(w, ROUTE_REFERENCE, reference)
    ltl.ltl_type(w, ROUTE_DESCRIPTION, description)
    ltl.ltl_press(w, ACCEPT)
    check(ltl.ltl_host_status_text(-1) == "Record stored", "status %r" % ltl.ltl_host_status_text(-1))
    check(read_route(w, reference) == description, "route %s read back" % reference)
    return w


def read_route(w, reference):
    ltl.ltl_press(w, NEW)
    ltl.ltl_type(w, ROUTE_REFERENCE, reference)
    ltl.ltl_leave(w, ROUTE_REFERENCE, ltl.LTL_KEY_TAB)
    return ltl.ltl_control_text(w, ROUTE_DESCRIPTION)


class Postgres:
    """A database of its own on the test server, through libpq (no driver beyond the standard library)."""

    def __init__(self, base):
        self.base = base
        self.pq = ctypes.CDLL(ctypes.util.find_library("pq") or "libpq.so.5")
        self.pq.PQconnectdb.restype = ctypes.c_void_p
        self.pq.PQconnectdb.argtypes = [ctypes.c_char_p]
        self.pq.PQstatus.argtypes = [ctypes.c_void_p]
        self.pq.PQexec.restype = ctypes.c_void_p
        self.pq.PQexec.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        self.pq.PQresultStatus.argtypes = [ctypes.c_void_p]
        self.pq.PQclear.argtypes = [ctypes.c_void_p]
        self.pq.PQfinish.argtypes = [ctypes.c_void_p]

    def run(self, *statements):
        c = self.pq.PQconnectdb(self.base.encode())
        if self.pq.PQstatus(c) != 0:
            self.pq.PQfinish(c)
            raise RuntimeError("cannot reach " + self.base)
        ok = True
        for sql in statements:
            r = self.pq.PQexec(c, sql.encode())
            ok = ok and self.pq.PQresultStatus(r) == 1  # PGRES_COMMAND_OK
            self.pq.PQclear(r)
        self.pq.PQfinish(c)
        return ok

    def fresh(self, name):
        self.run("DROP DATABASE IF EXISTS %s WITH (FORCE)" % name)
        check(self.run("CREATE DATABASE %s" % name), "database %s made" % name)
        head, _, tail = self.base.rpartition("/")
        query = tail.partition("?")[2]
        return "%s/%s%s" % (head, name, "?" + query if query else "")

    def drop(self, name):
        self.run("DROP DATABASE IF EXISTS %s WITH (FORCE)" % name)


def main(lib_dir, module_dir, temp_root):
    temp = tempfile.mkdtemp(prefix="hosting-py-", dir=temp_root)
    os.environ["LTL_SETTINGS_DIR"] = os.path.join(temp, "settings")

    # Bad input and calls out of order: an error code and a message, nothing started.
    expect_error(ltl.LTL_E_NOT_STARTED, ltl.ltl_host_call, "CreateRouteFile", 0)
    expect_error(ltl.LTL_E_NOT_STARTED, ltl.ltl_host_stop)
    expect_error(ltl.LTL_E_URL, ltl.ltl_host_start, "oracle://x", module_dir, contains="unknown database URL")
    junk = os.path.join(temp, "junk.sqlite")
    with open(junk, "w") as f:
        f.write("not a database, only some text to read\n" * 4)
    expect_error(ltl.LTL_E_DATABASE, ltl.ltl_host_start, "sqlite:" + junk, module_dir, contains="junk.sqlite")
    expect_error(ltl.LTL_E_NO_MODULE, ltl.ltl_host_start, "sqlite:%s/x.sqlite" % temp, temp,
                 contains="libVXRLTL.so")
    expect_error(ltl.LTL_E_SIGN_IN, ltl.ltl_host_start, "sqlite:%s/x.sqlite" % temp, module_dir, "a\nb")
    check(not ltl.ltl_host_started(), "nothing started after bad input")

    # 1. A fresh SQLite file, signed in as a named account.
    url = "sqlite:%s/first.sqlite" % temp
    ltl.ltl_host_start(url, module_dir, "clerk7")
    expect_error(ltl.LTL_E_STARTED, ltl.ltl_host_start, url, module_dir)
    check(ltl.ltl_host_account() == "clerk7", "account %r" % ltl.ltl_host_account())
    check(ltl.ltl_host_user_level() == 9, "the first account on a database gets level 9")
    check(ltl.ltl_host_database_url() == url, "url")
    expect_error(ltl.LTL_E_NO_EXPORT, ltl.ltl_host_call, "NoSuchExport", contains="NoSuchExport")
    expect_error(ltl.LTL_E_ARGUMENT_KIND, ltl.ltl_host_call, "CreateRouteFile", "a text",
                 contains="takes (window), not (text)")
    expect_error(ltl.LTL_E_ARGUMENT_KIND, ltl.ltl_host_call, "ViewFreightBill", 0)
    expect_error(ltl.LTL_E_ARGUMENT_KIND, ltl.ltl_host_call, "CreateRouteFile", ltl.Arg(ltl.LTL_ARG_INT, 0))
    expect_error(ltl.LTL_E_NO_WINDOW, ltl.ltl_host_call, "CreateRouteFile", 424242)
    check(ltl.ltl_find_window("PVvxrltl24Dlg") == 0, "bad calls open nothing")
    check("Freight Bills,_CreateNewerFreightBills" in ltl.ltl_host_call("VXRWhatCanIDo", "MAINTAINANCE"),
          "a text result")
    ltl.ltl_host_call("SetBillToTransferNumber", "PRO9")
    check(ltl.ltl_host_call("GetBillToTransferNumber", None) == ("PRO9", "PRO9"), "a buffer filled")
    check(ltl.ltl_host_call("GetUserOptions", 4, 5, 6) == (0, 4, 5, 6), "int outputs left as they were")
    # The trucking module's stop dialog, reached through the host frame (message 7000), cancelled.
    shown = []
    ltl.ltl_expect_dialog(None, lambda d: (shown.append(d), ltl.ltl_press(d, 2)))
    check(ltl.ltl_host_call("CreateTruckStopFile", 0) == 0 and len(shown) == 1, "a sibling's dialog")
    enter_route("R1", "North loop")
    ltl.ltl_host_stop()
    expect_error(ltl.LTL_E_NOT_STARTED, ltl.ltl_host_call, "CreateRouteFile", 0)
    check(ltl.ltl_host_status_text(-1) == "Record stored", "the status line stays readable after the stop")

    # 2. PostgreSQL: a new database with the demo data, as the operating-system account.
    pg = os.environ.get("LTL_TEST_PG_URL")
    if pg:
        server = Postgres(pg)
        name = "ltl_capi_py_%d" % os.getpid()
        ltl.ltl_host_start(server.fresh(name), module_dir, None, ltl.LTL_HOST_DEMO)
        check(ltl.ltl_host_demo_loaded(), "demo data loaded")
        check(ltl.ltl_host_account() == pwd.getpwuid(os.geteuid()).pw_name, "the operating-system account")
        w = enter_route("PG1", "Lakeshore run")
        check(read_route(w, "CLE1") == "Cleveland East and Lake County", "a demo route")
        ltl.ltl_host_stop()
        server.drop(name)
    elif os.environ.get("LTL_REQUIRE_PG") == "1":
        check(False, "LTL_REQUIRE_PG=1 but LTL_TEST_PG_URL is not set")
    else:
        print("note: PostgreSQL part skipped (LTL_TEST_PG_URL is not set)", file=sys.stderr)

    # 3. Another fresh SQLite file in the same process.
    ltl.ltl_host_start("sqlite:%s/second.sqlite" % temp, module_dir)
    check(ltl.ltl_host_status_count() == 0, "no status texts of the earlier start")
    w = enter_route("R2", "South loop")
    check(read_route(w, "R1") == "", "the first database's route is not in the second")
    ltl.ltl_host_stop()

    if failures:
        print("%d check(s) failed; the files are in %s" % (len(failures), temp), file=sys.stderr)
        return 1
    shutil.rmtree(temp, ignore_errors=True)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.path.insert(0, sys.argv[1])
    import ltl  # noqa: E402  (found beside the libraries)
    sys.exit(main(*sys.argv[1:]))
