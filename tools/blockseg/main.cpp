// main.cpp - the blockseg command: parse the command line and run the batch.
#include <exception>
#include <iostream>

#include "batch/batch.h"
#include "batch/interrupt.h"
#include "batch/options.h"
#include "input/pix_ptr.h"

// Settles the exit status of one run: parsing may fix it early, else the batch returns it, and a
// std::exception from either becomes kExitFailed.
int main(int argc, char** argv) {
    using namespace blockseg::host;
    try {
        install_leptonica_messages();
        const ParsedCommand command = parse_command_line(argc, argv);
        if (command.exit_code) return *command.exit_code;
        // Comes after the early return, so handlers are installed only for a batch.
        install_interrupt_handlers();
        return run_batch(command.options);
    } catch (const std::exception& e) {
        std::cerr << "blockseg: " << e.what() << "\n";
        return kExitFailed;
    }
}
