/* Automation of the headless desktop from C, C++ or Python (ctypes).
 *
 * Drive the module's screens as a person would: find a window by class name or caption, type into
 * a control by its identifier, leave a field with a key, press a button, tick, choose, edit grid
 * cells; script the answers to message boxes, input boxes, popup menus and modal dialogs; read
 * the transcript of what was shown; move the clock on so that timers fire.
 *
 * Conventions
 *   - Windows are plain integers (ltl_hwnd, 0 = none). A control is named by a window that contains
 *     it (an MDI frame, a screen, a dialog) and its identifier.
 *   - Functions return LTL_OK (0) or a negative LTL_E_* code, except where said otherwise. A bad
 *     handle, an identifier that names no control, an index out of range or a NULL argument gives an
 *     error code; nothing crashes.
 *   - Texts are UTF-8. Functions that read text take a buffer and its size, always terminate it
 *     (when size > 0), and return the full length of the text (like snprintf): a result >= size
 *     means the text was cut. buf may be NULL when size is 0, to ask for the length.
 *   - Typing more than a field's limit keeps what fits, as in the field itself.
 *   - One thread: call these from the thread that runs the screens.
 *
 * Python:
 *   lib = ctypes.CDLL("libltlos.so")
 *   lib.ltl_find_window.restype = ctypes.c_size_t
 *   lib.ltl_find_window.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
 *   w = lib.ltl_find_window(b"PVvxrltl87Dlg", None)
 *   lib.ltl_type.argtypes = [ctypes.c_size_t, ctypes.c_int, ctypes.c_char_p]
 *   lib.ltl_type(w, 401, b"CLE")
 */
#ifndef LTL_OS_AUTOMATION_H
#define LTL_OS_AUTOMATION_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t ltl_hwnd;

/* Results. */
enum {
  LTL_OK = 0,
  LTL_E_NO_WINDOW = -1,   /* unknown window handle */
  LTL_E_NO_CONTROL = -2,  /* no control with that identifier */
  LTL_E_NOT_VISIBLE = -3, /* hidden, on a page not shown, or in a minimised window */
  LTL_E_DISABLED = -4,
  LTL_E_READ_ONLY = -5,
  LTL_E_WRONG_KIND = -6,   /* e.g. ticking a button */
  LTL_E_OUT_OF_RANGE = -7, /* list index, grid cell, tab page, transcript entry */
  LTL_E_REFUSED = -8,      /* the screen kept the focus where it was */
  LTL_E_ARGUMENT = -9,     /* a NULL pointer or a bad value */
  LTL_E_NO_HEADLESS = -10, /* the installed desktop is not the headless one */
  LTL_E_INTERNAL = -11
};

/* Keys. */
enum {
  LTL_KEY_ENTER = 1,
  LTL_KEY_TAB = 2,
  LTL_KEY_SHIFT_TAB = 3,
  LTL_KEY_ESCAPE = 4,
  LTL_KEY_LEFT = 5,
  LTL_KEY_RIGHT = 6,
  LTL_KEY_UP = 7,
  LTL_KEY_DOWN = 8,
  LTL_KEY_DELETE = 9,
  LTL_KEY_INSERT = 10,
  LTL_KEY_HOME = 11,
  LTL_KEY_END = 12,
  LTL_KEY_PAGE_UP = 13,
  LTL_KEY_PAGE_DOWN = 14,
  LTL_KEY_SPACE = 15,
  LTL_KEY_F1 = 21 /* F2 .. F12 follow: 22 .. 32 */
};

/* Message box buttons pressed (and scripted). LTL_ANSWER_DEFAULT presses the box's default button. */
enum {
  LTL_ANSWER_DEFAULT = 0,
  LTL_ANSWER_OK = 1,
  LTL_ANSWER_CANCEL = 2,
  LTL_ANSWER_RETRY = 4,
  LTL_ANSWER_YES = 6,
  LTL_ANSWER_NO = 7
};

/* Buttons and icons of a message box, as the transcript reports them. */
enum {
  LTL_BUTTONS_OK = 0,
  LTL_BUTTONS_OK_CANCEL,
  LTL_BUTTONS_YES_NO,
  LTL_BUTTONS_YES_NO_CANCEL,
  LTL_BUTTONS_RETRY_CANCEL
};
enum { LTL_ICON_NONE = 0, LTL_ICON_INFORMATION, LTL_ICON_EXCLAMATION, LTL_ICON_QUESTION, LTL_ICON_STOP };

/* Transcript entry kinds. */
enum {
  LTL_ENTRY_MESSAGE_BOX = 0,
  LTL_ENTRY_INPUT_BOX = 1,
  LTL_ENTRY_POPUP_MENU = 2,
  LTL_ENTRY_DIALOG = 3,
  LTL_ENTRY_BEEP = 4,
  LTL_ENTRY_PROGRESS = 5,
  LTL_ENTRY_FILE_DIALOG = 6
};

/* Control kinds (ltl_control_info.kind). */
enum {
  LTL_KIND_WINDOW = 0,
  LTL_KIND_FRAME,
  LTL_KIND_MDI_CLIENT,
  LTL_KIND_DIALOG,
  LTL_KIND_LABEL,
  LTL_KIND_EDIT,
  LTL_KIND_CHECK,
  LTL_KIND_RADIO,
  LTL_KIND_COMBO,
  LTL_KIND_LIST,
  LTL_KIND_BUTTON,
  LTL_KIND_GROUP_BOX,
  LTL_KIND_GRID,
  LTL_KIND_TAB,
  LTL_KIND_PICTURE
};

