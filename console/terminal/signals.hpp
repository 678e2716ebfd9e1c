#pragma once
// The signals the terminal host answers. Ctrl+C (SIGINT, from the terminal or from outside) is
// the machine's Ctrl+Break; SIGWINCH a resized window. Both stay blocked except while the host
// waits, so a wait can never miss one. SIGTERM and SIGHUP give the terminal back and end the
// process with 128 + the signal's number; SIGPIPE is ignored, a failed write is handled where
// it happens.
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

}  // namespace signals
