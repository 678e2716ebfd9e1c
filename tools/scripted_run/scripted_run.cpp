#include "tools/scripted_run/scripted_run.hpp"

#include "catalog/catalog.hpp"
#include "console/console.hpp"
#include "hosts/scripted/scripted_host.hpp"
#include "menus/menus.hpp"
#include "run_end/run_end.hpp"
#include "shell/shell.hpp"
#include "viewer/viewer.hpp"

namespace scripted_run {

// The reader never resets anything: it is loaded, runs once and ends with its process. Only a
// harness that runs the program many times in one process needs it fresh each time, so the list
// of the modules that keep whole-run state lives here, beside the runner, rather than in the
// program; each module resets only its own state. A module that gains whole-run state joins it.
void reset_all_state() {
    shell::reset_state();  // first: it closes a catalog file through the file layer
    run_end::reset_state();
    console::reset_state();
    catalog::reset_state();
    menus::reset_state();
    viewer::reset_state();
}

int run_program() {
    reset_all_state();
    try {
        shell::run_program();
    } catch (const scripted::ProgramExit& exit) {
        return exit.code;
    }
}

}  // namespace scripted_run
