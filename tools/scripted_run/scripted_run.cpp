#include "tools/scripted_run/scripted_run.hpp"

#include "hosts/scripted/scripted_host.hpp"
#include "shell/shell.hpp"

namespace scripted_run {

int run_program() {
    shell::reset_all_state();
    try {
        shell::run_program();
    } catch (const scripted::ProgramExit& exit) {
        return exit.code;
    }
}

}  // namespace scripted_run
