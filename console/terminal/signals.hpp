#pragma once
// The signals the terminal host answers. Ctrl+C (SIGINT, from the terminal or from outside) is
// the machine's Ctrl+Break; SIGWINCH a resized window; SIGTSTP a stop asked from outside (the
// terminal's own suspend key is off), SIGCONT the way back from any stop. These stay blocked
// except while the host waits, so a wait can never miss one and they never cut into a write.
// SIGTERM and SIGHUP give the terminal back and end the process with 128 + the signal's number;
// any other signal that would end the process (a fault, an abort, SIGQUIT, SIGUSR1, ...) gives
// the terminal back first and then ends it as it would have. SIGPIPE is ignored, a failed write
// is handled where it happens; so is SIGXFSZ, so that a file-size limit is a full disk.
#include <signal.h>

namespace signals {

void install();

// The signal mask to wait with: the blocked ones let through.
const sigset_t& wait_mask();

// True once for each Ctrl+C, also one that arrived while blocked.
bool take_interrupt();
// True while an interrupt is waiting to be taken; takes nothing.
bool interrupt_waiting();

// True once after the window changed its size.
bool take_resize();

// True once after a stop was asked for (SIGTSTP).
bool take_stop();
// Stops the process until it is continued.
void stop_now();
// True once after the process was continued from a stop, its own or one from outside.
bool take_continue();

}  // namespace signals
