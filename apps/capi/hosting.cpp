// libltlhost.so: the hosts' start-up (apps/common/startup.h) behind a C interface (os/hosting.h).
//
// Exports are called through their true C++ types: the argument kinds of each are read off its
// declaration in the module's export list at compile time, so a script's arguments are checked
// against the function that is called, and the call itself is never made through a guessed type.
// The library is built with hidden visibility: only what this header declares is exported.
#pragma GCC visibility push(default)
#include "os/hosting.h"
#pragma GCC visibility pop

#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "apps/common/database.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/common/startup.h"
#include "ltl/host/exports.h"
#include "os/account.h"
#include "os/modules.h"
#include "os/window.h"
#include "siblings/vxrcmp32/users_api.h"

namespace fs = std::filesystem;

namespace {

// ---- state ---------------------------------------------------------------------------------------

struct Session {
  // The module outlives the host: the host's windows and siblings go while the module is loaded.
  std::unique_ptr<host::LtlModule> module = std::make_unique<host::LtlModule>();
  // Members are destroyed in reverse declaration order, so the host goes before the module even
  // without teardown. teardown also resets them explicitly in the same order.
  std::unique_ptr<host::Host> host = std::make_unique<host::Host>();
  // Set once the frame exists, just before startModule. teardown calls the module's terminate only
  // when this is set and the module is still loaded.
  bool initialized = false;
  // Held in the form q32::redactedUrl gives, so ltl_host_database_url reports that form rather
  // than the URL passed to start.
  std::string url;
  std::string account;
  // The level ReturnCurrentUserLevel gave at start. ltl_host_user_level reports -1 while no
  // session exists.
  int level = -1;
  bool demoLoaded = false;
};

// Non-null only after a start succeeded and before its stop. start builds the session in a local
// and moves it here last, so a failed start leaves this null.
std::unique_ptr<Session> g_session;
int g_callDepth = 0;                // exports running now: the module must stay loaded under them
std::vector<std::string> g_status;  // kept after a stop, for reading
// The message of the last failure. guarded clears it first, so after a guarded export it describes
// that call only.
std::string g_error;
// Set only by an export whose result is text; number and void results leave the previous text in
// place. start clears it.
std::string g_resultText;

// Records the message for ltl_host_error and passes the code through, so each failure path is a
// single return.
int fail(int code, std::string message) {
  g_error = std::move(message);
  return code;
}

// Runs an export body with the error cleared first and turns any C++ exception into
// LTL_E_INTERNAL, so no exception crosses the C boundary. A code the body returns passes through
// unchanged.
template <class Fn>
int guarded(Fn&& fn) {
  g_error.clear();
  try {
    return fn();
  } catch (const std::exception& e) {
    return fail(LTL_E_INTERNAL, std::string("internal failure: ") + e.what());
  } catch (...) {
    return fail(LTL_E_INTERNAL, "internal failure");
  }
}

// Copies at most size - 1 bytes and terminates whenever size > 0, and returns the full length so
// the caller can tell truncation. For example, "abcdef" into size 4 stores "abc" and returns 6. A
// null buffer with size 0 only queries the length.
int copyOut(const std::string& text, char* buf, size_t size) {
  if (!buf && size > 0) return fail(LTL_E_ARGUMENT, "a buffer of non-zero size is NULL");
  if (size > 0) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
  }
  // The length is clamped to INT_MAX so it fits the int return value.
  return static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
}

// A null C string is read as empty.
std::string given(const char* text) {
  return text ? text : "";
}

// Everything a start set up, taken down in the reverse order.
void teardown(std::unique_ptr<Session>& s) {
  // A null session, never started or already torn down, makes teardown a no-op.
  if (!s) return;
  // Terminate is sent only once the frame was created and while the library is loaded, before the
  // host and module it uses are released.
  if (s->initialized && s->module->loaded()) s->module->terminate();
  s->host.reset();  // windows, sibling modules, the database registration
  // The module is unloaded only after the host, as the order in Session requires.
  s->module.reset();
  s.reset();
  // The process-wide module folder and account name that start set are reset to empty.
  os::setModuleDirectory({});
  os::setAccountName("");
}

