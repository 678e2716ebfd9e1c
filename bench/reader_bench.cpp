// make bench: the real Zud-04.Exe and less, each in an 80x25 pseudo-terminal, keys sent as a
// terminal sends them, every output byte timed. Prints the figures beside their goals and writes
// them, with the machine, to a Markdown file. A tool, not a test: it never fails on timing.
//
//   reader_bench ZUD-04.EXE [--results FILE] [--micro FILE] [--idle SECONDS]
//
// --micro names the Google Benchmark output of micro_bench, to be copied into the results.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/figures.hpp"
#include "bench/machine.hpp"
#include "bench/report.hpp"
#include "tools/whole_file/whole_file.hpp"

namespace {

// From item 1, eight Downs go once round the seven items and stop on the articles.
constexpr int menu_downs = 8;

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
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--results") results = argv[i + 1];
        if (option == "--micro") micro = argv[i + 1];
        if (option == "--idle") idle_seconds = std::atoi(argv[i + 1]);
    }

    const bench::MachineLoad load_before = bench::read_load();
    const bench::Stalls stalls = bench::probe_stalls(bench::ms(3000));
    std::cerr << "measuring Zud-04.Exe (about " << 35 + idle_seconds << " s) ...\n";
    const bench::RunFigures reader = bench::measure_reader(executable, menu_downs, bench::ms(idle_seconds * 1000));
    std::cerr << "measuring less -S (about " << 10 + idle_seconds << " s) ...\n";
    const bench::RunFigures less = bench::measure_less(bench::ms(idle_seconds * 1000));
    const bench::MachineLoad load_after = bench::read_load();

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
            << "A Down's pace runs from its first to its last visible step, scaled to the whole 385 steps\n"
            << "(a blank letter's steps change no cell). The median step and the steps held up over 10 ms tell\n"
            << "the reader's own pace apart from the time the machine gave it no CPU, which the Conditions line\n"
            << "measures with a process that never sleeps.\n\n"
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
