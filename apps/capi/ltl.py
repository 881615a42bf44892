"""The LTL product from Python: start it on a database, call its exports, drive its screens.

A thin layer over the C interfaces hosting.h (libltlhost.so) and automation.h (libltlos.so), with
the same names and constants. Standard library only (ctypes).

    import ltl
    ltl.ltl_host_start("sqlite:/tmp/demo.sqlite", flags=ltl.LTL_HOST_DEMO)
    ltl.ltl_host_call("CreateRouteFile", 0)          # window 0: the host's main frame
    w = ltl.ltl_find_window("PVvxrltl24Dlg")
    ltl.ltl_type(w, 401, "R1")
    ltl.ltl_press(w, 379)
    print(ltl.ltl_host_status_text(-1))              # the status line: "Record stored"
    ltl.ltl_host_stop()

Differences from C, and only these:
  - A negative result raises LtlError (its .code is the LTL_E_* value, its message the library's).
  - Functions that fill a buffer return the text; those with out-parameters return the values.
  - Texts are str (UTF-8 on the way in and out); None stands for NULL.
  - ltl_host_call(name, *args) takes plain values, converted to the kinds the export takes
    (ltl_host_signature); an Arg(kind, value) is passed as it is. It returns the export's number, or
    its text for exports returning a text; with buffer or int-out arguments, a tuple of the result
    and their values after the call.

The libraries are looked for in $LTL_LIB_DIR, else beside this file, else by the system's loader.
"""
import ctypes
import os

LTL_OK = 0
LTL_E_NO_WINDOW = -1
LTL_E_NO_CONTROL = -2
LTL_E_NOT_VISIBLE = -3
LTL_E_DISABLED = -4
LTL_E_READ_ONLY = -5
LTL_E_WRONG_KIND = -6
LTL_E_OUT_OF_RANGE = -7
LTL_E_REFUSED = -8
LTL_E_ARGUMENT = -9
LTL_E_NO_HEADLESS = -10
LTL_E_INTERNAL = -11
LTL_E_URL = -20
LTL_E_DATABASE = -21
LTL_E_DEMO = -22
LTL_E_NO_MODULE = -23
LTL_E_NO_EXPORT = -24
LTL_E_ARGUMENT_KIND = -25
LTL_E_NOT_STARTED = -26
LTL_E_STARTED = -27
LTL_E_SIGN_IN = -28

LTL_HOST_DEMO = 1

LTL_ARG_WINDOW = 1
LTL_ARG_INT = 2
LTL_ARG_TEXT = 3
LTL_ARG_BUFFER = 4
LTL_ARG_INT_OUT = 5
LTL_ARG_INSTANCE = 6

LTL_KEY_ENTER, LTL_KEY_TAB, LTL_KEY_SHIFT_TAB, LTL_KEY_ESCAPE = 1, 2, 3, 4
LTL_KEY_LEFT, LTL_KEY_RIGHT, LTL_KEY_UP, LTL_KEY_DOWN = 5, 6, 7, 8
LTL_KEY_DELETE, LTL_KEY_INSERT, LTL_KEY_HOME, LTL_KEY_END = 9, 10, 11, 12
LTL_KEY_PAGE_UP, LTL_KEY_PAGE_DOWN, LTL_KEY_SPACE, LTL_KEY_F1 = 13, 14, 15, 21

LTL_ANSWER_DEFAULT, LTL_ANSWER_OK, LTL_ANSWER_CANCEL = 0, 1, 2
LTL_ANSWER_RETRY, LTL_ANSWER_YES, LTL_ANSWER_NO = 4, 6, 7

LTL_ENTRY_MESSAGE_BOX, LTL_ENTRY_INPUT_BOX, LTL_ENTRY_POPUP_MENU = 0, 1, 2
LTL_ENTRY_DIALOG, LTL_ENTRY_BEEP, LTL_ENTRY_PROGRESS = 3, 4, 5

_ERROR_NAMES = {v: k for k, v in list(globals().items()) if k.startswith("LTL_E_")}

ltl_hwnd = ctypes.c_size_t


class ltl_arg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("number", ctypes.c_longlong), ("text", ctypes.c_char_p),
                ("buffer", ctypes.c_char_p), ("size", ctypes.c_size_t)]


class ltl_entry(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int) for n in
                ("kind", "buttons", "icon", "default_button", "answer", "result", "cancelled", "scripted")]