// ---- exports and their argument kinds -------------------------------------------------------------

// One argument as the export receives it. Buffers are the library's own, large enough for any
// export's contract, and copied back to the caller's cut to its size.
struct Slot {
  // A slot fills only the field its argument kind uses; ArgOf reads no other field for that kind.
  os::Hwnd window = 0;
  int number = 0;
  const char* text = "";
  // A copy of the caller's buffer, at least kExportBuffer bytes long, so the export writes into
  // this copy rather than into the caller's memory.
  std::vector<char> buffer;
  q32::InstanceHandle instance = nullptr;
};

// Maps each parameter type an export may take to a kind letter and to the Slot field passed for
// it. The primary template has no definition, so any other parameter type in the export list fails
// to compile.
template <class T>
struct ArgOf;
template <>
struct ArgOf<os::Hwnd> {
  static constexpr char kind = 'w';
  static os::Hwnd get(Slot& s) { return s.window; }
};
template <>
struct ArgOf<int> {
  static constexpr char kind = 'n';
  static int get(Slot& s) { return s.number; }
};
template <>
struct ArgOf<const char*> {
  static constexpr char kind = 't';
  static const char* get(Slot& s) { return s.text; }
};
template <>
struct ArgOf<char*> {
  static constexpr char kind = 'b';
  static char* get(Slot& s) { return s.buffer.data(); }
};
template <>
struct ArgOf<int*> {
  static constexpr char kind = 'o';
  // The export writes through this pointer into the slot; call then copies the value back into the
  // caller's ltl_arg.
  static int* get(Slot& s) { return &s.number; }
};
template <>
struct ArgOf<const void*> {
  static constexpr char kind = 'i';
  // Passes the host's instance, never a value from the caller.
  static const void* get(Slot& s) { return s.instance; }
};

// number holds an integral result, or 1 for a text result. text is set only for text results, and
// a null one is read as empty.
struct Outcome {
  long long number = 0;
  std::optional<std::string> text;
};

using Invoker = Outcome (*)(os::ProcAddress, std::vector<Slot>&);

// One row of the export table. The kinds are compared with the caller's, the result letter is
// reported by ltl_host_signature, and invoke casts the address to the declared type.
struct Export {
  const char* name;
  std::string kinds;  // of the arguments
  char result;        // n a number, t a text, v nothing
  Invoker invoke;
};

template <class R, class... A, size_t... I>
Outcome invokeAs(os::ProcAddress p, std::vector<Slot>& slots, std::index_sequence<I...>) {
  auto fn = reinterpret_cast<R (*)(A...)>(p);
  (void)slots;
  Outcome out;
  if constexpr (std::is_void_v<R>) {
    fn(ArgOf<A>::get(slots[I])...);
  } else if constexpr (std::is_integral_v<R>) {
    // An integral result widens into long long.
    out.number = fn(ArgOf<A>::get(slots[I])...);
  } else {
    // Any result other than void, an integer or a C string is rejected at compile time.
    static_assert(std::is_same_v<R, const char*> || std::is_same_v<R, char*>);
    const char* t = fn(ArgOf<A>::get(slots[I])...);
    out.text = t ? t : "";
    out.number = 1;
  }
  return out;
}

// Builds a row from the function pointer's type alone. Kinds come from ArgOf<A>::kind in parameter
// order, so int (*)(os::Hwnd, const char*) gives "wt" with result 'n'. The pointer's value is
// never used, so a typed null is enough.
template <class R, class... A>
Export describe(const char* name, R (*)(A...)) {
  char result = std::is_void_v<R> ? 'v' : std::is_integral_v<R> ? 'n' : 't';
  // The lambda captures nothing, so it converts to the plain Invoker pointer.
  return {name, std::string{ArgOf<A>::kind...}, result, [](os::ProcAddress p, std::vector<Slot>& s) {
            return invokeAs<R, A...>(p, s, std::index_sequence_for<A...>{});
          }};
}

