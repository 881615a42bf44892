/* The automation API used from a C program: a person's session on the terminals screen of the
 * fixture, scripted answers, the transcript, timers, and bad input that must not crash. */
#include <stdio.h>
#include <string.h>

#include "os/automation.h"

/* The same prototypes the fixture exports with C linkage. */
ltl_hwnd fixture_open_terminals(void);
int fixture_log(char* buf, size_t size);
void fixture_clear_log(void);

/* Counted by the CHECK macros; main turns any nonzero count into exit code 1. */
static int failures = 0;

/* A failed check is printed with file and line and counted, and the session carries on so one run
   reports every failure. */
#define CHECK(cond)                                                    \
  do {                                                                 \
    if (!(cond)) {                                                     \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                      \
    }                                                                  \
  } while (0)

/* Both sides are widened to long long so handles, counts and status codes of any integer type
   compare and print alike. */
#define CHECK_EQ_INT(a, b)                                                                         \
  do {                                                                                             \
    long long va_ = (long long)(a), vb_ = (long long)(b);                                          \
    if (va_ != vb_) {                                                                              \
      fprintf(stderr, "%s:%d: %s is %lld, expected %lld\n", __FILE__, __LINE__, #a, va_, vb_);     \
      ++failures;                                                                                  \
    }                                                                                              \
  } while (0)

#define CHECK_EQ_STR(a, b)                                                                      \
  do {                                                                                          \
    const char* sa_ = (a);                                                                      \
    const char* sb_ = (b);                                                                      \
    if (strcmp(sa_, sb_) != 0) {                                                                \
      fprintf(stderr, "%s:%d: %s is \"%s\", expected \"%s\"\n", __FILE__, __LINE__, #a, sa_, sb_); \
      ++failures;                                                                               \
    }                                                                                           \
  } while (0)

/* The text lives in one static buffer and is valid only until the next call; a negative status
   gives "<error>" so a CHECK_EQ_STR still prints something. */
static const char* text_of(ltl_hwnd w, int id) {
  static char buf[256];
  if (ltl_control_text(w, id, buf, sizeof buf) < 0) return "<error>";
  return buf;
}

/* Only the first 4095 bytes of the log are searched, since fixture_log cuts to the buffer. */
static int log_has(const char* line) {
  char buf[4096];
  fixture_log(buf, sizeof buf);
  return strstr(buf, line) != NULL;
}

/* Gives -1 when the focus cannot be read, and that failure is counted as well. */
static int focus_of(ltl_hwnd w) {
  int id = -1;
  CHECK_EQ_INT(ltl_focus_id(w, &id), LTL_OK);
  return id;
}

/* Drives the "Terminal File" lookup dialog: type a reference and press OK. */
static void pick_toledo(ltl_hwnd dialog, void* user) {
  /* user is the counter passed to ltl_expect_dialog, so the session can see the callback ran
     exactly once. */
  int* calls = (int*)user;
  ++*calls;
  CHECK_EQ_INT(ltl_type(dialog, 401, "TOL"), LTL_OK);
  /* Id 1 must end the lookup with IdOk, since the screen copies the reference only then and the
     session afterwards reads "TOL". */
  CHECK_EQ_INT(ltl_press(dialog, 1), LTL_OK);
}

static void session(void) {
  ltl_hwnd w, found[4];
  char buf[64];
  ltl_control_info info;
  ltl_entry entry;
  /* Out-parameters start at -1 so one the library leaves untouched does not pass for a real value. */
  int rows = 0, columns = 0, row = -1, column = -1, value = -1, calls = 0;

  /* Headless mode is installed and the state reset before the fixture creates any window. */
  CHECK_EQ_INT(ltl_install_headless(), LTL_OK);
  CHECK_EQ_INT(ltl_reset(), LTL_OK);
  w = fixture_open_terminals();
  CHECK(w != 0);

  /* Finding windows. */
  CHECK_EQ_INT(ltl_find_window("PVvxrltl87Dlg", NULL), w);
  /* NULL for either class or title acts as "any"; the next call shows an unknown class finds
     nothing and returns 0. */
  CHECK_EQ_INT(ltl_find_window("PVvxrltl87Dlg", "Terminals"), w);
  CHECK_EQ_INT(ltl_find_window(NULL, "Terminals"), w);
  CHECK_EQ_INT(ltl_find_window("PVvxrltl24Dlg", NULL), 0);
  /* An empty title matches like NULL here, and the count 1 shows only one terminals screen exists. */
  CHECK_EQ_INT(ltl_find_windows("PVvxrltl87Dlg", "", found, 4), 1);
  CHECK_EQ_INT(found[0], w);
  /* The return is the length without the terminator: 13 characters. */
  CHECK_EQ_INT(ltl_window_class(w, buf, sizeof buf), 13);
  CHECK_EQ_STR(buf, "PVvxrltl87Dlg");
  CHECK_EQ_INT(focus_of(w), 401);

  /* Typing is cut to the field's limit; a short buffer gets what fits and the full length. */
  CHECK_EQ_INT(ltl_type(w, 401, "CLEVELAND"), LTL_OK);
  /* The reference field's limit of 3 cuts "CLEVELAND" to "CLE". */
  CHECK_EQ_STR(text_of(w, 401), "CLE");
  /* A 2-byte buffer takes one character and the terminator, yet the full length 3 is returned. */
  CHECK_EQ_INT(ltl_control_text(w, 401, buf, 2), 3);
  CHECK_EQ_STR(buf, "C");
  /* NULL with size 0 only asks for the length. */
  CHECK_EQ_INT(ltl_control_text(w, 401, NULL, 0), 3);
  CHECK(log_has("changed 401"));

  /* Leaving with Enter: the screen sees the exit with its key and the focus moves on. */
  CHECK_EQ_INT(ltl_leave(w, 401, LTL_KEY_ENTER), LTL_OK);
  CHECK(log_has("exit 401 Enter"));
  /* Enter moves on like Tab once the exit is handled, so the focus goes to the Name field. */
  CHECK_EQ_INT(focus_of(w), 315);

  /* An unscripted box is recorded as a failure with its text and caption; the focus stays. */
  CHECK_EQ_INT(ltl_type(w, 401, ""), LTL_OK); /* clicking back into the reference field */
  /* The empty reference raises a box nobody scripted; the call still returns LTL_OK, and the box
     is counted as a failure instead. */
  CHECK_EQ_INT(ltl_leave(w, 401, LTL_KEY_TAB), LTL_OK);
  CHECK_EQ_INT(ltl_failure_count(), 1);
  CHECK(ltl_failure_text(0, buf, sizeof buf) > 0);
  {
    char full[256];
    /* The failure text carries both the message and the caption, the caption in square brackets. */
    ltl_failure_text(0, full, sizeof full);
    CHECK(strstr(full, "Reference Number is required.") != NULL);
    CHECK(strstr(full, "[Note]") != NULL);
  }
  CHECK_EQ_INT(focus_of(w), 401);

  /* Scripted, the same box is answered and recorded without a failure. */
  CHECK_EQ_INT(ltl_expect_box("Reference Number is required.", "Note", LTL_ANSWER_OK), LTL_OK);
  /* The scripted answer is consumed by this leave; the failure count stays at 1. */
  CHECK_EQ_INT(ltl_leave(w, 401, LTL_KEY_TAB), LTL_OK);
  CHECK_EQ_INT(ltl_failure_count(), 1);
  {
    char text[128], caption[64];
    int n = ltl_transcript_count();
    /* The newest transcript entry is the box just answered; scripted is 1 here, unlike the earlier
       unscripted box. */
    CHECK_EQ_INT(ltl_transcript_entry(n - 1, &entry, text, sizeof text, caption, sizeof caption), LTL_OK);
    CHECK_EQ_INT(entry.kind, LTL_ENTRY_MESSAGE_BOX);
    CHECK_EQ_INT(entry.answer, LTL_ANSWER_OK);
    CHECK_EQ_INT(entry.scripted, 1);
    CHECK_EQ_STR(text, "Reference Number is required.");
    CHECK_EQ_STR(caption, "Note");
  }

  /* Pressing a button; the question is answered Yes. */
  CHECK_EQ_INT(ltl_type(w, 401, "CLE"), LTL_OK);
  /* The answer has to be scripted before the press, because the box opens while the press is being
     handled. */
  CHECK_EQ_INT(ltl_expect_box("Print Freight Bill?", "Print", LTL_ANSWER_YES), LTL_OK);
  /* 379 is the Accept button of the standard row, the one whose click the screen answers with the
     print question. */
  CHECK_EQ_INT(ltl_press(w, 379), LTL_OK);
  CHECK(log_has("print Yes"));
  /* NULL buffers are accepted when their sizes are 0, for reading only the entry's fields. */
  CHECK_EQ_INT(ltl_transcript_entry(ltl_transcript_count() - 1, &entry, NULL, 0, NULL, 0), LTL_OK);
  CHECK_EQ_INT(entry.buttons, LTL_BUTTONS_YES_NO);
  CHECK_EQ_INT(entry.icon, LTL_ICON_QUESTION);

  /* Ticking and choosing. */
  CHECK_EQ_INT(ltl_tick(w, 159, 1), LTL_OK);
  CHECK_EQ_INT(ltl_checked(w, 159, &value), LTL_OK);
  CHECK_EQ_INT(value, 1);
  /* Index 1 of "PrePaid", "Collect", "3rd Party Billing" is "Collect". */
  CHECK_EQ_INT(ltl_choose(w, 600, 1), LTL_OK);
  CHECK_EQ_INT(ltl_selection(w, 600, &value), LTL_OK);
  CHECK_EQ_INT(value, 1);
  CHECK_EQ_INT(ltl_choose_text(w, 600, "3rd Party Billing"), LTL_OK);
  CHECK_EQ_STR(text_of(w, 600), "3rd Party Billing");
  /* Returns the length of "PrePaid", 7. */
  CHECK_EQ_INT(ltl_list_item(w, 600, 0, buf, sizeof buf), 7);
  CHECK_EQ_STR(buf, "PrePaid");
  /* Field 113 takes digits only, so "12 doors" keeps "12". */
  CHECK_EQ_INT(ltl_type(w, 113, "12 doors"), LTL_OK);
  CHECK_EQ_STR(text_of(w, 113), "12");
  CHECK_EQ_INT(ltl_control_info_of(w, 373, &info), LTL_OK);
  CHECK_EQ_INT(info.kind, LTL_KIND_EDIT);
  CHECK_EQ_INT(info.read_only, 1);
  CHECK_EQ_INT(info.limit, 30);

  /* The grid: an entry row below the two terminals; Delete asks first. */
  CHECK_EQ_INT(ltl_grid_size(w, 105, &rows, &columns), LTL_OK);
  /* Two terminals plus the entry row make 3 rows. */
  CHECK_EQ_INT(rows, 3);
  CHECK_EQ_INT(columns, 2);
  CHECK_EQ_INT(ltl_grid_cell(w, 105, 2, 0, buf, sizeof buf), 3);
  CHECK_EQ_STR(buf, "NEW");
  /* Editing a cell also makes it current, as the next check shows with row 1, column 1. */
  CHECK_EQ_INT(ltl_grid_edit(w, 105, 1, 1, "Toledo Dock"), LTL_OK);
  CHECK_EQ_INT(ltl_grid_current(w, 105, &row, &column), LTL_OK);
  CHECK_EQ_INT(row, 1);
  CHECK_EQ_INT(column, 1);
  CHECK_EQ_INT(ltl_expect_box("Delete This Row", "Confirm", LTL_ANSWER_YES), LTL_OK);
  /* The Delete key acts on the current row 1, so with Yes scripted the Toledo row goes and 2 rows
     remain. */
  CHECK_EQ_INT(ltl_grid_key(w, 105, LTL_KEY_DELETE), LTL_OK);
  CHECK_EQ_INT(ltl_grid_size(w, 105, &rows, &columns), LTL_OK);
  CHECK_EQ_INT(rows, 2);
  CHECK_EQ_INT(ltl_grid_click(w, 105, 0, 0), LTL_OK);
  /* Tab inside the grid moves from column 0 to column 1 of the clicked row. */
  CHECK_EQ_INT(ltl_grid_key(w, 105, LTL_KEY_TAB), LTL_OK);
  CHECK_EQ_INT(ltl_grid_current(w, 105, &row, &column), LTL_OK);
  CHECK_EQ_INT(column, 1);
  CHECK_EQ_INT(ltl_grid_header_click(w, 105, 1), LTL_OK);

  /* A modal lookup dialog driven by a C callback. */
  CHECK_EQ_INT(ltl_expect_dialog("Terminal File", pick_toledo, &calls), LTL_OK);
  /* 381 is Find; the lookup runs modally inside this press and pick_toledo drives it before the
     press returns. */
  CHECK_EQ_INT(ltl_press(w, 381), LTL_OK);
  CHECK_EQ_INT(calls, 1);
  CHECK_EQ_STR(text_of(w, 401), "TOL");

  /* An input box (cut to its limit of 10) and a popup menu. */
  CHECK_EQ_INT(ltl_expect_input("/srv/imports/zip.csv", "File Name"), LTL_OK);
  /* 380 is New; the input box's limit of 10 cuts the scripted path to "/srv/impor". */
  CHECK_EQ_INT(ltl_press(w, 380), LTL_OK);
  CHECK_EQ_STR(text_of(w, 315), "/srv/impor");
  /* A NULL answer scripts a cancel, so the screen writes "cancelled". */
  CHECK_EQ_INT(ltl_expect_input(NULL, "File Name"), LTL_OK);
  CHECK_EQ_INT(ltl_press(w, 380), LTL_OK);
  CHECK_EQ_STR(text_of(w, 315), "cancelled");
  CHECK_EQ_INT(ltl_expect_menu(1, "Select Type of Unit"), LTL_OK);
  /* LTL_KEY_F1 + 1 has to be F2, the only key that opens the unit menu; the scripted index 1 then
     picks "DRUM". */
  CHECK_EQ_INT(ltl_key(w, 315, LTL_KEY_F1 + 1), LTL_OK);
  CHECK_EQ_STR(text_of(w, 315), "DRUM");

  /* Timers: the images button blinks every 900 ms. */
  CHECK_EQ_STR(text_of(w, 318), "Co&mments");
  /* Returns how many times timers fired; 899 ms is just short of the 900 ms period. */
  CHECK_EQ_INT(ltl_advance_time(899), 0);
  /* One more millisecond reaches 900 ms: one tick, turning "Co&mments" into "". */
  CHECK_EQ_INT(ltl_advance_time(1), 1);
  CHECK_EQ_STR(text_of(w, 318), "");
  CHECK_EQ_INT(ltl_advance_time(900), 1);
  CHECK_EQ_STR(text_of(w, 318), "Images");
  /* 9000 ms holds 9000 / 900 = 10 periods, so the timer fires 10 times. */
  CHECK_EQ_INT(ltl_advance_time(9000), 10);

  /* Bad input gives codes, never a crash. */
  CHECK_EQ_INT(ltl_type((ltl_hwnd)12345, 401, "x"), LTL_E_NO_WINDOW);
  /* A null handle is reported as a missing window, just as an unknown one is. */
  CHECK_EQ_INT(ltl_type(0, 401, "x"), LTL_E_NO_WINDOW);
  CHECK_EQ_INT(ltl_type(w, 999, "x"), LTL_E_NO_CONTROL);
  /* 130 is the hidden Lease Amt field; 373 on the next line is the read-only Vendor Name. */
  CHECK_EQ_INT(ltl_type(w, 130, "x"), LTL_E_NOT_VISIBLE);
  CHECK_EQ_INT(ltl_type(w, 373, "x"), LTL_E_READ_ONLY);
  /* 384 is the Delete button, disabled in the standard row until a screen enables it. */
  CHECK_EQ_INT(ltl_press(w, 384), LTL_E_DISABLED);
  CHECK_EQ_INT(ltl_press(w, 401), LTL_E_WRONG_KIND);
  CHECK_EQ_INT(ltl_type(w, 401, NULL), LTL_E_ARGUMENT);
  /* 999 is not a key code the library accepts. */
  CHECK_EQ_INT(ltl_key(w, 401, 999), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_choose(w, 600, 9), LTL_E_OUT_OF_RANGE);
  /* Matching by text is exact, so "Prepaid" does not find "PrePaid". */
  CHECK_EQ_INT(ltl_choose_text(w, 600, "Prepaid"), LTL_E_OUT_OF_RANGE);
  CHECK_EQ_INT(ltl_checked(w, 401, &value), LTL_E_WRONG_KIND);
  CHECK_EQ_INT(ltl_grid_cell(w, 105, 99, 0, buf, sizeof buf), LTL_E_OUT_OF_RANGE);
  CHECK_EQ_INT(ltl_grid_edit(w, 105, -1, 0, "x"), LTL_E_OUT_OF_RANGE);
  CHECK_EQ_INT(ltl_grid_edit(w, 401, 0, 0, "x"), LTL_E_WRONG_KIND);
  CHECK_EQ_INT(ltl_grid_size(w, 105, NULL, &columns), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_grid_header_click(w, 105, 5), LTL_E_OUT_OF_RANGE);
  CHECK_EQ_INT(ltl_select_tab(w, 401, 0), LTL_E_WRONG_KIND);
  CHECK_EQ_INT(ltl_transcript_entry(9999, &entry, NULL, 0, NULL, 0), LTL_E_OUT_OF_RANGE);
  /* Unlike NULL with size 0, a NULL buffer that claims room is an argument error. */
  CHECK_EQ_INT(ltl_control_text(w, 401, NULL, 5), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_expect_box("x", "y", 3), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_expect_dialog("x", NULL, NULL), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_set_screen_size(0, 600), LTL_E_ARGUMENT);
  CHECK_EQ_INT(ltl_close(0), LTL_E_NO_WINDOW);
  CHECK_EQ_INT(ltl_find_windows(NULL, NULL, NULL, 3), LTL_E_ARGUMENT);

  /* Closing: the screen does not handle Close, so the window goes. */
  CHECK_EQ_INT(ltl_pending_script(), 0);
  /* 2 is Close; the screen does not handle that command, so the whole child frame is destroyed. */
  CHECK_EQ_INT(ltl_press(w, 2), LTL_OK);
  CHECK_EQ_INT(ltl_is_window(w), 0);
  CHECK_EQ_INT(ltl_find_window("PVvxrltl87Dlg", NULL), 0);
  /* Only the deliberately unscripted validation box counts; every scripted answer was used, as
     ltl_pending_script showed. */
  CHECK_EQ_INT(ltl_failure_count(), 1); /* only the box left unscripted on purpose */
  /* Reset empties both the failures and the transcript. */
  CHECK_EQ_INT(ltl_reset(), LTL_OK);
  CHECK_EQ_INT(ltl_failure_count(), 0);
  CHECK_EQ_INT(ltl_transcript_count(), 0);
}

int main(void) {
  session();
  if (failures) {
    char buf[4096];
    /* On failure the screen's event log is printed too, to show what actually reached the dialog
       procedure. */
    fixture_log(buf, sizeof buf);
    fprintf(stderr, "%d check(s) failed; the screen saw:\n%s", failures, buf);
    return 1;
  }
  printf("automation from C: all checks passed\n");
  return 0;
}
