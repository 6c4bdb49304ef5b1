// Start-up: from starting a program to its window being mapped on the X
// server, for the program, for the program with its icon read as before
// (every picture by file name, which loads every image-format plugin), and
// for a bare Qt window of the same size. All on one Xvfb server started
// here; each program's iterations alternate with the bare window's (and the
// program's with the former program's), and the counters are ratios of the
// times summed over a repetition: vs_bare to the bare window's, vs_former
// to the former program's.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

// An Xvfb server of its own and a connection to it that sees every window
// mapped on its root.
class Server {
public:
    static Server *get()
    {
        static Server server;
        return server.connection_ ? &server : nullptr;
    }
    static const std::string &failure() { return get(), failure_; }

    // Seconds from starting the program (with no arguments, in folder) to
    // its first window being mapped, or nothing when it is not within 20 s.
    std::optional<double> startUp(const char *program, const QString &folder)
    {
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(folder.toLocal8Bit().constData()) != 0)
                _exit(127);
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit().constData(), 1);
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("WAYLAND_DISPLAY");
            execl(program, program, static_cast<char *>(nullptr));
            _exit(127);
        }
        std::optional<double> took;
        while (!took) {
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            const auto left = std::chrono::seconds(20) - (Clock::now() - start);
            if (left <= Clock::duration::zero()
                || poll(&fd, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count())) <= 0)
                break;
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !took)
                    took = std::chrono::duration<double>(Clock::now() - start).count();
                free(event);
            }
            if (xcb_connection_has_error(connection_))
                break;
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // The killed program's windows go with its connection; their
        // events are not the next program's.
        xcb_aux_sync();
        return took;
    }

private:
    Server()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            failure_ = "Xvfb is not installed: start-up not measured";
            return;
        }
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            const std::string path = xvfb.toStdString();
            execl(path.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x900x24", "-nolisten",
                  "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(pipeFds[0]);
        if (number.empty()) {
            failure_ = "Xvfb did not start: start-up not measured";
            return;
        }
        display_ = ":" + number;
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            failure_ = "cannot connect to Xvfb";
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_aux_sync();
    }
    ~Server()
    {
        if (connection_)
            xcb_disconnect(connection_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // A round trip: every event the server sent before it is here.
    void xcb_aux_sync()
    {
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_))
            free(event);
    }

    static inline std::string failure_;
    pid_t pid_ = -1;
    std::string display_;
    QTemporaryDir runtime_;  // the programs' own runtime folder, the owner's alone
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
};

// A folder holding the person files, empty: the program starts without a box.
QString workFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        for (const char *name : {"/f1.txt", "/f2.txt"}) {
            FILE *f = std::fopen((dir.path() + QLatin1String(name)).toLocal8Bit().constData(), "w");
            if (!f)
                return false;
            std::fclose(f);
        }
        return true;
    }();
    if (!made)
        std::abort();
    return dir.path();
}

// Each iteration starts the bare window (and the former program, when
// given) just before the program, so that the ratios compare runs made
// under the same load: vs_bare, and vs_former for the icon's change.
void BM_StartUp(benchmark::State &state, const char *program, const char *former)
{
    Server *server = Server::get();
    if (!server) {
        state.SkipWithError(Server::failure().c_str());
        return;
    }
    const bool isBare = std::string(program) == BARE_WINDOW_PROGRAM;
    double took = 0, bare = 0, before = 0;
    for (auto _ : state) {
        if (!isBare) {
            const auto b = server->startUp(BARE_WINDOW_PROGRAM, workFolder());
            if (!b) {
                state.SkipWithError("the bare window did not show");
                return;
            }
            bare += *b;
        }
        if (former) {
            const auto f = server->startUp(former, workFolder());
            if (!f) {
                state.SkipWithError("the former program's window did not show");
                return;
            }
            before += *f;
        }
        const auto t = server->startUp(program, workFolder());
        if (!t) {
            state.SkipWithError("the window did not show");
            return;
        }
        took += *t;
        state.SetIterationTime(*t);
    }
    state.counters["vs_bare"] = isBare ? 1.0 : took / bare;
    if (former)
        state.counters["vs_former"] = took / before;
}

}  // namespace

BENCHMARK_CAPTURE(BM_StartUp, bare_window, BARE_WINDOW_PROGRAM, nullptr)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_StartUp, zodiac_icon_scan, ICON_SCAN_PROGRAM, nullptr)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK_CAPTURE(BM_StartUp, zodiac, ZODIAC_PROGRAM, ICON_SCAN_PROGRAM)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