// Every export of the module a script may call (the window procedures are not among them).
// clang-format off
#define LTL_CALLABLE_EXPORTS(X) \
  X(Initialize) X(Setup) X(Terminate) X(VXRWhatCanIDo) X(CreateAssCharge) X(CreateTerminals) \
  X(CreateConfigure) X(CreatePalletCharges) X(CreateRouteFile) X(CreateRecurringMenu) \
  X(CreateRecurringBills) X(CreateTransferRecurring) X(CreatePost) X(CreatePostAr) X(CreatePostAp) \
  X(CreateCustSetUp) X(CreateCustSetUp2) X(CreateViewPickUps) X(CreateListHistory) X(CreateUserTerminals) \
  X(CreateVendorSetUp) X(CreateEndOfDay) X(CreateManifestTransfer) X(CreateStatCategories) \
  X(CreateStatCategories2) X(CreateViewInvoices) X(CreateManifest) X(CreateViewManifest) \
  X(CreateManifestHistory) X(CreateViewManifestHistory) X(CreateCarrierDiscounts) X(CreateViewBills) \
  X(CreateFreightBillPaymentMenu) X(FBPMenu) X(CreateFreightBillPayments) X(CreateYardCheck) \
  X(CreateManifestSearch) X(CreateZipcodeService) X(CreateZipcodeService2) X(CreateNonSrvDays) \
  X(CreateRNL214) X(CreateArchive) X(CreateFBSrch) X(x1a) X(CreateServTypeFile) X(CreateCustRating2) \
  X(CreateCustRating3) X(RPU) X(CreateUnitFile) X(CreateAppointments) X(CreatePickUps) X(DisplayPickUp) \
  X(CreateHistory) X(CreateNewFreightBills) X(CreateNewFreightBills2) X(CreateNewFreightBillsInterLine) \
  X(__CreateNewFreightBills) X(__CreateNewFreightBills2) X(CreateNewerFreightBills2) \
  X(__CreateNewFreightBillsInterLine) X(CreateArchivedFreightBills) X(CreateQuotes) X(CreateFreight) \
  X(CreateInterline) X(CreateFreight2) X(_CreateNewFreightBills) X(_CreateNewerFreightBills) \
  X(ViewNewFreightBill) X(ViewNewerFreightBill) X(ViewFreightBill) X(_ViewFreightBill) X(MakeFreightBill) \
  X(MakeNewFreightBill) X(MakeNewerFreightBill) X(MakeNewInterlineBill) X(MakeNewerInterlineBill) \
  X(CreateNewInterline) X(CreateNewerInterline) X(CreateNewFreight3) X(CreateNewerFreight3) \
  X(CreateFreight3) X(CreateFreightBiiFromQuote) X(CreateCustRatingWithCust) \
  X(CreateUnitCustRatingWithCust) X(CreateStatCategoriesWithRef) X(CreateCustSetUpWithRef) X(Display210) \
  X(UD) X(CreateEndOfDay2) X(CreateTransferManifest) X(CreateSetEntryDate) X(Create_Generat210s) \
  X(POSearch) X(CreateStopFile) X(ViewPickUps) X(SetBillToTransferNumber) X(SetBillToTransferNumber2) \
  X(GetBillToTransferNumber) X(FinishCreateTruckStopFileWithData) X(CreateTruckStopFile) \
  X(CreateTruckStopFileWithData) X(CreatePONumberSearch) X(CreateCustomersInfo) X(CreateFailureScreen) \
  X(VXRCreateFileLTL) X(CreateFBPayments) X(DisplayCreditScreen) X(SkipCreditCheck) X(GetUserOptions) \
  X(GetTableStructure) X(UpdateQuote) X(ReturnSrchStr) X(ZipImport) X(CreateZipImport) X(SetEDate) \
  X(CreditLimits) X(CreateGenerat210s) X(DD) X(Audit)
