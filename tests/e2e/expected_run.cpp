/*
 * Computes what the reader shows for a script of keys by running the whole program against the
 * scripted host in virtual time, inside a fresh temporary directory that holds a Zud-04.Exe built
 * from the generated tail. expected_run schedules every step before run_program starts. Afterwards
 * it reads the recorded frames to pick the intro's picture, the picture on show just before each
 * step, and the last one.
 */
#include "tests/e2e/expected_run.hpp"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/scripted_run/scripted_run.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using scripted::ms;

// Zud-04.Exe as the build makes it, as far as the program reads it: an image, then the tail.
void write_executable() {
    // The file is written into the working directory, which expected_run has already moved into
    // the temporary one; an empty or unreadable tail.bin throws before anything is written.
    std::ifstream tail(std::string(ZUD_GENERATED_DIR) + "/tail.bin", std::ios::binary);
    std::ostringstream bytes;
    bytes << tail.rdbuf();
    if (bytes.str().empty()) throw std::runtime_error("the generated tail.bin is missing");
    std::ofstream out("Zud-04.Exe", std::ios::binary | std::ios::trunc);
    out << std::string(4096, '\x90') << bytes.str();
}

}  // namespace

Step key(std::uint8_t code) { return Step{code, 0}; }
Step extended(std::uint8_t second) { return Step{0, second}; }
Step ctrl_break() { return Step{0, 0, true}; }

Expected expected_run(const std::vector<Step>& steps) {
    const fs::path previous = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "zud-expected-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // The program's files are named relative to the working directory, so the run happens here;
    // the previous directory is restored once the run returns.
    fs::current_path(pattern);
    write_executable();

    scripted::reset();
    Expected expected;
    scripted::Micros at = ms(7000);
    for (const Step& step : steps) {
        // Typed-ahead steps come at time 0 and leave the clock alone. The others start at 10 s and
        // go 3 s apart, so two plain keys come at 10 000 and 13 000 ms.
        const scripted::Micros when = step.typed_ahead ? 0 : (at += ms(3000));
        if (step.remove_catalog_first) scripted::action(when - ms(1000), [] { fs::remove("Zud4.Dat"); });
        if (step.ctrl_break) {
            scripted::ctrl_break(when);
        } else if (step.code == 0) {
            scripted::extended_key(when, step.second);
        } else {
            scripted::key(when, step.code);
        }
        expected.step_time.push_back(when);
    }
    expected.exit_code = scripted_run::run_program();
    fs::current_path(previous);
    fs::remove_all(pattern);

    const std::vector<scripted::Frame>& frames = scripted::frames();
    for (const scripted::Frame& frame : frames) {
        // When several frames carry time 0, the last of them is kept.
        if (frame.time == 0) expected.intro = frame;
    }
    for (const scripted::Micros when : expected.step_time) {
        // The last frame strictly before the step's time, or the first frame when none is earlier.
        const scripted::Frame* shown = &frames.front();
        for (const scripted::Frame& frame : frames) {
            if (frame.time < when) shown = &frame;
        }
        expected.waiting.push_back(*shown);
    }
    expected.last = frames.back();
    expected.standard_output = scripted::standard_output();
    return expected;
}

}  // namespace e2e