class ltl_control_info(ctypes.Structure):
    _fields_ = [("hwnd", ltl_hwnd)] + [(n, ctypes.c_int) for n in (
        "kind", "visible", "enabled", "read_only", "focused", "checked", "selection", "count", "limit")]


class LtlError(Exception):
    """A call that returned a negative code."""

    def __init__(self, code, message=""):
        self.code = code
        name = _ERROR_NAMES.get(code, str(code))
        super().__init__("%s: %s" % (name, message) if message else name)
        self.message = message


class Arg:
    """An export argument of an explicit kind (LTL_ARG_*)."""

    def __init__(self, kind, value=None, size=0):
        self.kind, self.value, self.size = kind, value, size


def _load(name):
    here = os.path.dirname(os.path.abspath(__file__))
    for folder in (os.environ.get("LTL_LIB_DIR"), here):
        if folder and os.path.exists(os.path.join(folder, name)):
            return ctypes.CDLL(os.path.join(folder, name), mode=ctypes.RTLD_GLOBAL)
    return ctypes.CDLL(name, mode=ctypes.RTLD_GLOBAL)


_os = _load("libltlos.so")
_host = _load("libltlhost.so")

_c_int, _c_char_p, _c_size_t = ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t


def _proto(lib, name, restype, argtypes):
    f = getattr(lib, name)
    f.restype, f.argtypes = restype, argtypes
    return f


def _b(text):
    if text is None:
        return None
    return text if isinstance(text, bytes) else str(text).encode("utf-8")


def _s(raw):
    return raw.decode("utf-8", errors="replace")


def _host_error():
    n = _host.ltl_host_error(None, 0)
    buf = ctypes.create_string_buffer(n + 1)
    _host.ltl_host_error(buf, n + 1)
    return _s(buf.value)


def _check(rc, host=False):
    if rc < 0:
        raise LtlError(rc, _host_error() if host else "")
    return rc


def _read(fn, *args, host=False):
    """Calls a snprintf-like reader twice: for the length, then for the text."""
    n = _check(fn(*args, None, 0), host)
    buf = ctypes.create_string_buffer(n + 1)
    _check(fn(*args, buf, n + 1), host)
    return _s(buf.raw[:n])


# ---- hosting.h ----------------------------------------------------------------------------------

_proto(_host, "ltl_host_start", _c_int, [_c_char_p, _c_char_p, _c_char_p, _c_int])
_proto(_host, "ltl_host_stop", _c_int, [])
_proto(_host, "ltl_host_started", _c_int, [])
_proto(_host, "ltl_host_call", _c_int, [_c_char_p, ctypes.POINTER(ltl_arg), _c_int,
                                        ctypes.POINTER(ctypes.c_longlong)])
for _n in ("ltl_host_result_text", "ltl_host_database_url", "ltl_host_account", "ltl_host_error"):
    _proto(_host, _n, _c_int, [_c_char_p, _c_size_t])
_proto(_host, "ltl_host_signature", _c_int, [_c_char_p, _c_char_p, _c_size_t])
_proto(_host, "ltl_host_frame", ltl_hwnd, [])
_proto(_host, "ltl_host_status_count", _c_int, [])
_proto(_host, "ltl_host_status_text", _c_int, [_c_int, _c_char_p, _c_size_t])
_proto(_host, "ltl_host_clear_status", _c_int, [])
_proto(_host, "ltl_host_user_level", _c_int, [])
_proto(_host, "ltl_host_demo_loaded", _c_int, [])


def ltl_host_start(database_url=None, module_dir=None, account=None, flags=0):
    return _check(_host.ltl_host_start(_b(database_url), _b(module_dir), _b(account), flags), True)


def ltl_host_stop():
    return _check(_host.ltl_host_stop(), True)


def ltl_host_started():
    return bool(_host.ltl_host_started())


def ltl_host_signature(export_name):
    return _read(_host.ltl_host_signature, _b(export_name), host=True)


def ltl_host_result_text():
    return _read(_host.ltl_host_result_text, host=True)


_BUFFER_SIZE = 16384