typedef struct ltl_control_info {
  ltl_hwnd hwnd;
  int kind;    /* LTL_KIND_* */
  int visible; /* 1 when a person can see it */
  int enabled;
  int read_only;
  int focused;
  int checked;   /* check boxes and radios */
  int selection; /* lists: index chosen, -1 none; tab controls: page shown */
  int count;     /* lists: entries; grids: rows; tab controls: pages */
  int limit;     /* edits: characters, 0 = none */
} ltl_control_info;

typedef struct ltl_entry {
  int kind;           /* LTL_ENTRY_* */
  int buttons;        /* message box: LTL_BUTTONS_* */
  int icon;           /* message box: LTL_ICON_* */
  int default_button; /* message box: 0 first, 1 second, 2 third */
  int answer;         /* message box: LTL_ANSWER_* pressed */
  int result;         /* popup menu: index chosen, -1 none; dialog: end code */
  int cancelled;      /* input box: 1 when cancelled */
  int scripted;       /* 0 when nobody had scripted it (a failure was recorded) */
} ltl_entry;

/* Called to drive a modal dialog; end it with ltl_press(dialog, 1) or the like. */
typedef void (*ltl_dialog_fn)(ltl_hwnd dialog, void* user);

/* ---- set-up ---- */
/* Makes sure the installed desktop is a headless one (installs one owned by the library when
   another kind is installed). */
int ltl_install_headless(void);
/* Destroys every window and clears the script, the transcript and the recorded failures. */
int ltl_reset(void);
int ltl_set_screen_size(int width, int height);

/* ---- windows ---- */
/* First window (in creation order) with this class name (first 24 characters) and caption; either
   may be NULL or "" to match anything. 0 when none. */
ltl_hwnd ltl_find_window(const char* class_name, const char* caption);
/* Fills up to `capacity` handles; returns how many windows match (may exceed capacity). */
int ltl_find_windows(const char* class_name, const char* caption, ltl_hwnd* out, int capacity);
int ltl_is_window(ltl_hwnd w); /* 1 or 0 */
int ltl_window_caption(ltl_hwnd w, char* buf, size_t size);
int ltl_window_class(ltl_hwnd w, char* buf, size_t size);
/* Identifier of the control with the focus inside w (0 when the focus is elsewhere). */
int ltl_focus_id(ltl_hwnd w, int* id);
/* The close box of a window (sends the close message; the screen may ask questions). */
int ltl_close(ltl_hwnd w);

/* ---- controls ---- */
int ltl_control_info_of(ltl_hwnd w, int id, ltl_control_info* out);
int ltl_control_text(ltl_hwnd w, int id, char* buf, size_t size);
int ltl_type(ltl_hwnd w, int id, const char* text);
/* Press a key in a field (Enter, Tab, Shift-Tab leave it; the screen gets the field exit). */
int ltl_leave(ltl_hwnd w, int id, int key);
int ltl_key(ltl_hwnd w, int id, int key);
int ltl_press(ltl_hwnd w, int id); /* push button */
int ltl_click(ltl_hwnd w, int id);
int ltl_tick(ltl_hwnd w, int id, int checked); /* check box (radio: checked = 1) */
int ltl_checked(ltl_hwnd w, int id, int* checked);
int ltl_choose(ltl_hwnd w, int id, int index); /* drop-down list or list box */
int ltl_choose_text(ltl_hwnd w, int id, const char* item);
int ltl_selection(ltl_hwnd w, int id, int* index);
int ltl_list_item(ltl_hwnd w, int id, int index, char* buf, size_t size);
int ltl_select_tab(ltl_hwnd w, int id, int index);

/* ---- grids ---- */
int ltl_grid_size(ltl_hwnd w, int id, int* rows, int* columns);
int ltl_grid_cell(ltl_hwnd w, int id, int row, int column, char* buf, size_t size);
int ltl_grid_current(ltl_hwnd w, int id, int* row, int* column);
int ltl_grid_click(ltl_hwnd w, int id, int row, int column);
int ltl_grid_edit(ltl_hwnd w, int id, int row, int column, const char* text);
int ltl_grid_key(ltl_hwnd w, int id, int key);
int ltl_grid_header_click(ltl_hwnd w, int id, int column);
/* The size of the image a picture control shows (0 x 0 when empty). */
int ltl_picture_size(ltl_hwnd w, int id, int* width, int* height);

/* ---- script (text or caption NULL or "" matches any) ---- */
int ltl_expect_box(const char* text, const char* caption, int answer);
int ltl_always_answer(const char* text, const char* caption, int answer);
int ltl_expect_input(const char* text, const char* title); /* text NULL: the box is cancelled */
int ltl_expect_menu(int index, const char* title);         /* -1: the menu is dismissed */
int ltl_expect_file(const char* path, const char* title);  /* path NULL: the file dialog is cancelled */
int ltl_expect_dialog(const char* caption, ltl_dialog_fn fn, void* user);
int ltl_pending_script(void); /* how many expectations were not used yet (>= 0) */

/* ---- transcript and failures ---- */
int ltl_transcript_count(void);
/* text: box text or input prompt; caption: box caption or the title of the rest. Returns LTL_OK. */
int ltl_transcript_entry(int index, ltl_entry* out, char* text, size_t text_size, char* caption,
                         size_t caption_size);
int ltl_beep_count(void);
int ltl_clear_transcript(void);
int ltl_failure_count(void);
int ltl_failure_text(int index, char* buf, size_t size);

/* ---- time ---- */
/* Moves the clock on by ms, firing due timers in order; returns how many timer messages fired. */
int ltl_advance_time(unsigned ms);

#ifdef __cplusplus
}
#endif

#endif /* LTL_OS_AUTOMATION_H */
