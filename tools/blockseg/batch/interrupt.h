// interrupt.h - stopping a batch cleanly on SIGINT or SIGTERM.
//
//   install_interrupt_handlers()   catch the first SIGINT / SIGTERM
//   interrupt_signal()             the signal caught, or 0
//
// The first signal only raises a flag: no new page is started, the pages in progress finish and
// their outputs are completed, and the command exits with 128 + the signal number (130 for
// Ctrl-C).  The handler then falls back to the default action, so a second signal ends the process
// at once; outputs still in temporary files then never appear under their names.
#pragma once

namespace blockseg::host {

void install_interrupt_handlers();
int interrupt_signal();

}  // namespace blockseg::host
