#pragma once
// The signals the terminal host answers. Ctrl+C (SIGINT, from the terminal or from outside) is
// the machine's Ctrl+Break; SIGWINCH a resized window; SIGTSTP, SIGTTIN and SIGTTOU a stop asked
// from outside (the terminal's own suspend key is off), SIGCONT the way back from any stop. These stay blocked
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

// True while a stop was asked for (SIGTSTP, SIGTTIN, SIGTTOU) and no continue came after it.
bool stop_requested();
// Asks for a stop from inside: a job in the background waits stopped until it is in front.
void ask_stop();
// Stops the process until it is continued, unless a continue came after the stop was asked for.
// Either way the next take_continue is true: the terminal, given back for the stop, is to be
// taken again.
void stop_unless_continued();
// True once after the process was continued from a stop, its own or one from outside.
bool take_continue();

}  // namespace signals