def _arg_for(letter, value):
    if isinstance(value, Arg):
        return value
    if letter == "w" and isinstance(value, int):
        return Arg(LTL_ARG_WINDOW, value)
    if letter == "n" and isinstance(value, int):
        return Arg(LTL_ARG_INT, value)
    if letter == "o" and isinstance(value, int):
        return Arg(LTL_ARG_INT_OUT, value)
    if letter == "b" and (value is None or isinstance(value, (str, bytes))):
        return Arg(LTL_ARG_BUFFER, value, _BUFFER_SIZE)
    if letter == "i" and value is None:
        return Arg(LTL_ARG_INSTANCE)
    if isinstance(value, (str, bytes)) or value is None:
        return Arg(LTL_ARG_TEXT, value)
    return Arg(LTL_ARG_INT, int(value))


def ltl_host_call(export_name, *args):
    sig = ""
    returns_text = False
    try:
        kinds, _, ret = ltl_host_signature(export_name).partition(">")
        sig, returns_text = kinds, ret == "t"
    except LtlError:
        pass  # the call below reports what is wrong with the name
    converted = [_arg_for(sig[i] if i < len(sig) else "", v) for i, v in enumerate(args)]
    raw = (ltl_arg * max(len(converted), 1))()
    buffers = []
    for i, a in enumerate(converted):
        raw[i].kind = a.kind
        if a.kind in (LTL_ARG_WINDOW, LTL_ARG_INT, LTL_ARG_INT_OUT):
            raw[i].number = int(a.value or 0)
        elif a.kind == LTL_ARG_TEXT:
            raw[i].text = _b(a.value)
        elif a.kind == LTL_ARG_BUFFER:
            size = a.size or _BUFFER_SIZE
            buf = ctypes.create_string_buffer(_b(a.value or "")[:size - 1], size)
            buffers.append(buf)
            raw[i].buffer = ctypes.cast(buf, _c_char_p)
            raw[i].size = size
    result = ctypes.c_longlong(0)
    _check(_host.ltl_host_call(_b(export_name), raw, len(converted), ctypes.byref(result)), True)
    value = ltl_host_result_text() if returns_text else result.value
    outs = []
    b = iter(buffers)
    for i, a in enumerate(converted):
        if a.kind == LTL_ARG_BUFFER:
            outs.append(_s(next(b).value))
        elif a.kind == LTL_ARG_INT_OUT:
            outs.append(raw[i].number)
    return (value, *outs) if outs else value


def ltl_host_frame():
    return _host.ltl_host_frame()


def ltl_host_status_count():
    return _host.ltl_host_status_count()


def ltl_host_status_text(index=-1):
    return _read(_host.ltl_host_status_text, index, host=True)


def ltl_host_clear_status():
    return _check(_host.ltl_host_clear_status(), True)


def ltl_host_database_url():
    return _read(_host.ltl_host_database_url, host=True)


def ltl_host_account():
    return _read(_host.ltl_host_account, host=True)


def ltl_host_user_level():
    return _host.ltl_host_user_level()


def ltl_host_demo_loaded():
    return bool(_host.ltl_host_demo_loaded())


def ltl_host_error():
    return _host_error()


# ---- automation.h -------------------------------------------------------------------------------

