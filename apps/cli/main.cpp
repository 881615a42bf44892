// ltl-cli: loads the LTL module on a database and runs its batch exports unattended.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "apps/cli/cli_desktop.h"
#include "apps/cli/edi_commands.h"
#include "apps/cli/print.h"
#include "apps/cli/post_ar.h"
#include "apps/cli/post_ap.h"
#include "apps/common/database.h"
#include "apps/common/demo.h"
#include "apps/common/host.h"
#include "apps/common/module.h"
#include "apps/common/startup.h"
#include "os/desktop.h"
#include "siblings/vxrcmp32/users_api.h"

namespace {

const char kUsage[] =
    "Usage: ltl-cli [options] COMMAND [arguments]\n"
    "\n"
    "Commands:\n"
    "  menu [SECTION...]   print the menu catalogue: label, a tab, export name, one entry a line\n"
    "                      (sections MAINTAINANCE and SETUP unless named)\n"
    "  run EXPORT          call an export of the module unattended, with a hidden main window;\n"
    "                      CreateGenerat210s is called with its interactive flag 0, Setup with\n"
    "                      the host's instance\n"
    "  init [--demo]       create or upgrade the tables; --demo also loads the demo data set\n"
    "                      (only into a database without a configuration row)\n"
    "  post-ar DATE        post the ready freight bills picked up through DATE (MM/DD/YYYY) to A/R,\n"
    "                      as the Post To A/R screen does; a summary on standard output, exit\n"
    "                      status 1 when no bill could be posted\n"
    "  users               the accounts the user module knows, with their levels (0 to 9)\n"
    "  user-level NAME N   set an account's level; only a level-9 user may, and the last level-9\n"
    "                      user cannot be lowered\n"
    "  edi-flag [--clear]  whether an EDI run holds the 214InProgress flag, since when and by whom;\n"
    "                      --clear sets it back to 0 (once the process that set it is known gone)\n"
    "  edi-import [FOLDER] read the X12 214 files waiting in FOLDER (else the configured one) into\n"
    "                      the 214 messages received\n"
    "  edi-send214         send the 214 statuses marked Ready as X12 214 files\n"
    "  print DOCUMENT ARGS [--output FILE]\n"
    "                      make a document of the report module (invoice, manifest, ...) as a PDF;\n"
    "                      \"ltl-cli print\" alone lists them\n"
    "  post-ap DUEDATE     post the vendor charges ready for A/P as invoices due on DUEDATE; a summary\n"
    "                      on standard output, exit status 1 when no invoice could be made\n"
    "\n"
    "Options:\n"
    "  --database URL      sqlite:PATH or postgresql://... (default: $LTL_DATABASE, else Database in\n"
    "                      the [Host] section of ltl.ini in the settings folder, else the embedded\n"
    "                      file $XDG_DATA_HOME/ltl/ltl.sqlite, made with the demo data on first use)\n"
    "  --answer WORD       answer message boxes that offer it with WORD: yes, no, ok, cancel, retry\n"
    "  --input TEXT        the text typed into the next input box (repeat for several)\n"
    "  --quiet             do not write progress texts\n"
    "  -h, --help          this text\n"
    "\n"
    "Nobody is at the screen: every message box is written to standard error and answered with its\n"
    "default button (or --answer); input boxes without --input are cancelled, popup menus dismissed,\n"
    "and a screen that needs a person cannot be shown.\n"
    "\n"
    "Exit status: 0 done; 1 the database, the module or the export failed; 2 wrong usage.\n";

// Exports that take the interactive flag after the window.
bool takesInteractiveFlag(const std::string& name) {
  // Only CreateGenerat210s is in this group; run passes it 0 as the flag.
  return name == "CreateGenerat210s";
}

int fail(const std::string& message) {
  std::fprintf(stderr, "ltl-cli: %s\n", message.c_str());
  return 1;
}

int usage(const std::string& message) {
  std::fprintf(stderr, "ltl-cli: %s\n\n%s", message.c_str(), kUsage);
  return 2;
}

// demo and clear are set only when their option follows their command. rest holds every word after
// the command.
struct Args {
  std::optional<std::string> database;
  std::string command;
  std::vector<std::string> rest;
  bool demo = false;
  bool clear = false;
};

}  // namespace

