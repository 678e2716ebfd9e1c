#pragma once
// The whole program run under the scripted host (hosts/scripted/scripted_host.hpp), as the
// tests, the picture renderer and the web edition's expected screens run it.
namespace scripted_run {

// Every module's whole-run state back to that of a freshly loaded program; the scripted host's
// own state is the caller's (scripted::reset).
void reset_all_state();

// Runs the whole program from a freshly loaded state in the current directory; returns its exit
// code. Throws scripted::ScriptExhausted when the program waits for a key the script lacks.
int run_program();

}  // namespace scripted_run