_H = ltl_hwnd
_proto(_os, "ltl_install_headless", _c_int, [])
_proto(_os, "ltl_reset", _c_int, [])
_proto(_os, "ltl_set_screen_size", _c_int, [_c_int, _c_int])
_proto(_os, "ltl_find_window", _H, [_c_char_p, _c_char_p])
_proto(_os, "ltl_find_windows", _c_int, [_c_char_p, _c_char_p, ctypes.POINTER(_H), _c_int])
_proto(_os, "ltl_is_window", _c_int, [_H])
_proto(_os, "ltl_window_caption", _c_int, [_H, _c_char_p, _c_size_t])
_proto(_os, "ltl_window_class", _c_int, [_H, _c_char_p, _c_size_t])
_proto(_os, "ltl_focus_id", _c_int, [_H, ctypes.POINTER(_c_int)])
_proto(_os, "ltl_close", _c_int, [_H])
_proto(_os, "ltl_control_info_of", _c_int, [_H, _c_int, ctypes.POINTER(ltl_control_info)])
_proto(_os, "ltl_control_text", _c_int, [_H, _c_int, _c_char_p, _c_size_t])
_proto(_os, "ltl_type", _c_int, [_H, _c_int, _c_char_p])
_proto(_os, "ltl_leave", _c_int, [_H, _c_int, _c_int])
_proto(_os, "ltl_key", _c_int, [_H, _c_int, _c_int])
_proto(_os, "ltl_press", _c_int, [_H, _c_int])
_proto(_os, "ltl_click", _c_int, [_H, _c_int])
_proto(_os, "ltl_tick", _c_int, [_H, _c_int, _c_int])
_proto(_os, "ltl_checked", _c_int, [_H, _c_int, ctypes.POINTER(_c_int)])
_proto(_os, "ltl_choose", _c_int, [_H, _c_int, _c_int])
_proto(_os, "ltl_choose_text", _c_int, [_H, _c_int, _c_char_p])
_proto(_os, "ltl_selection", _c_int, [_H, _c_int, ctypes.POINTER(_c_int)])
_proto(_os, "ltl_list_item", _c_int, [_H, _c_int, _c_int, _c_char_p, _c_size_t])
_proto(_os, "ltl_select_tab", _c_int, [_H, _c_int, _c_int])
_proto(_os, "ltl_grid_size", _c_int, [_H, _c_int, ctypes.POINTER(_c_int), ctypes.POINTER(_c_int)])
_proto(_os, "ltl_grid_cell", _c_int, [_H, _c_int, _c_int, _c_int, _c_char_p, _c_size_t])
_proto(_os, "ltl_grid_current", _c_int, [_H, _c_int, ctypes.POINTER(_c_int), ctypes.POINTER(_c_int)])
_proto(_os, "ltl_grid_click", _c_int, [_H, _c_int, _c_int, _c_int])
_proto(_os, "ltl_grid_edit", _c_int, [_H, _c_int, _c_int, _c_int, _c_char_p])
_proto(_os, "ltl_grid_key", _c_int, [_H, _c_int, _c_int])
_proto(_os, "ltl_grid_header_click", _c_int, [_H, _c_int, _c_int])
_proto(_os, "ltl_expect_box", _c_int, [_c_char_p, _c_char_p, _c_int])
_proto(_os, "ltl_always_answer", _c_int, [_c_char_p, _c_char_p, _c_int])
_proto(_os, "ltl_expect_input", _c_int, [_c_char_p, _c_char_p])
_proto(_os, "ltl_expect_menu", _c_int, [_c_int, _c_char_p])
ltl_dialog_fn = ctypes.CFUNCTYPE(None, ltl_hwnd, ctypes.c_void_p)
_proto(_os, "ltl_expect_dialog", _c_int, [_c_char_p, ltl_dialog_fn, ctypes.c_void_p])
_proto(_os, "ltl_pending_script", _c_int, [])
_proto(_os, "ltl_transcript_count", _c_int, [])
_proto(_os, "ltl_transcript_entry", _c_int, [_c_int, ctypes.POINTER(ltl_entry), _c_char_p, _c_size_t,
                                             _c_char_p, _c_size_t])
_proto(_os, "ltl_beep_count", _c_int, [])
_proto(_os, "ltl_clear_transcript", _c_int, [])
_proto(_os, "ltl_failure_count", _c_int, [])
_proto(_os, "ltl_failure_text", _c_int, [_c_int, _c_char_p, _c_size_t])
_proto(_os, "ltl_advance_time", _c_int, [ctypes.c_uint])


def ltl_install_headless():
    return _check(_os.ltl_install_headless())


def ltl_reset():
    return _check(_os.ltl_reset())


def ltl_set_screen_size(width, height):
    return _check(_os.ltl_set_screen_size(width, height))


def ltl_find_window(class_name=None, caption=None):
    return _os.ltl_find_window(_b(class_name), _b(caption))


def ltl_find_windows(class_name=None, caption=None):
    n = _check(_os.ltl_find_windows(_b(class_name), _b(caption), None, 0))
    out = (_H * max(n, 1))()
    _check(_os.ltl_find_windows(_b(class_name), _b(caption), out, n))
    return list(out[:n])


def ltl_is_window(w):
    return bool(_os.ltl_is_window(w))


def ltl_window_caption(w):
    return _read(_os.ltl_window_caption, w)


def ltl_window_class(w):
    return _read(_os.ltl_window_class, w)


def ltl_focus_id(w):
    v = _c_int(0)
    _check(_os.ltl_focus_id(w, ctypes.byref(v)))
    return v.value


def ltl_close(w):
    return _check(_os.ltl_close(w))


def ltl_control_info_of(w, control_id):
    info = ltl_control_info()
    _check(_os.ltl_control_info_of(w, control_id, ctypes.byref(info)))
    return info


def ltl_control_text(w, control_id):
    return _read(_os.ltl_control_text, w, control_id)


def ltl_type(w, control_id, text):
    return _check(_os.ltl_type(w, control_id, _b(text)))