// clang-format on

const std::vector<Export>& exportTable() {
// decltype(&::name) takes each export's type from its declaration, so a changed declaration
// changes the kinds checked here with no edit to this file.
#define LTL_DESCRIBE(name) describe(#name, static_cast<decltype(&::name)>(nullptr)),
  // Built once, on first use, as a function-local static.
  static const std::vector<Export> table = {LTL_CALLABLE_EXPORTS(LTL_DESCRIBE)};
#undef LTL_DESCRIBE
  return table;
}

// The export's entry; a launcher the list does not know yet (the module's Create exports take
// the parent window) is called as one.
std::optional<Export> findExport(std::string_view name) {
  // A linear search by exact name; the matching row is returned as a copy.
  for (auto& e : exportTable())
    if (name == e.name) return e;
  // The fallback row has an empty name and type int(os::Hwnd), so such a call needs exactly one
  // window argument, and ltl_host_signature reports it as "w>n".
  if (name.substr(0, 6) == "Create") return describe("", static_cast<int (*)(os::Hwnd)>(nullptr));
  return std::nullopt;
}

// Used only to build error messages.
const char* kindName(char kind) {
  switch (kind) {
    case 'w':
      return "window";
    case 'n':
      return "int";
    case 't':
      return "text";
    case 'b':
      return "buffer";
    case 'o':
      return "int out";
    case 'i':
      return "instance";
  }
  return "unknown";
}

// Translates the public LTL_ARG_* constants into the table's letters. An unknown kind becomes '?',
// which matches no table letter, so call rejects it at the kind check.
char kindLetter(int kind) {
  switch (kind) {
    case LTL_ARG_WINDOW:
      return 'w';
    case LTL_ARG_INT:
      return 'n';
    case LTL_ARG_TEXT:
      return 't';
    case LTL_ARG_BUFFER:
      return 'b';
    case LTL_ARG_INT_OUT:
      return 'o';
    case LTL_ARG_INSTANCE:
      return 'i';
  }
  return '?';
}

// For example, "wn" becomes "(window, int)" and an empty list becomes "()".
std::string kindList(const std::string& kinds) {
  std::string out = "(";
  for (size_t i = 0; i < kinds.size(); ++i) out += (i ? ", " : "") + std::string(kindName(kinds[i]));
  return out + ")";
}

// The largest buffer an export's contract asks for, and room to spare.
constexpr size_t kExportBuffer = static_cast<size_t>(ltl::kTableStructureSize) + 1024;

