// make bench: the real Zud-04.Exe and less, each in an 80x25 pseudo-terminal, keys sent as a
// terminal sends them, every output byte timed. Prints the figures beside their goals and writes
// them, with the machine, to a Markdown file. A tool, not a test: it never fails on timing.
//
//   reader_bench ZUD-04.EXE [--results FILE] [--micro FILE] [--idle SECONDS] [--spinners N]
//
// --micro names the Google Benchmark output of micro_bench, to be copied into the results.
// --spinners keeps N processes that never sleep running throughout, to measure the pace on a
// machine whose cores are all busy.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/figures.hpp"
#include "bench/machine.hpp"
#include "bench/report.hpp"
#include "tools/whole_file/whole_file.hpp"

namespace {

// From item 1, eight Downs go once round the seven items and stop on the articles; seven Ups go
// round the other way back to them.
constexpr int menu_downs = 8;
constexpr int menu_ups = 7;

// A shell loop that never sleeps, as any busy program on the machine.
pid_t start_spinner() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", "while :; do :; done", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

std::string file_text(const std::string& name) {
    std::ifstream in(name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: reader_bench ZUD-04.EXE [--results FILE] [--micro FILE] [--idle SECONDS]\n";
        return 2;
    }
    const std::string executable = argv[1];
    std::string results;
    std::string micro;
    int idle_seconds = 10;
    int spinners = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--results") results = argv[i + 1];
        if (option == "--micro") micro = argv[i + 1];
        if (option == "--idle") idle_seconds = std::atoi(argv[i + 1]);
        if (option == "--spinners") spinners = std::atoi(argv[i + 1]);
    }
    std::vector<pid_t> spinning;
    for (int i = 0; i < spinners; ++i) spinning.push_back(start_spinner());

    const bench::MachineLoad load_before = bench::read_load();
    const bench::Stalls stalls = bench::probe_stalls(bench::ms(3000));
    std::cerr << "measuring Zud-04.Exe (about " << 50 + idle_seconds << " s) ...\n";
    const bench::RunFigures reader =
        bench::measure_reader(executable, menu_downs, menu_ups, bench::ms(idle_seconds * 1000));
    std::cerr << "measuring less -S (about " << 10 + idle_seconds << " s) ...\n";
    const bench::RunFigures less = bench::measure_less(bench::ms(idle_seconds * 1000));
    const bench::MachineLoad load_after = bench::read_load();
    for (const pid_t pid : spinning) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    const std::string machine = bench::machine_line();
    const std::string conditions = bench::conditions_line(load_before, load_after, stalls);
    const std::string table = bench::figure_table(reader, less);
    const std::string notes = bench::trouble_notes(reader, less);
    std::cout << "\n" << machine << "\n" << conditions << "\n\n" << table;
    if (!notes.empty()) std::cout << "\nDid not go as planned:\n" << notes;

    if (!results.empty()) {
        // What stands from "## History" on (figures of earlier runs, written by hand to compare
        // with) or from a section another bench writes between marker lines (the web edition's)
        // outlives the rewrite.
        const std::string previous = file_text(results);
        const std::size_t history_at = std::min(previous.find("\n## History"), previous.find("\n<!-- "));
        const std::string history = history_at == std::string::npos ? "" : previous.substr(history_at);
        std::ostringstream out;
        out << "# Benchmark figures\n\n"
            << "Written by `make bench`: the real `Zud-04.Exe` and `less -S` (on a generated 400-line text), each in\n"
            << "an 80x25 pseudo-terminal with TERM=xterm-256color, keys sent as xterm sends them, every output\n"
            << "byte timed as it arrived. A key's bytes are all the terminal received for it; its time runs from\n"
            << "sending the key to the last byte of the answer. Idle cost comes from /proc (utime + stime,\n"
            << "schedstat, voluntary and forced context switches) over the wait; memory is VmHWM.\n\n"
            << "A Down's or an Up's pace runs from its first to its last visible step, scaled to the whole 385\n"
            << "or 371 steps (a blank letter's steps change no cell). The median step and the steps held up\n"
            << "over 10 ms tell the reader's own pace apart from the time the machine gave it no CPU, which the\n"
            << "Conditions line measures with a process that never sleeps.\n\n"
            << "Machine: " << machine << "\n\n"
            << "Conditions: " << conditions << "\n\n"
            << table;
        if (!notes.empty()) out << "\nDid not go as planned:\n\n" << notes;
        if (!micro.empty()) {
            out << "\n## Micro benchmarks (Google Benchmark)\n\n```\n" << file_text(micro) << "```\n";
        }
        out << history;
        // Written whole or not at all: the figures of earlier runs kept in it are not to be lost.
        if (const std::string problem = whole_file::replace(results, out.str()); !problem.empty()) {
            std::cerr << problem << "\n";
            return 1;
        }
        std::cerr << "written to " << results << "\n";
    }
    return 0;
}
