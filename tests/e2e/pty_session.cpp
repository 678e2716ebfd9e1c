/*
 * Runs Zud-04.Exe on a pseudo-terminal in a fresh temporary directory and keeps the picture it
 * draws in one of four emulators. For libvterm the session reads the pty master itself. For GNU
 * screen, screen runs on the pty and libvterm renders screen's display. For xterm.js a node helper
 * gets a copy of every chunk libvterm is fed, and for tmux a detached server on a private socket
 * owns the terminal and is queried with tmux commands. pump is where output is read, and wait_for,
 * show_for and wait_exit loop over it.
 */
#include "tests/e2e/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/pty/pty_process.hpp"

namespace e2e {
namespace {

std::filesystem::path fresh_directory() {
    // mkdtemp fills in the X's in place and creates the directory, so pattern then names it.
    std::string pattern = (std::filesystem::temp_directory_path() / "zud-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// Runs a command to its end: what it wrote to standard output.
std::string run_command(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {}) {
    std::array<int, 2> out{};
    // Standard output goes through this pipe; the parent keeps only the read end.
    if (::pipe(out.data()) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        // Standard input and error go to /dev/null, so only the command's standard output is
        // returned.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 2);
        ::close(out[0]);
        ::close(out[1]);
        ::unsetenv("TMUX");
        // Each setting is NAME=value; putenv keeps the pointer, and the strings stay in the
        // child's copy of memory until exec.
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // If exec fails the child exits with 127, and the caller sees empty output.
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    std::array<char, 8192> buffer{};
    // Reads to end of file, retrying on EINTR; any other error ends the read. The exit status is
    // reaped but not returned.
    for (ssize_t n; (n = ::read(out[0], buffer.data(), buffer.size())) != 0;) {
        if (n > 0) text.append(buffer.data(), static_cast<std::size_t>(n));
        if (n < 0 && errno != EINTR) break;
    }
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return text;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that does not exist yet gives an empty string, which the wait loops take as not yet.
    text << in.rdbuf();
    return text.str();
}

// A name no other test running at the same time uses, for tmux's socket.
std::string unique_name() {
    static std::atomic<int> count{0};
    // The process id keeps parallel test processes apart, and the atomic counter keeps sessions
    // within one process apart.
    return "zud-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string w; in >> w;) all.push_back(w);
    return all;
}

}  // namespace

const char* name_of(EmulatorKind kind) {
    switch (kind) {
        case EmulatorKind::libvterm: return "libvterm";
        case EmulatorKind::tmux: return "tmux";
        case EmulatorKind::screen: return "screen";
        case EmulatorKind::xterm_js: return "xterm.js";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

PtySession::PtySession(const Launch& launch)
    : kind(launch.emulator), dir(fresh_directory()), emulator(launch.columns, launch.rows), columns(launch.columns),
      rows(launch.rows) {
    // ZUD_EXE must name the built program; it is copied in so the reader runs in a directory of
    // its own.
    const char* exe = std::getenv("ZUD_EXE");
    if (exe == nullptr) throw std::runtime_error("ZUD_EXE is not set");
    std::filesystem::copy_file(exe, dir / "Zud-04.Exe");
    if (kind == EmulatorKind::tmux) {
        start_in_tmux(launch);
    } else {
        // The helper starts first because start_in_own_terminal reads its picture for
        // modes_at_start.
        if (kind == EmulatorKind::xterm_js) start_xterm_js(launch);
        start_in_own_terminal(launch);
    }
}

void PtySession::start_in_own_terminal(const Launch& launch) {
    std::array<int, 2> pipe_ends{-1, -1};
    // Closed on exec: the program holds only the write end, as its standard output.
    if (launch.standard_output != StandardOutput::terminal && ::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pty::Start start;
    start.directory = dir;
    start.argv = {"./Zud-04.Exe"};
    start.term = launch.term;
    start.columns = launch.columns;
    start.rows = launch.rows;
    start.standard_output = pipe_ends[1];
    start.hangup_blocked = launch.hangup_blocked;
    // The session keeps the slave open; modes_now reads the terminal's modes from it.
    start.keep_slave = true;
    start.typed_ahead = launch.typed_ahead;
    if (kind == EmulatorKind::screen) {
        // GNU screen's display is this pseudo-terminal, as xterm; its window has the wanted TERM.
        write_wrapper();
        std::filesystem::create_directory(dir / "screens");
        // SCREENDIR below points here, with access for the owner only, so each session's screen
        // sockets stay in its own directory.
        std::filesystem::permissions(dir / "screens", std::filesystem::perms::owner_all);
        // No messages on the display's last line: the test's own hardcopy and info commands
        // would put one over the picture, and screen holds the window's output back meanwhile.
        std::ofstream(dir / "screenrc") << "startup_message off\nterm " << launch.term
                                        << "\ndefutf8 on\nmaptimeout 10\nvbell off\nhardstatus ignore\n"
                                           "msgwait 0\nmsgminwait 0\n";
        // screen itself talks to the pty as xterm-256color; the reader sees launch.term inside
        // screen's window, as set in the screenrc.
        start.term = "xterm-256color";
        start.argv = {"screen", "-c", (dir / "screenrc").string(), "-S", dir.filename().string(), "./run.sh"};
        start.environment = {"SCREENDIR=" + (dir / "screens").string(), "LANG=C.UTF-8", "STY"};
    }
    // Read before the program exists, as the reference for later input modes; for screen,
    // await_wrapped_program reads it again once screen has drawn.
    modes_at_start = kind == EmulatorKind::xterm_js ? picture().input_modes : picture_of(emulator).input_modes;
    const pty::Process process = pty::start(start);
    // Both name the pty's process at first; under screen, program is replaced by the reader's pid
    // once it is found.
    child = program = process.pid;
    master = process.master;
    slave = process.slave;
    before = process.modes;
    if (pipe_ends[1] >= 0) {
        ::close(pipe_ends[1]);
        // With closed_pipe the read end goes too, so the program writes to a pipe nobody reads.
        if (launch.standard_output == StandardOutput::closed_pipe) {
            ::close(pipe_ends[0]);
        } else {
            // Non-blocking, so standard_output returns what is there without waiting for the
            // program to end.
            output_pipe = pipe_ends[0];
            ::fcntl(output_pipe, F_SETFL, ::fcntl(output_pipe, F_GETFL) | O_NONBLOCK);
        }
    }
    if (kind == EmulatorKind::screen) await_wrapped_program();
}

// Inside tmux or GNU screen the reader runs under a shell script that waits until the test has
// read its terminal's modes, then keeps the window, with the reader's last picture, after it ended.
// With job control on, as in a user's shell, the reader is the terminal's foreground process group
// alone, so a Ctrl+C typed reaches it and not the script.
void PtySession::write_wrapper() const {
    // The status goes to status.part and is renamed, so wait_exit never reads a half-written
    // number; shell.pid and go let await_wrapped_program find the shell and release the reader.
    std::ofstream(dir / "run.sh") << "#!/bin/sh\n"
                                     "set -m\n"
                                     "echo $$ > shell.pid\n"
                                     "while [ ! -e go ]; do sleep 0.01; done\n"
                                     "./Zud-04.Exe\n"
                                     "echo $? > status.part && mv status.part status\n"
                                     "exec sleep 100000\n";
    // owner_all makes the script executable.
    std::filesystem::permissions(dir / "run.sh", std::filesystem::perms::owner_all);
}

void PtySession::await_wrapped_program() {
    // One 20 s deadline covers both waits below; each pumps output while it waits.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto wait = [&](const std::function<bool()>& done, const char* what) {
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) throw std::runtime_error(std::string("no ") + what);
            pump(milliseconds(10));
        }
    };
    std::string shell;
    // The pid counts only once its newline is there, so a half-written file is not parsed.
    wait([&] { return !(shell = read_file(dir / "shell.pid")).empty() && shell.back() == '\n'; }, "shell");
    shell.pop_back();
    // The shell's standard input is the window's own terminal inside tmux or screen. O_NOCTTY
    // keeps it from becoming the test's controlling terminal, and modes_now reads it.
    inner_terminal = ::open(("/proc/" + shell + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (inner_terminal < 0) throw std::runtime_error("the window's terminal cannot be opened");
    ::tcgetattr(inner_terminal, &before);
    // The window's modes are taken into before above, and the picture after 200 ms of output into
    // modes_at_start, both before go lets the program run.
    pump(milliseconds(200));  // what the emulator shows before the program starts
    modes_at_start = picture().input_modes;
    // Creating the go file ends the script's wait loop.
    std::ofstream(dir / "go").flush();
    // clang-format off
    wait([&] {
        // The reader is the shell's child whose comm is Zud-04.Exe; /proc ends comm with a
        // newline.
        for (const std::string& pid : words(read_file("/proc/" + shell + "/task/" + shell + "/children"))) {
            if (read_file("/proc/" + pid + "/comm") == "Zud-04.Exe\n") {
                program = std::stoi(pid);
                return true;
            }
        }
        return false;
    }, "program");
    // clang-format on
}

void PtySession::start_in_tmux(const Launch& launch) {
    write_wrapper();
    // No status line, so the pane is the whole window; no history; no escape delay, so a lone Esc
    // reaches the program at once.
    std::ofstream(dir / "tmux.conf") << "set -g default-terminal " << launch.term
                                     << "\nset -g status off\nset -g history-limit 0\nset -g escape-time 0\n";
    // A socket of its own keeps this session's tmux server apart from any other.
    socket = unique_name();
    (void)tmux({"-f", (dir / "tmux.conf").string(), "new-session", "-d", "-s", "zud", "-x",
                std::to_string(launch.columns), "-y", std::to_string(launch.rows), "-c", dir.string(), "./run.sh"});
    // The detached session, named zud, runs run.sh in the directory at the launch size.
    await_wrapped_program();
}

void PtySession::start_xterm_js(const Launch& launch) {
    ::signal(SIGPIPE, SIG_IGN);  // a helper that failed to start is an error to report, not the test's end
    std::array<int, 2> to_node{};
    std::array<int, 2> from_node{};
    if (::pipe(to_node.data()) != 0 || ::pipe(from_node.data()) != 0) throw std::runtime_error("pipe failed");
    node = ::fork();
    if (node == 0) {
        ::dup2(to_node[0], 0);
        ::dup2(from_node[1], 1);
        for (const int fd : {to_node[0], to_node[1], from_node[0], from_node[1]}) ::close(fd);
        // The helper takes the terminal size as its arguments and talks over its standard input
        // and output.
        const std::string script = std::string(ZUD_SOURCE_DIR) + "/tests/e2e/xterm_js_screen.js";
        ::execlp("node", "node", script.c_str(), std::to_string(launch.columns).c_str(),
                 std::to_string(launch.rows).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(to_node[0]);
    ::close(from_node[1]);
    node_in = to_node[1];
    // Close-on-exec on the parent's ends keeps the reader, started after this, from inheriting
    // them.
    node_out = from_node[0];
    ::fcntl(node_in, F_SETFD, FD_CLOEXEC);
    ::fcntl(node_out, F_SETFD, FD_CLOEXEC);
}

std::string PtySession::tmux(const std::vector<std::string>& arguments) const {
    // -L picks the session's own server socket.
    std::vector<std::string> argv = {"tmux", "-L", socket};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // LANG=C.UTF-8 so that tmux reads and writes UTF-8 text.
    return run_command(argv, {"LANG=C.UTF-8"});
}

std::string PtySession::screen_command(const std::vector<std::string>& arguments) const {
    // The session name is the directory's name, as given to screen -S when it started.
    std::vector<std::string> argv = {"screen", "-S", dir.filename().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_command(argv, {"SCREENDIR=" + (dir / "screens").string(), "LANG=C.UTF-8"});
}

std::string PtySession::xterm_js_ask(std::string_view command) {
    for (std::size_t sent = 0; sent < command.size();) {
        const ssize_t n = ::write(node_in, command.data() + sent, command.size() - sent);
        // With SIGPIPE ignored, a dead helper shows as a failed write here.
        if (n <= 0 && errno != EINTR) throw std::runtime_error("the xterm.js helper is gone");
        if (n > 0) sent += static_cast<std::size_t>(n);
    }
    // Only show gets an answer; data and resize commands are written and left.
    if (!command.starts_with("show")) return {};
    std::string answer;
    std::array<char, 65536> buffer{};
    // Reads block until the answer's closing end line has arrived.
    while (!answer.ends_with("\nend\n")) {
        const ssize_t n = ::read(node_out, buffer.data(), buffer.size());
        if (n == 0) throw std::runtime_error("the xterm.js helper ended");
        if (n > 0) answer.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return answer;
}

Picture PtySession::picture() {
    switch (kind) {
        case EmulatorKind::libvterm:
        // Under screen the pty carries screen's display, which libvterm renders.
        case EmulatorKind::screen: return picture_of(emulator);
        case EmulatorKind::xterm_js: return picture_from_xterm_js(xterm_js_ask("show\n"));
        case EmulatorKind::tmux: {
            // One display call gives pane size, 0-based cursor position, cursor visibility and the
            // two keypad flags as seven words.
            const std::vector<std::string> info = words(tmux(
                {"display", "-p", "-t", "zud",
                 "#{pane_width} #{pane_height} #{cursor_x} #{cursor_y} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"}));
            // Fewer words means tmux gave no answer; the empty picture returned then matches no
            // grid.
            if (info.size() < 7) return Picture{};
            Picture p = picture_from_tmux(tmux({"capture-pane", "-p", "-e", "-N", "-t", "zud"}), std::stoi(info[0]),
                                          std::stoi(info[1]));
            // tmux counts from 0, a Picture from 1.
            p.cursor_column = std::stoi(info[2]) + 1;
            p.cursor_row = std::stoi(info[3]) + 1;
            p.cursor_visible = info[4] == "1";
            p.input_modes = "cursor keys " + info[5] + " keypad " + info[6];
            return p;
        }
    }
    return Picture{};
}

std::string PtySession::tmux_format(const std::string& format) const {
    // Empty for any other emulator.
    if (kind != EmulatorKind::tmux) return {};
    std::string text = tmux({"display", "-p", "-t", "zud", format});
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string PtySession::hardcopy_mismatch(const screen::ScreenImage& image) {
    if (kind != EmulatorKind::screen) return {};
    const std::filesystem::path copy = dir / "hardcopy";
    // The old copy goes first, so a failed hardcopy cannot pass with a stale file.
    std::filesystem::remove(copy);
    (void)screen_command({"-X", "hardcopy", copy.string()});
    (void)screen_command({"-Q", "info"});  // answered once the copy is written
    // A copy that never appears reads as empty, and every grid row with text then mismatches.
    return e2e::hardcopy_mismatch(image, read_file(copy));
}

PtySession::~PtySession() {
    // The servers are told to stop first, before any process is killed.
    if (kind == EmulatorKind::tmux) (void)tmux({"kill-server"});
    if (kind == EmulatorKind::screen) (void)screen_command({"-X", "quit"});
    // The pty's process is killed when it has not been seen to exit, and always under screen,
    // whose process outlives the reader.
    if (child > 0 && (exit_code < 0 || kind == EmulatorKind::screen)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    if (node > 0) {
        ::close(node_in);
        ::close(node_out);
        ::kill(node, SIGKILL);
        ::waitpid(node, nullptr, 0);
    }
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
    if (inner_terminal >= 0) ::close(inner_terminal);
    if (output_pipe >= 0) ::close(output_pipe);
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws.
    std::filesystem::remove_all(dir, ignored);
}

void PtySession::pump(milliseconds wait) {
    // Without a master (tmux, or after close_terminal) there is nothing to read; the wait is still
    // spent.
    if (master < 0) {
        std::this_thread::sleep_for(wait);
        return;
    }
    pollfd p{master, POLLIN, 0};
    // Returns on timeout or poll error, with nothing read.
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(master, buffer.data(), buffer.size());
        // Reads until the master has nothing more or fails, so one call takes in everything
        // already written.
        if (n <= 0) break;
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        emulator.feed(bytes);
        // The helper gets each chunk as data with its byte count, so the same bytes reach both
        // emulators in order.
        if (node > 0) (void)xterm_js_ask("data " + std::to_string(n) + "\n" + std::string(bytes));
    }
    const std::string replies = emulator.take_replies();
    // Replies libvterm makes to the program's queries go back only without the helper; they are
    // taken either way, so they do not pile up.
    if (!replies.empty() && node <= 0) send(replies);
}

void PtySession::send(std::string_view bytes) {
    if (kind == EmulatorKind::tmux) {
        // -H sends each argument as one hexadecimal byte, so Esc and control bytes reach the pane
        // unchanged; each call runs one tmux process.
        std::vector<std::string> keys = {"send-keys", "-t", "zud", "-H"};
        std::array<char, 3> hex{};
        for (const char b : bytes) {
            std::snprintf(hex.data(), hex.size(), "%02x", static_cast<unsigned char>(b));
            keys.emplace_back(hex.data());
        }
        if (!bytes.empty()) (void)tmux(keys);
        return;
    }
    while (!bytes.empty() && master >= 0) {
        const ssize_t n = ::write(master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            // The program is not reading; it may be waiting for its own output to be taken.
            pollfd p{master, POLLIN | POLLOUT, 0};
            // Draining the output lets a program blocked on writing go back to reading its input.
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) pump(milliseconds(0));
        } else if (!(n < 0 && errno == EINTR)) {
            // Any other error ends the send with bytes left.
            return;
        }
    }
}

std::size_t PtySession::send_some(std::string_view bytes) {
    // One write, no retry: the flood test keeps what the pty did not take and offers it again; an
    // error, including a full pty, counts as 0.
    const ssize_t n = ::write(master, bytes.data(), bytes.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool PtySession::wait_for(const std::function<bool()>& done, milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Asking tmux, screen or the xterm.js helper costs a process or a round trip: less often.
    const milliseconds interval(kind == EmulatorKind::libvterm ? 10 : 40);
    // done is asked first, so a condition already true returns at once without pumping.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        pump(interval);
    }
    return true;
}

void PtySession::show_for(milliseconds how_long) {
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) pump(milliseconds(5));
}

int PtySession::wait_exit(milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Polls every 10 ms until the exit code is known or the timeout passes.
    while (exit_code < 0 && std::chrono::steady_clock::now() < until) {
        pump(milliseconds(10));
        if (master < 0) ::usleep(10'000);
        if (kind == EmulatorKind::tmux || kind == EmulatorKind::screen) {
            // Under tmux and screen the reader is not this process's child; its status comes from
            // the file run.sh writes.
            const std::string status = read_file(dir / "status");
            if (!status.empty()) exit_code = std::stoi(status);
            continue;
        }
        int status = 0;
        // WNOHANG, so the loop keeps pumping output while the program runs.
        if (::waitpid(child, &status, WNOHANG) == child) {
            exit_code = pty::exit_code(status);
        }
    }
    // Taken even when the timeout passed first.
    exit_seen = std::chrono::steady_clock::now();
    pump(milliseconds(0));  // what it wrote last
    // tmux, screen and the xterm.js helper may still be taking that in: until their picture has
    // stood still for a while.
    for (int looks = 0; kind != EmulatorKind::libvterm && looks < 20; ++looks) {
        // At most 20 rounds of 150 ms, about three seconds, for the emulator to settle.
        const Picture before_pause = picture();
        show_for(milliseconds(150));
        if (same_picture(before_pause, picture())) break;
    }
    return exit_code;
}

void PtySession::resize(int new_columns, int new_rows) {
    columns = new_columns;
    rows = new_rows;
    if (kind == EmulatorKind::tmux) {
        (void)tmux({"resize-window", "-t", "zud", "-x", std::to_string(columns), "-y", std::to_string(rows)});
        return;
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // libvterm and the helper are resized before the program learns of it, so its redraw lands on
    // a screen of the new size.
    emulator.resize(columns, rows);
    if (node > 0) (void)xterm_js_ask("resize " + std::to_string(columns) + " " + std::to_string(rows) + "\n");
    ::ioctl(master, TIOCSWINSZ, &size);  // the program (or screen, and then the program) gets SIGWINCH
}

// Goes to the reader itself, not to screen or the wrapper shell.
void PtySession::signal(int signal_number) { ::kill(program, signal_number); }

void PtySession::close_terminal() {
    // Takes in what is already written before the master goes.
    pump(milliseconds(0));
    ::close(master);
    // With master at -1, pump only sleeps and send writes nothing.
    master = -1;
}

std::string PtySession::proc_file(const char* name) const {
    // Empty once the process is gone.
    std::ifstream in("/proc/" + std::to_string(program) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PtySession::waiting_for_key() const {
    // The syscall's number and arguments; ppoll's third is its timeout, none for a key wait.
    const std::vector<std::string> call = words(proc_file("syscall"));
    // call[0] is the syscall number and call[3] its third argument; 0x0 is a null timeout, a wait
    // without end.
    return call.size() >= 4 && call[0] == std::to_string(SYS_ppoll) && call[3] == "0x0";
}

bool PtySession::blocked_writing() const {
    const std::vector<std::string> call = words(proc_file("syscall"));
    return !call.empty() && call[0] == std::to_string(SYS_write);
}

bool PtySession::stopped() const {
    const std::string stat = proc_file("stat");
    const std::size_t name_end = stat.rfind(')');
    // The state follows the last ) and a space; rfind because the command name may hold ). T means
    // stopped.
    return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'T';
}

long PtySession::peak_memory_kb() const {
    std::istringstream status(proc_file("status"));
    for (std::string line; std::getline(status, line);) {
        // VmHWM is the peak resident size, in kB; -1 when the line is absent.
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string PtySession::standard_output() {
    std::string text;
    std::array<char, 4096> buffer{};
    // Reads until the non-blocking pipe is empty or closed; with no pipe, nothing.
    for (ssize_t n; output_pipe >= 0 && (n = ::read(output_pipe, buffer.data(), buffer.size())) > 0;) {
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return text;
}

termios PtySession::modes_now() const {
    // Inside tmux or screen this is the window's terminal, otherwise the pty's slave end.
    termios now{};
    ::tcgetattr(inner_terminal >= 0 ? inner_terminal : slave, &now);
    return now;
}

bool same_modes(const termios& a, const termios& b) {
    // Flags and control characters only; line speeds are not compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace e2e