// Accepts 1 to 64 bytes with no control byte below 0x20 and no DEL. Bytes above 0x7f pass. start
// skips this check for an empty name.
bool validAccount(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Checks that fail before the Session exists leave all state untouched. After that, every failure
// goes through abandon, which tears down what was built so far.
int start(const char* url, const char* moduleDir, const char* account, int flags) {
  if (g_session) return fail(LTL_E_STARTED, "the product is started already; call ltl_host_stop() first");
  // Only the LTL_HOST_DEMO bit is accepted; any other set bit fails the start.
  if (flags & ~LTL_HOST_DEMO) return fail(LTL_E_ARGUMENT, "unknown flags " + std::to_string(flags));
  std::string name = given(account);
  if (!name.empty() && !validAccount(name))
    return fail(LTL_E_SIGN_IN,
                "not an account name: \"" + name + "\" (1 to 64 characters, no control characters)");

  // Without a module_dir, the folder holding this library is used, found from the address of its
  // own ltl_host_start.
  fs::path folder = moduleDir && *moduleDir
                        ? fs::path(moduleDir)
                        : os::directoryOfAddress(reinterpret_cast<const void*>(&ltl_host_start));
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return fail(LTL_E_NO_MODULE, "no module folder " + folder.string());
  if (!fs::exists(folder / "libVXRLTL.so", ec))
    return fail(LTL_E_NO_MODULE, "the folder " + folder.string() + " has no LTL module (libVXRLTL.so)");
  // Done before any state changes, so this failure also leaves nothing to undo.
  if (ltl_install_headless() != LTL_OK)
    return fail(LTL_E_NO_HEADLESS, "no headless desktop can be installed");

  // Status texts and the result text of an earlier session are dropped only here, after the
  // checks, so a refused start leaves them readable.
  g_status.clear();
  g_resultText.clear();
  auto s = std::make_unique<Session>();
  // Captures s by reference, so it tears down whatever the session holds at the moment of failure.
  auto abandon = [&](int code, std::string message) {
    teardown(s);
    return fail(code, std::move(message));
  };
  // teardown resets this, so a later abandon undoes it.
  os::setModuleDirectory(folder);

  // A URL passed to start takes precedence over the configured choice.
  host::DatabaseChoice choice = url && *url ? host::DatabaseChoice{url, false} : host::configuredDatabase();
  // LTL_HOST_DEMO selects Demo::IfEmpty instead of Demo::IfNewDefault. The database is registered
  // under the host's instance.
  auto db =
      host::startDatabase(choice, s->host->instance(),
                          (flags & LTL_HOST_DEMO) ? host::Demo::IfEmpty : host::Demo::IfNewDefault, {folder});
  // A bad URL is reported as LTL_E_URL; any other failure to open is reported as LTL_E_DATABASE.
  if (!db) return abandon(db.badUrl ? LTL_E_URL : LTL_E_DATABASE, db.error);
  if (!db.demoError.empty()) return abandon(LTL_E_DEMO, "the demo data could not be loaded: " + db.demoError);
  s->url = q32::redactedUrl(choice.url);
  s->demoLoaded = db.demoLoaded;
  db.db.reset();  // the registration under the host's instance holds it

  std::string error;
  // The module is loaded only once the database is in place.
  if (!s->module->load(error)) return abandon(LTL_E_NO_MODULE, error);

  // Sign-in: the user module registers the account on first use, as it does when a screen asks.
  os::setAccountName(name);
  // Read back from the os layer, so the session reports what it holds, including for an empty
  // name.
  s->account = os::accountName();
  // The user module comes through the host under its module name. Without ReturnCurrentUserLevel
  // the start is abandoned.
  std::intptr_t users = s->host->moduleHandle("VXRCMP32.DLL");
  auto level = users ? os::getProc<int (*)()>(users, "ReturnCurrentUserLevel") : nullptr;
  if (!level)
    return abandon(LTL_E_NO_MODULE,
                   "the folder " + folder.string() + " has no usable user module (libVXRCMP32.so)");
  // Called after setAccountName, so the level is that of the account just set.
  s->level = level();

  // Status texts sent to the frame are appended to g_status, which outlives the session.
  if (!s->host->createFrame("LTL", true, [](std::string_view text) { g_status.emplace_back(text); }))
    return abandon(LTL_E_INTERNAL, "cannot create the main window: " + os::lastError());
  s->initialized = true;  // Terminate is due from here on, whatever Initialize says
  // startModule returns an empty string on success and the reason otherwise.
  if (auto why = host::startModule(*s->host, *s->module); !why.empty()) return abandon(LTL_E_NO_MODULE, why);
  // The session becomes visible to the other exports only here.
  g_session = std::move(s);
  return LTL_OK;
}

// Validates the session, the name, the arguments and their kinds before anything is passed to the
// export. After the call, buffers and int-outs are copied back and the result is stored.
int call(const char* name, ltl_arg* args, int count, long long* result) {
  if (!g_session) return fail(LTL_E_NOT_STARTED, "the product is not started; call ltl_host_start() first");
  if (!name) return fail(LTL_E_ARGUMENT, "no export name");
  // The name's form is checked before any symbol lookup.
  if (!host::isExportName(name))
    return fail(LTL_E_NO_EXPORT, "\"" + std::string(name) + "\" is not an export name");
  if (count < 0 || (count > 0 && !args))
    return fail(LTL_E_ARGUMENT, "no arguments where " + std::to_string(count) + " are said");
  Session& s = *g_session;
  // The symbol must exist in the loaded module, and separately its argument kinds must be known
  // from the table or the Create fallback.
  os::ProcAddress address = s.module->symbol(name);
  if (!address)
    return fail(LTL_E_NO_EXPORT, "the module " + s.module->file().string() + " has no export " + name);
  auto e = findExport(name);
  if (!e) return fail(LTL_E_NO_EXPORT, std::string("the arguments of ") + name + " are not known");

  // The given kinds must equal the declared ones letter for letter, so a wrong count or order
  // fails here. For example, (int, window) passed to a (window, int) export fails with
  // LTL_E_ARGUMENT_KIND.
  std::string givenKinds;
  for (int i = 0; i < count; ++i) givenKinds += kindLetter(args[i].kind);
  if (givenKinds != e->kinds)
    return fail(LTL_E_ARGUMENT_KIND,
                std::string(name) + " takes " + kindList(e->kinds) + ", not " + kindList(givenKinds));

  std::vector<Slot> slots(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const ltl_arg& a = args[i];
    Slot& slot = slots[static_cast<size_t>(i)];
    std::string which = "argument " + std::to_string(i + 1) + " of " + name;
    switch (a.kind) {
      case LTL_ARG_WINDOW:
        // The number 0 stands for the host's main frame. Any other number is taken as a handle and
        // must name a live window, and negative numbers are refused.
        slot.window = a.number == 0 ? s.host->frame() : static_cast<os::Hwnd>(a.number);
        if (a.number == 0 && !os::isWindow(slot.window))
          return fail(LTL_E_NO_WINDOW, which + ": the host's main frame is gone (destroyed by ltl_reset?)");
        if (a.number < 0 || !os::isWindow(slot.window))
          return fail(LTL_E_NO_WINDOW, which + ": no window " + std::to_string(a.number));
        break;
      case LTL_ARG_INT:
      case LTL_ARG_INT_OUT:
        // Out-of-range values are refused rather than truncated to int.
        if (a.number < INT_MIN || a.number > INT_MAX)
          return fail(LTL_E_ARGUMENT, which + ": " + std::to_string(a.number) + " is out of range");
        slot.number = static_cast<int>(a.number);
        break;
      case LTL_ARG_TEXT:
        // A null text is passed as empty.
        slot.text = a.text ? a.text : "";
        break;
      case LTL_ARG_BUFFER:
        if (!a.buffer || a.size == 0)
          return fail(LTL_E_ARGUMENT, which + ": a buffer needs a pointer and a size");
        // The copy holds at least kExportBuffer bytes and one more than the caller's size,
        // zero-filled. At most size - 1 bytes of the caller's text go in, stopping at a NUL, so
        // with size 8 at most 7 bytes are copied and the copy stays terminated.
        slot.buffer.assign(std::max(kExportBuffer, a.size + 1), '\0');
        std::memcpy(slot.buffer.data(), a.buffer, strnlen(a.buffer, a.size - 1));
        break;
      case LTL_ARG_INSTANCE:
        // The caller's number and text are ignored; the host's instance is always passed.
        slot.instance = s.host->instance();
        break;
    }
  }

  // Depth's destructor lowers the count even when the export throws, so ltl_host_stop is not left
  // refused for good.
  ++g_callDepth;
  struct Depth {
    ~Depth() { --g_callDepth; }
  } depth;
  Outcome out = e->invoke(address, slots);

  // Back to the caller: the window-system state may have changed, the arguments have not.
  for (int i = 0; i < count; ++i) {
    const ltl_arg& a = args[i];
    Slot& slot = slots[static_cast<size_t>(i)];
    // The export's text, up to its first NUL, goes back cut to the caller's size by copyOut.
    if (a.kind == LTL_ARG_BUFFER) copyOut(std::string(slot.buffer.data()), a.buffer, a.size);
    // The export's value is written back into the caller's argument array.
    if (a.kind == LTL_ARG_INT_OUT) args[i].number = slot.number;
  }
  // Only a text result replaces the stored text.
  if (out.text) g_resultText = *out.text;
  // result may be null when the caller does not want the number.
  if (result) *result = out.number;
  return LTL_OK;
}

}  // namespace

