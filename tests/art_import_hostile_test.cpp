// The importer run as a program against what a new user, or a hostile one, may hand it: files
// that are no files, files that never end, files of gigabytes, and the importer itself installed
// under a name with quotes and a command in it. Each is refused with its own message and exit
// code 1, in bounded memory, without running anything else, and the sources stay byte for byte.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tools/art/art_file.hpp"
#include "tools/art/magazine.hpp"
#include "tools/scratch/scratch.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under `root` with its bytes: what "the sources stay as they were" compares.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        files[fs::relative(entry.path(), root).string()] = entry.is_regular_file() ? file_text(entry.path()) : "(dir)";
    }
    return files;
}

struct Outcome {
    int exit_code = -1;  // -1: it did not end in time and was killed
    std::string messages;
    long peak_kb = 0;  // the most resident memory it had
};

// Runs `argv` in `directory` with its arguments as they are (no shell), standard output and error
// gathered; ended by force should it not end within the time any refusal takes many times over.
Outcome run(const std::vector<std::string>& argv, const fs::path& directory) {
    std::array<int, 2> pipe_ends{};
    if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_ends[1], 1);
        ::dup2(pipe_ends[1], 2);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    ::fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    Outcome outcome;
    const auto until = std::chrono::steady_clock::now() + 30s;
    int status = 0;
    rusage usage{};
    std::array<char, 4096> buffer{};
    for (;;) {
        for (ssize_t n; (n = ::read(pipe_ends[0], buffer.data(), buffer.size())) > 0;) {
            outcome.messages.append(buffer.data(), static_cast<std::size_t>(n));
        }
        if (::wait4(pid, &status, WNOHANG, &usage) == pid) break;
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            ::close(pipe_ends[0]);
            outcome.peak_kb = usage.ru_maxrss;
            return outcome;
        }
        std::this_thread::sleep_for(5ms);
    }
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer.data(), buffer.size())) > 0;) {
        outcome.messages.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.peak_kb = usage.ru_maxrss;
    return outcome;
}

class HostileArt : public ::testing::Test {
protected:
    void SetUp() override { fs::copy(ZUD_CONTENT_DIR, content, fs::copy_options::recursive); }

    Outcome import_picture(const std::string& file, const std::string& importer = ZUD_ART_IMPORT) {
        return run({importer, content.string(), "picture", "menu", file}, root);
    }

    scratch::Directory directory{"zud-hostile-art"};
    fs::path root = directory.path();
    fs::path content = root / "content";
};

TEST_F(HostileArt, EachFileThatIsNoPieceIsRefusedInBoundedMemoryAndTheSourcesStay) {
    const std::size_t bin_bound = art::largest_file(art::Format::bin, art::Frame{25, ' '});
    const std::size_t ans_bound = art::largest_file(art::Format::ansi, art::Frame{25, ' '});
    ::mkdir((root / "folder.ans").c_str(), 0755);
    ::mkfifo((root / "pipe.ans").c_str(), 0644);  // with no writer: opening it for reading would wait forever
    fs::create_symlink("/dev/zero", root / "zero.bin");
    fs::create_symlink("/dev/urandom", root / "random.xb");
    fs::create_symlink("/dev/null", root / "null.ans");
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, (root / "socket.ans").c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    // Files that take no room on the disk: 256 megabytes, and eight gigabytes.
    for (const auto& [name, size] : {std::pair{"long.ans", 256LL << 20}, std::pair{"sparse.bin", 8LL << 30}}) {
        std::ofstream(root / name).flush();
        ASSERT_EQ(::truncate((root / name).c_str(), size), 0);
    }
    std::ofstream(root / "past.ans", std::ios::binary) << std::string(ans_bound + 1, '\n');  // one byte too many
    std::ofstream(root / "empty.ans", std::ios::binary).flush();

    struct Case {
        std::string file;
        std::string message;  // after "FILE: "
    };
    const std::string bin_past = "byte " + std::to_string(bin_bound) + ": the file goes on past " +
                                 std::to_string(bin_bound) +
                                 " bytes, the most a .bin file of 25 rows takes with its SAUCE record";
    const std::string ans_past = "byte " + std::to_string(ans_bound) + ": the file goes on past " +
                                 std::to_string(ans_bound) +
                                 " bytes, the most a .ans file of 25 rows takes with its SAUCE record";
    const Case cases[] = {
        {"folder.ans", "not a regular file"},
        {"pipe.ans", "not a regular file"},
        {"zero.bin", "not a regular file"},
        {"random.xb", "not a regular file"},
        {"null.ans", "not a regular file"},
        {"socket.ans", "not a regular file"},
        {"missing.ans", "cannot be read: No such file or directory"},
        {"long.ans", ans_past},
        {"past.ans", ans_past},
        {"sparse.bin", bin_past},
    };
    const auto sources = snapshot(content);
    // What the importer takes for a file it refuses at once is the measure of bounded memory. The
    // peak of a child counts the test process's own memory, copied at the fork; a file read whole
    // (hundreds of megabytes here) would stand far above it.
    const Outcome empty = import_picture("empty.ans");
    ASSERT_EQ(empty.exit_code, 1) << empty.messages;
    EXPECT_EQ(empty.messages, "empty.ans: byte 0: the file is empty\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome outcome = import_picture(c.file);
        ASSERT_NE(outcome.exit_code, -1) << "it did not end";
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.messages, c.file + ": " + c.message + "\n");
        EXPECT_LT(outcome.peak_kb - empty.peak_kb, 4096) << "kB more than for an empty file";
    }
    EXPECT_TRUE(snapshot(content) == sources) << "the sources changed";
    EXPECT_TRUE(fs::is_fifo(root / "pipe.ans"));
}

// Installed alone under a directory whose name has quotes and a command substitution in it, the
// importer checks the piece itself, runs nothing else, and writes.
TEST_F(HostileArt, AnImporterUnderANameWithQuotesAndACommandRunsNoShell) {
    const fs::path installed = root / "it's a'$(touch INJECTED)'b \"c\" `touch INJECTED`";
    fs::create_directories(installed);
    fs::copy_file(ZUD_ART_IMPORT, installed / "art_import");
    fs::permissions(installed / "art_import", fs::perms::owner_all);
    const art::Piece& menu = [&]() -> const art::Piece& {
        static const std::vector<art::Piece> pieces = art::magazine_pieces([] {
            const std::string tail = file_text(fs::path(ZUD_GENERATED_DIR) / "tail.bin");
            return std::vector<std::uint8_t>(tail.begin(), tail.end());
        }());
        for (const art::Piece& piece : pieces) {
            if (piece.name == "menu") return piece;
        }
        throw std::runtime_error("no menu piece");
    }();
    const art::Exported bin = art::export_canvas(menu.canvas, art::Format::bin, menu.credits, ' ');
    std::ofstream(root / "menu.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bin.bytes.data()), static_cast<std::streamsize>(bin.bytes.size()));
    const std::string before = file_text(content / "pictures" / "menu.txt");

    const Outcome outcome = import_picture("menu.bin", (installed / "art_import").string());
    EXPECT_EQ(outcome.exit_code, 0) << outcome.messages;
    EXPECT_EQ(outcome.messages, "wrote " + (content / "pictures" / "menu.txt").string() + "\n");
    EXPECT_NE(file_text(content / "pictures" / "menu.txt"), before);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        EXPECT_NE(entry.path().filename(), "INJECTED") << entry.path();
    }
}

}  // namespace
