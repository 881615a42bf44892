#!/usr/bin/env python3
"""Enters a route through the route file screen of the demo database and reads it back.

    python3 enter_route.py [--lib FOLDER] [--fresh] [DATABASE_URL]

DATABASE_URL defaults to sqlite:ltl-demo.sqlite in the current folder; the demo data set goes into
it when it is empty (--fresh starts with a new file). --lib names the folder of ltl.py and the
libraries (default: $LTL_LIB_DIR, else where ltl.py is found on the Python path).
"""
import argparse
import os
import sys


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--lib", default=os.environ.get("LTL_LIB_DIR"))
    p.add_argument("--fresh", action="store_true", help="remove an SQLite database file first")
    p.add_argument("url", nargs="?", default="sqlite:" + os.path.abspath("ltl-demo.sqlite"))
    args = p.parse_args()
    if args.lib:
        sys.path.insert(0, args.lib)
    import ltl

    if args.fresh and args.url.startswith("sqlite:") and os.path.exists(args.url[7:]):
        os.remove(args.url[7:])

    # The product on the demo database: its tables, the demo data, the module and its siblings.
    ltl.ltl_host_start(args.url, None, None, ltl.LTL_HOST_DEMO)
    try:
        # The route file, opened from its menu export with the host's main frame as parent.
        ltl.ltl_host_call("CreateRouteFile", 0)
        w = ltl.ltl_find_window("PVvxrltl24Dlg")
        reference, description = "SCR1", "Entered by a script"

        # Leaving the key shows the route when it is there already; Accept then stores the change.
        ltl.ltl_type(w, 401, reference)      # Reference
        ltl.ltl_type(w, 332, description)    # Description
        ltl.ltl_press(w, 379)                # Accept
        print("status line: %s" % ltl.ltl_host_status_text(-1))

        # Read it back as a clerk would: a new form, the key typed, the field left.
        ltl.ltl_press(w, 380)                # New
        ltl.ltl_type(w, 401, reference)
        ltl.ltl_leave(w, 401, ltl.LTL_KEY_TAB)
        shown = ltl.ltl_control_text(w, 332)
        print("%s: %s" % (reference, shown))
        # And one of the demo's own routes.
        ltl.ltl_press(w, 380)
        ltl.ltl_type(w, 401, "CLE1")
        ltl.ltl_leave(w, 401, ltl.LTL_KEY_TAB)
        print("CLE1: %s" % ltl.ltl_control_text(w, 332))
        return 0 if shown == description else 1
    finally:
        ltl.ltl_host_stop()


if __name__ == "__main__":
    sys.exit(main())