extern "C" {

// All exports but the plain readers run inside guarded, which clears the error first and catches
// exceptions.
int ltl_host_start(const char* database_url, const char* module_dir, const char* account, int flags) {
  return guarded([&]() -> int { return start(database_url, module_dir, account, flags); });
}

int ltl_host_stop(void) {
  return guarded([]() -> int {
    if (!g_session) return fail(LTL_E_NOT_STARTED, "the product is not started");
    // Refused while call is between raising and lowering g_callDepth, so the module is never
    // unloaded under a running export.
    if (g_callDepth > 0)
      return fail(LTL_E_REFUSED, "an export is running; stop when ltl_host_call() has returned");
    teardown(g_session);
    return LTL_OK;
  });
}

// Not guarded, so g_error is left as it was.
int ltl_host_started(void) {
  return g_session ? 1 : 0;
}

int ltl_host_call(const char* export_name, ltl_arg* args, int count, long long* result) {
  return guarded([&]() -> int { return call(export_name, args, count, result); });
}

int ltl_host_result_text(char* buf, size_t size) {
  return guarded([&]() -> int { return copyOut(g_resultText, buf, size); });
}

// Works without a started session, since it reads only the table. For example, a (window, int)
// export returning int gives "wn>n".
int ltl_host_signature(const char* export_name, char* buf, size_t size) {
  return guarded([&]() -> int {
    if (!export_name) return fail(LTL_E_ARGUMENT, "no export name");
    auto e = findExport(export_name);
    if (!e) return fail(LTL_E_NO_EXPORT, std::string("the arguments of ") + export_name + " are not known");
    return copyOut(e->kinds + ">" + e->result, buf, size);
  });
}

// Gives 0 when no session exists.
ltl_hwnd ltl_host_frame(void) {
  return g_session ? g_session->host->frame() : 0;
}

// Texts stay countable after a stop, until the next start or ltl_host_clear_status.
int ltl_host_status_count(void) {
  return static_cast<int>(g_status.size());
}

int ltl_host_status_text(int index, char* buf, size_t size) {
  return guarded([&]() -> int {
    int n = static_cast<int>(g_status.size());
    // -1 selects the latest text: with 3 texts it reads index 2. With none, it becomes -1 and
    // fails the range check.
    if (index == -1) index = n - 1;
    if (index < 0 || index >= n)
      return fail(LTL_E_OUT_OF_RANGE,
                  "no status text " + std::to_string(index) + " (" + std::to_string(n) + " sent)");
    return copyOut(g_status[static_cast<size_t>(index)], buf, size);
  });
}

// Also clears the last error message, without going through guarded.
int ltl_host_clear_status(void) {
  g_status.clear();
  g_error.clear();
  return LTL_OK;
}

int ltl_host_database_url(char* buf, size_t size) {
  return guarded([&]() -> int {
    if (!g_session) return fail(LTL_E_NOT_STARTED, "the product is not started");
    return copyOut(g_session->url, buf, size);
  });
}

int ltl_host_account(char* buf, size_t size) {
  return guarded([&]() -> int {
    if (!g_session) return fail(LTL_E_NOT_STARTED, "the product is not started");
    return copyOut(g_session->account, buf, size);
  });
}

int ltl_host_user_level(void) {
  return g_session ? g_session->level : -1;
}

int ltl_host_demo_loaded(void) {
  return g_session && g_session->demoLoaded ? 1 : 0;
}

int ltl_host_error(char* buf, size_t size) {
  // Reading the message must not clear it.
  std::string message = g_error;
  // A null buffer with a size is refused here without recording a message, so g_error keeps the
  // earlier failure to be read.
  if (!buf && size > 0) return LTL_E_ARGUMENT;
  return copyOut(message, buf, size);
}

}  // extern "C"
