// Zud-04.Exe: the terminal takes the place of the PC's screen and keyboard, then the program runs.
#include "console/host.hpp"
#include "shell/shell.hpp"

int main() {
    host::start();
    shell::run_program();
}
