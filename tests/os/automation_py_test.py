"""The automation API from Python through ctypes, as a user automating the product would use it.

Usage: automation_py_test.py LIBLTLOS FIXTURE_LIBRARY
"""
import ctypes
import sys

LTL_OK, LTL_E_NO_WINDOW, LTL_E_NO_CONTROL = 0, -1, -2
LTL_KEY_ENTER, LTL_KEY_TAB = 1, 2
LTL_ANSWER_NO = 7
LTL_ENTRY_MESSAGE_BOX = 0


class Entry(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int) for name in
                ("kind", "buttons", "icon", "default_button", "answer", "result", "cancelled", "scripted")]


def main(libltlos, fixture_path):
    ltl = ctypes.CDLL(libltlos)
    fixture = ctypes.CDLL(fixture_path)
    hwnd = ctypes.c_size_t
    ltl.ltl_find_window.restype = hwnd
    ltl.ltl_find_window.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    ltl.ltl_type.argtypes = [hwnd, ctypes.c_int, ctypes.c_char_p]
    ltl.ltl_leave.argtypes = [hwnd, ctypes.c_int, ctypes.c_int]
    ltl.ltl_press.argtypes = [hwnd, ctypes.c_int]
    ltl.ltl_control_text.argtypes = [hwnd, ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t]
    ltl.ltl_focus_id.argtypes = [hwnd, ctypes.POINTER(ctypes.c_int)]
    ltl.ltl_expect_box.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
    ltl.ltl_transcript_entry.argtypes = [ctypes.c_int, ctypes.POINTER(Entry), ctypes.c_char_p, ctypes.c_size_t,
                                         ctypes.c_char_p, ctypes.c_size_t]
    fixture.fixture_open_terminals.restype = hwnd

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    def text(w, control_id):
        buf = ctypes.create_string_buffer(128)
        n = ltl.ltl_control_text(w, control_id, buf, len(buf))
        return buf.value.decode() if n >= 0 else n

    check(ltl.ltl_install_headless() == LTL_OK, "install")
    check(ltl.ltl_reset() == LTL_OK, "reset")
    fixture.fixture_open_terminals()
    w = ltl.ltl_find_window(b"PVvxrltl87Dlg", None)
    check(w != 0, "the terminals screen is found by its class name")

    check(ltl.ltl_type(w, 401, "CLÉVELAND".encode()) == LTL_OK, "type")
    check(text(w, 401) == "CLÉ", "typing is cut to three characters: %r" % text(w, 401))
    check(ltl.ltl_leave(w, 401, LTL_KEY_ENTER) == LTL_OK, "leave")
    focused = ctypes.c_int(0)
    ltl.ltl_focus_id(w, ctypes.byref(focused))
    check(focused.value == 315, "Enter moves to the name, focus on %d" % focused.value)

    check(ltl.ltl_expect_box(b"Print Freight Bill?", b"Print", LTL_ANSWER_NO) == LTL_OK, "script")
    check(ltl.ltl_press(w, 379) == LTL_OK, "press Accept")
    count = ltl.ltl_transcript_count()
    entry = Entry()
    caption = ctypes.create_string_buffer(64)
    check(ltl.ltl_transcript_entry(count - 1, ctypes.byref(entry), None, 0, caption, len(caption)) == LTL_OK,
          "transcript entry")
    check(entry.kind == LTL_ENTRY_MESSAGE_BOX and entry.answer == LTL_ANSWER_NO and caption.value == b"Print",
          "the box is recorded with its answer")

    check(ltl.ltl_type(w, 999, b"x") == LTL_E_NO_CONTROL, "unknown identifier")
    check(ltl.ltl_type(123456789, 401, b"x") == LTL_E_NO_WINDOW, "unknown window")
    check(ltl.ltl_failure_count() == 0, "nothing unscripted was shown")

    for f in failures:
        print("FAILED:", f, file=sys.stderr)
    if not failures:
        print("automation from Python: all checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