// Parses the options and words, checks each command's arguments before any database is opened,
// then opens the database and runs the command. Usage errors exit 2, other failures 1, and a
// failure on the way returns at once.
int main(int argc, char** argv) {
  cli::CliDesktop desk;
  Args args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Consumes the next word as the option's value, or gives nullopt when the option is the last
    // word.
    auto value = [&](const char* option) -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      (void)option;
      return std::string(argv[++i]);
    };
    if (a == "-h" || a == "--help" || a == "help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--database") {
      auto v = value("--database");
      if (!v || v->empty()) return usage("--database needs a URL");
      args.database = *v;
    } else if (a == "--answer") {
      auto v = value("--answer");
      // An unparsable word and a missing value both fail with the same usage message.
      auto ans = v ? cli::parseAnswer(*v) : std::nullopt;
      if (!ans) return usage("--answer takes yes, no, ok, cancel or retry");
      desk.answer = ans;
    } else if (a == "--input") {
      auto v = value("--input");
      if (!v) return usage("--input needs a text");
      desk.inputs.push_back(*v);
    } else if (a == "--quiet") {
      desk.quiet = true;
    } else if (a == "--demo" && args.command == "init") {
      args.demo = true;
    } else if (a == "--clear" && args.command == "edi-flag") {
      args.clear = true;
    } else if (args.command == "print") {
      args.rest.push_back(a);  // its own options, read by the print command
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (args.command.empty()) {
      args.command = a;
    } else {
      args.rest.push_back(a);
    }
  }
  if (args.command.empty()) return usage("no command given");
  // Unknown commands are refused before anything is opened.
  if (args.command != "menu" && args.command != "run" && args.command != "init" && args.command != "users" &&
      args.command != "user-level" && args.command != "print" && args.command != "post-ar" &&
      args.command != "post-ap" && args.command != "edi-flag" && args.command != "edi-import" &&
      args.command != "edi-send214")
    return usage("unknown command " + args.command);
  // edi-flag runs without a database or a module, so it returns before either is opened.
  if (args.command == "edi-flag")
    return args.rest.empty() ? cli::ediFlag(args.clear) : usage("edi-flag takes --clear only");
  int level = -1;
  if (args.command == "users" && !args.rest.empty()) return usage("users takes no arguments");
  if (args.command == "user-level") {
    if (args.rest.size() != 2) return usage("user-level takes an account name and a level");
    const std::string& n = args.rest[1];
    // For example, "7" gives level 7, while "10" or "x" is refused.
    if (n.size() != 1 || n[0] < '0' || n[0] > '9') return usage("a level is one digit, 0 to 9");
    level = n[0] - '0';
  }
  if (args.command == "run" && args.rest.size() != 1) return usage("run takes one export name");
  if (args.command == "post-ar" && args.rest.size() != 1) return usage("post-ar takes a through date");
  if (args.command == "post-ap" && args.rest.size() != 1) return usage("post-ap takes a due date");
  if (args.command == "init" && !args.rest.empty()) return usage("init takes no arguments but --demo");
  // rest[0] exists here because run was already held to exactly one word.
  if (args.command == "run" && !host::isExportName(args.rest[0]))
    return usage("\"" + args.rest[0] + "\" is not an export name");

  os::setDesktop(&desk);
  // Restore unsets the desktop on every return from here, including error paths.
  struct Restore {
    ~Restore() { os::setDesktop(nullptr); }
  } restore;

  // The module is declared before the host so that the host (its windows, its siblings) goes first.
  host::LtlModule module;
  // The host's instance is used to register the database opened below.
  host::Host h;

  host::DatabaseChoice choice =
      args.database ? host::DatabaseChoice{*args.database, false} : host::configuredDatabase();
  // --demo selects Demo::Always; without it, Demo::IfNewDefault is used.
  auto opened =
      host::startDatabase(choice, h.instance(), args.demo ? host::Demo::Always : host::Demo::IfNewDefault);
  if (!opened) return fail(opened.error);
  if (!opened.demoError.empty()) return fail("demo data not loaded: " + opened.demoError);
  if (opened.demoLoaded) {
    std::fprintf(stderr, "ltl-cli: loaded the demo data into %s\n", q32::redactedUrl(choice.url).c_str());
    // A failure to set up rates is only reported; the command goes on.
    if (!opened.ratesError.empty())
      std::fprintf(stderr, "ltl-cli: the demo cannot rate bills: %s\n", opened.ratesError.c_str());
  }
  // init does its work by opening the database and ends before the module is loaded.
  if (args.command == "init") {
    std::printf("The tables of %s are up to date.\n", q32::redactedUrl(choice.url).c_str());
    return 0;
  }

  // print takes only the host and returns before the LTL module is loaded.
  if (args.command == "print") return cli::printCommand(h, args.rest);
  if (args.command == "users" || args.command == "user-level") {
    // The user module works on the database registered last, the one opened above.
    std::intptr_t users = h.moduleHandle("VXRCMP32.DLL");
    if (!users) return fail("cannot load the user module: " + h.moduleProblems().back());
    auto why = os::getProc<VXRUserErrorFn*>(users, "VXRUserError");
    // Uses VXRUserError when the module has it, otherwise a fixed text.
    auto reason = [&] { return std::string(why ? why() : "no reason given"); };
    if (args.command == "users") {
      auto list = os::getProc<VXRListUsersFn*>(users, "VXRListUsers");
      if (!list) return fail("the user module has no VXRListUsers");
      // The lambda captures nothing, so it converts to the callback pointer the module expects.
      auto print = [](const char* name, int lvl, void*) { std::printf("%s\t%d\n", name, lvl); };
      if (list(print, nullptr) < 0) return fail("cannot list the users: " + reason());
      return 0;
    }
    auto set = os::getProc<VXRSetUserLevelFn*>(users, "VXRSetUserLevel");
    if (!set) return fail("the user module has no VXRSetUserLevel");
    // The user module itself enforces the level-9 rules the usage text states; a refusal is
    // reported with its reason.
    if (!set(args.rest[0].c_str(), level)) return fail("level not changed: " + reason());
    std::printf("%s has level %d.\n", args.rest[0].c_str(), level);
    return 0;
  }

  std::string error;
  // The module is loaded after the database and before the frame exists.
  if (!module.load(error)) return fail(error);
  // Status texts from the frame go to standard error unless --quiet was given.
  if (!h.createFrame("LTL", false, [&desk](std::string_view text) {
        if (!desk.quiet) std::fprintf(stderr, "ltl-cli: %.*s\n", static_cast<int>(text.size()), text.data());
      }))
    return fail("cannot create the main window: " + os::lastError());
  if (auto why = host::startModule(h, module); !why.empty()) return fail(why);

  int status = 0;
  if (args.command == "edi-import" || args.command == "edi-send214") {
    status = args.command == "edi-import" ? cli::ediImport(h, args.rest) : cli::ediSend214(h);
  } else if (args.command == "menu") {
    std::vector<std::string> sections = args.rest;
    // With no sections given, MAINTAINANCE and SETUP are listed.
    if (sections.empty()) sections = {"MAINTAINANCE", "SETUP"};
    for (auto& section : sections) {
      auto entries = module.catalogue(section);
      // A null catalogue means the module lacks VXRWhatCanIDo, so listing stops at the first
      // section.
      if (!entries) {
        status = fail("the module has no export VXRWhatCanIDo");
        break;
      }
      std::printf("[%s]\n", section.c_str());
      for (auto& e : *entries) std::printf("%s\t%s\n", e.label.c_str(), e.exportName.c_str());
    }
  } else if (args.command == "post-ar") {
    status = cli::postToAr(module, h.frame(), args.rest[0]);
  } else if (args.command == "post-ap") {
    status = cli::postAp(module, h.frame(), args.rest);
  } else {
    // run is the only command left here. The export's parameters decide the call form: window and
    // flag, instance, or window only.
    const std::string& name = args.rest[0];
    std::optional<int> result;
    if (takesInteractiveFlag(name))
      result = module.callWithWindowAndFlag(name, h.frame(), 0);
    else if (name == "Setup")
      result = module.callWithInstance(name, h.instance());
    else
      result = module.callWithWindow(name, h.frame());
    // An empty result means the module has no such export; any number it returns counts as
    // success.
    if (!result)
      status = fail("the module " + module.file().string() + " has no export " + name);
    else
      std::printf("%s returned %d\n", name.c_str(), *result);
  }
  // Reached after every command that started the module, whatever status it set; earlier returns
  // skip it.
  module.terminate();
  return status;
}