def ltl_leave(w, control_id, key=LTL_KEY_TAB):
    return _check(_os.ltl_leave(w, control_id, key))


def ltl_key(w, control_id, key):
    return _check(_os.ltl_key(w, control_id, key))


def ltl_press(w, control_id):
    return _check(_os.ltl_press(w, control_id))


def ltl_click(w, control_id):
    return _check(_os.ltl_click(w, control_id))


def ltl_tick(w, control_id, checked=1):
    return _check(_os.ltl_tick(w, control_id, int(checked)))


def ltl_checked(w, control_id):
    v = _c_int(0)
    _check(_os.ltl_checked(w, control_id, ctypes.byref(v)))
    return bool(v.value)


def ltl_choose(w, control_id, index):
    return _check(_os.ltl_choose(w, control_id, index))


def ltl_choose_text(w, control_id, item):
    return _check(_os.ltl_choose_text(w, control_id, _b(item)))


def ltl_selection(w, control_id):
    v = _c_int(0)
    _check(_os.ltl_selection(w, control_id, ctypes.byref(v)))
    return v.value


def ltl_list_item(w, control_id, index):
    return _read(_os.ltl_list_item, w, control_id, index)


def ltl_select_tab(w, control_id, index):
    return _check(_os.ltl_select_tab(w, control_id, index))


def ltl_grid_size(w, control_id):
    rows, columns = _c_int(0), _c_int(0)
    _check(_os.ltl_grid_size(w, control_id, ctypes.byref(rows), ctypes.byref(columns)))
    return rows.value, columns.value


def ltl_grid_cell(w, control_id, row, column):
    return _read(_os.ltl_grid_cell, w, control_id, row, column)


def ltl_grid_current(w, control_id):
    row, column = _c_int(0), _c_int(0)
    _check(_os.ltl_grid_current(w, control_id, ctypes.byref(row), ctypes.byref(column)))
    return row.value, column.value


def ltl_grid_click(w, control_id, row, column):
    return _check(_os.ltl_grid_click(w, control_id, row, column))


def ltl_grid_edit(w, control_id, row, column, text):
    return _check(_os.ltl_grid_edit(w, control_id, row, column, _b(text)))


def ltl_grid_key(w, control_id, key):
    return _check(_os.ltl_grid_key(w, control_id, key))


def ltl_grid_header_click(w, control_id, column):
    return _check(_os.ltl_grid_header_click(w, control_id, column))


def ltl_expect_box(text=None, caption=None, answer=LTL_ANSWER_DEFAULT):
    return _check(_os.ltl_expect_box(_b(text), _b(caption), answer))


def ltl_always_answer(text=None, caption=None, answer=LTL_ANSWER_DEFAULT):
    return _check(_os.ltl_always_answer(_b(text), _b(caption), answer))


def ltl_expect_input(text, title=None):
    return _check(_os.ltl_expect_input(_b(text), _b(title)))


def ltl_expect_menu(index, title=None):
    return _check(_os.ltl_expect_menu(index, _b(title)))


_dialog_callbacks = []  # kept alive: the library calls them when the dialog opens


def ltl_expect_dialog(caption, fn):
    """fn(dialog) drives the modal dialog and ends it, e.g. with ltl_press(dialog, 1)."""
    callback = ltl_dialog_fn(lambda dialog, _user: fn(dialog))
    _dialog_callbacks.append(callback)
    return _check(_os.ltl_expect_dialog(_b(caption), callback, None))


def ltl_pending_script():
    return _check(_os.ltl_pending_script())


def ltl_transcript_count():
    return _check(_os.ltl_transcript_count())


def ltl_transcript_entry(index):
    """(entry, text, caption) of one transcript entry."""
    entry = ltl_entry()
    text, caption = ctypes.create_string_buffer(4096), ctypes.create_string_buffer(1024)
    _check(_os.ltl_transcript_entry(index, ctypes.byref(entry), text, len(text), caption, len(caption)))
    return entry, _s(text.value), _s(caption.value)


def ltl_beep_count():
    return _check(_os.ltl_beep_count())


def ltl_clear_transcript():
    return _check(_os.ltl_clear_transcript())


def ltl_failure_count():
    return _check(_os.ltl_failure_count())


def ltl_failure_text(index):
    return _read(_os.ltl_failure_text, index)


def ltl_advance_time(ms):
    return _check(_os.ltl_advance_time(ms))
