// Start-up and monitoring cost of the whole app, measured from outside the process.
//
// Start-up: the release app, the app over a store of ten thousand sessions, and the bare window
// program start in turn, each in fresh XDG folders (so the app creates its store, or opens a
// copy of the long history: a cold start with the binaries in the page cache after one warm-up
// run of each). Each run is timed from exec to the line the program logs
// once its main window first painted; it is then told to quit (SIGTERM) and its peak resident
// memory comes from wait4. Runs on the offscreen platform, and on Xvfb when it is installed.
//
// Monitoring: the app's CPU time over a stretch of a running demo session at the recording's
// own pace, once with the main window shown and once with it closed (closing needs an X
// server, so that half runs on Xvfb only).
//
// Idle with a tracker: the app on a fresh profile (no session, nothing calibrated) listening
// on a UDP port to which this program sends 250 head-tracker packets a second; the app's CPU
// time and its motion thread's, against the same app with nobody sending.
//
// Other programs share the machine: the ratios of one run are what count, not the absolute
// figures. The load average is printed first for that reason.
//
// stelvane-startup-bench [--runs N] [--monitor-seconds S] [--platform offscreen|xvfb]...

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string appPaintedLine = "Main window painted";
const std::string barePaintedLine = "Bare window painted";
const std::string demoTitle = "Stelvane \u2014 demo feed";
constexpr auto startLimit = 60s;
constexpr auto exitLimit = 60s;

struct Options {
    int runs = 10;
    int monitorSeconds = 60;
    std::vector<std::string> platforms;
};

// Thrown, so that the programs and the X server started so far are stopped on the way out.
struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message)
{
    throw Failure{message};
}

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The environment of the programs started: ours, with `overrides` set and `removed` taken out.
class Environment {
public:
    Environment()
    {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos) {
                m_values[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
        // The app must start normally, never as a test host.
        m_values.erase("XCTestConfigurationFilePath");
    }

    void set(const std::string& name, const std::string& value) { m_values[name] = value; }
    void remove(const std::string& name) { m_values.erase(name); }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> list;
        for (const auto& [name, value] : m_values) {
            list.push_back(name + '=' + value);
        }
        return list;
    }

private:
    std::map<std::string, std::string> m_values;
};

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> list;
    for (std::string& text : strings) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

// A started program whose stdout and stderr go into one pipe that we read.
class Child {
public:
    Child(std::vector<std::string> arguments, const Environment& environment)
    {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            fail(std::string("pipe: ") + std::strerror(errno));
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> variables = environment.entries();
        auto argv = pointers(arguments);
        auto envp = pointers(variables);
        m_started = Clock::now();
        const int error = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        m_output = pipeEnds[0];
        if (error != 0) {
            fail("cannot start " + arguments[0] + ": " + std::strerror(error));
        }
    }

    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_output);
    }

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    Clock::time_point started() const { return m_started; }
    const std::string& output() const { return m_text; }

    // Reads until the output holds `line` (then the time of the read that found it) or the
    // limit passed or the program closed its output.
    std::optional<Clock::time_point> waitFor(const std::string& line, Clock::duration limit)
    {
        const auto deadline = Clock::now() + limit;
        while (m_text.find(line) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms || !readSome(static_cast<int>(left.count()))) {
                return std::nullopt;
            }
        }
        return Clock::now();
    }

    // Sends SIGTERM, reads what is left and reaps the program: its peak resident set in KiB.
    long quit()
    {
        ::kill(m_pid, SIGTERM);
        return reap();
    }

    // Waits for a program that ends by itself, such as the fixture writer, and reaps it.
    long finish() { return reap(); }

    // Reads what is left and reaps the program, which must have exited with status 0.
    long reap()
    {
        const auto deadline = Clock::now() + exitLimit;
        while (Clock::now() < deadline && readSome(1000)) { }
        int status = 0;
        rusage usage{};
        if (::wait4(m_pid, &status, 0, &usage) != m_pid) {
            fail(std::string("wait4: ") + std::strerror(errno));
        }
        m_pid = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fail("a program did not quit cleanly; its output:\n" + m_text);
        }
        return usage.ru_maxrss;
    }

    // User and system time so far, in seconds, from /proc.
    double cpuSeconds() const { return cpuSecondsIn("/proc/" + std::to_string(m_pid) + "/stat"); }

    // The CPU time of the program's threads named `name` (as /proc shows it, at most 15 bytes).
    double threadCpuSeconds(const std::string& name) const
    {
        const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
        double seconds = 0.0;
        for (const auto& task : std::filesystem::directory_iterator(tasks)) {
            const std::string comm = readFile((task.path() / "comm").string());
            if (comm == name + '\n') {
                seconds += cpuSecondsIn((task.path() / "stat").string());
            }
        }
        return seconds;
    }

private:
    static double cpuSecondsIn(const std::string& path)
    {
        const std::string stat = readFile(path);
        // The command name may hold spaces; the fields after it are plain numbers.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0;
        unsigned long long stime = 0;
        // Fields 3 to 13, then utime (14) and stime (15).
        for (int index = 3; index <= 13; ++index) {
            fields >> field;
        }
        fields >> utime >> stime;
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    bool readSome(int timeoutMs)
    {
        pollfd entry{.fd = m_output, .events = POLLIN, .revents = 0};
        if (::poll(&entry, 1, timeoutMs) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count <= 0) {
            return false;
        }
        m_text.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    Clock::time_point m_started;
    std::string m_text;
};

// Fresh XDG folders for one run, removed afterwards.
class FreshProfile {
public:
    FreshProfile()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/stelvane-bench.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            fail(std::string("mkdtemp: ") + std::strerror(errno));
        }
        m_root = pattern;
        for (const char* name : {"config", "data", "cache"}) {
            std::filesystem::create_directory(m_root / name);
        }
    }
    ~FreshProfile() { std::filesystem::remove_all(m_root); }

    std::filesystem::path dataFolder() const { return m_root / "data"; }
    // Starts from the data of `seed` (a store written once, copied into each run's folders).
    void seedData(const FreshProfile& seed) const
    {
        std::filesystem::copy(seed.dataFolder(), dataFolder(), std::filesystem::copy_options::recursive);
    }

    void applyTo(Environment& environment) const
    {
        environment.set("XDG_CONFIG_HOME", (m_root / "config").string());
        environment.set("XDG_DATA_HOME", (m_root / "data").string());
        environment.set("XDG_CACHE_HOME", (m_root / "cache").string());
    }

private:
    std::filesystem::path m_root;
};

// A private X server on a display number of its own, stopped when this ends.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int ends[2];
        if (::pipe(ends) != 0) {
            fail("pipe for Xvfb");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> arguments{
            "Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"};
        auto argv = pointers(arguments);
        const int error = ::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (error != 0) {
            ::close(ends[0]);
            fail(std::string("cannot start Xvfb: ") + std::strerror(error));
        }
        std::string number;
        char character = 0;
        pollfd entry{.fd = ends[0], .events = POLLIN, .revents = 0};
        while (::poll(&entry, 1, 10'000) > 0 && ::read(ends[0], &character, 1) == 1 && character != '\n') {
            number += character;
        }
        ::close(ends[0]);
        if (number.empty()) {
            fail("Xvfb gave no display number");
        }
        m_name = ':' + number;
    }

    ~VirtualDisplay()
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return m_name; }

    static bool installed()
    {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path != nullptr ? path : "");
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            if (::access((folder + "/Xvfb").c_str(), X_OK) == 0) {
                return true;
            }
        }
        return false;
    }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t value = XCB_ATOM_NONE;
    if (reply != nullptr) {
        value = reply->atom;
    }
    std::free(reply);
    return value;
}

std::string property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::string value;
    if (reply != nullptr) {
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
            static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    }
    std::free(reply);
    return value;
}

// The top-level windows on `display` titled `title` (there is no window manager, so they are
// the root window's children).
std::vector<xcb_window_t> windowsTitled(xcb_connection_t* connection, const std::string& title)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    std::vector<xcb_window_t> found;
    if (tree == nullptr) {
        return found;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int index = 0; index < xcb_query_tree_children_length(tree); ++index) {
        if (property(connection, children[index], netName, utf8) == title) {
            found.push_back(children[index]);
        }
    }
    std::free(tree);
    return found;
}

// Asks the window titled `title` to close, as a window manager's close button does, and waits
// until it is gone.
void closeWindow(const std::string& display, const std::string& title)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        fail("cannot reach the X server " + display);
    }
    const std::vector<xcb_window_t> windows = windowsTitled(connection, title);
    if (windows.empty()) {
        xcb_disconnect(connection);
        fail("no window titled " + title);
    }
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    for (const xcb_window_t window : windows) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
    const auto deadline = Clock::now() + 30s;
    while (!windowsTitled(connection, title).empty()) {
        if (Clock::now() > deadline) {
            xcb_disconnect(connection);
            fail("the window " + title + " did not close");
        }
        std::this_thread::sleep_for(100ms);
    }
    xcb_disconnect(connection);
}

struct Platform {
    std::string name;
    Environment environment;
    std::optional<std::string> display;
};

struct Run {
    double milliseconds = 0.0;
    double peakMiB = 0.0;
};

Run runOnce(const std::string& program, const std::string& paintedLine, const Platform& platform,
    const FreshProfile* seed = nullptr)
{
    FreshProfile profile;
    if (seed != nullptr) {
        profile.seedData(*seed);
    }
    Environment environment = platform.environment;
    profile.applyTo(environment);
    Child child({program}, environment);
    const auto painted = child.waitFor(paintedLine, startLimit);
    if (!painted) {
        fail(program + " did not paint; its output:\n" + child.output());
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(*painted - child.started()).count();
    const long peakKiB = child.quit();
    return {.milliseconds = milliseconds, .peakMiB = static_cast<double>(peakKiB) / 1024.0};
}

double quantile(std::vector<double> values, double q)
{
    std::ranges::sort(values);
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
}

struct Figures {
    double median;
    double low;
    double high;
    double iqr;
};

Figures figuresOf(const std::vector<double>& values)
{
    return {.median = quantile(values, 0.5),
        .low = quantile(values, 0.0),
        .high = quantile(values, 1.0),
        .iqr = quantile(values, 0.75) - quantile(values, 0.25)};
}

void printFigures(const char* what, const char* unit, const Figures& figures)
{
    std::printf("  %-28s median %8.1f %s   min %8.1f   max %8.1f   IQR %7.1f\n", what, figures.median, unit,
        figures.low, figures.high, figures.iqr);
}

void printRatio(const char* what, double ratio, double target)
{
    std::printf("  %-28s %5.2fx   target <= %.1fx   %s\n", what, ratio, target, ratio <= target ? "ok" : "OVER");
}

// A data folder holding the ten-thousand-session store, written once by the fixture program.
const FreshProfile& longHistory()
{
    static const FreshProfile seed;
    static const bool written = [] {
        Child writer({STELVANE_HISTORY_FIXTURE_PROGRAM, seed.dataFolder().string()}, Environment());
        if (!writer.waitFor("History written", 600s)) {
            fail("the history fixture was not written; its output:\n" + writer.output());
        }
        writer.finish();
        return true;
    }();
    (void)written;
    return seed;
}

void measureStartup(const Platform& platform, const Options& options)
{
    const FreshProfile& history = longHistory();
    std::printf(
        "\n== Start-up on %s: %d runs each, alternating, after one warm-up\n", platform.name.c_str(), options.runs);
    std::fflush(stdout);
    runOnce(STELVANE_APP_PROGRAM, appPaintedLine, platform);
    runOnce(STELVANE_APP_PROGRAM, appPaintedLine, platform, &history);
    runOnce(STELVANE_BARE_WINDOW_PROGRAM, barePaintedLine, platform);
    std::vector<double> appTimes, appPeaks, historyTimes, historyPeaks, bareTimes, barePeaks;
    for (int index = 0; index < options.runs; ++index) {
        const Run app = runOnce(STELVANE_APP_PROGRAM, appPaintedLine, platform);
        const Run seeded = runOnce(STELVANE_APP_PROGRAM, appPaintedLine, platform, &history);
        const Run bare = runOnce(STELVANE_BARE_WINDOW_PROGRAM, barePaintedLine, platform);
        appTimes.push_back(app.milliseconds);
        appPeaks.push_back(app.peakMiB);
        historyTimes.push_back(seeded.milliseconds);
        historyPeaks.push_back(seeded.peakMiB);
        bareTimes.push_back(bare.milliseconds);
        barePeaks.push_back(bare.peakMiB);
    }
    const Figures appTime = figuresOf(appTimes);
    const Figures historyTime = figuresOf(historyTimes);
    const Figures bareTime = figuresOf(bareTimes);
    const Figures appPeak = figuresOf(appPeaks);
    const Figures historyPeak = figuresOf(historyPeaks);
    const Figures barePeak = figuresOf(barePeaks);
    printFigures("app, exec to first paint", "ms ", appTime);
    printFigures("app, 10,000 sessions, same", "ms ", historyTime);
    printFigures("bare window, same", "ms ", bareTime);
    printFigures("app, peak resident", "MiB", appPeak);
    printFigures("app, 10,000 sessions, same", "MiB", historyPeak);
    printFigures("bare window, same", "MiB", barePeak);
    printRatio("time to first paint", appTime.median / bareTime.median, 3.0);
    printRatio("same, 10,000 sessions", historyTime.median / bareTime.median, 3.0);
    printRatio("peak memory", appPeak.median / barePeak.median, 2.5);
    printRatio("same, 10,000 sessions", historyPeak.median / barePeak.median, 2.5);
    std::fflush(stdout);
}

void measureMonitoring(const Platform& platform, const Options& options, bool closeMainWindow)
{
    FreshProfile profile;
    Environment environment = platform.environment;
    profile.applyTo(environment);
    Child app({STELVANE_APP_PROGRAM, "--demo"}, environment);
    if (!app.waitFor(appPaintedLine, startLimit) || !app.waitFor("Session started", startLimit)) {
        fail("the demo session did not start; the app's output:\n" + app.output());
    }
    if (closeMainWindow) {
        closeWindow(*platform.display, demoTitle);
    }
    // Start-up work and the first screens' set-up stay out of the figure.
    std::this_thread::sleep_for(5s);
    const double before = app.cpuSeconds();
    const auto from = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(options.monitorSeconds));
    const double used = app.cpuSeconds() - before;
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    if (app.output().find("Session stopped") != std::string::npos) {
        fail("the demo session stopped while measured; the app's output:\n" + app.output());
    }
    app.quit();
    const double percent = 100.0 * used / seconds;
    const double target = closeMainWindow ? 0.5 : 2.0;
    std::printf("  %-28s %6.2f %% of one core (%.2f s CPU in %.0f s)   target < %.1f %%   %s\n",
        closeMainWindow ? "main window closed" : "main window shown", percent, used, seconds, target,
        percent < target ? "ok" : "OVER");
    std::fflush(stdout);
}

// A head tracker: pose packets ("UDP over network", 48 bytes of zeros is a level head) sent to
// 127.0.0.1:`port` at `perSecond` from a thread of its own, on a steady schedule.
class Tracker {
public:
    Tracker(std::uint16_t port, int perSecond)
        : m_thread([port, perSecond](std::stop_token stop) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const char packet[48] = {};
            const auto step = std::chrono::nanoseconds(1'000'000'000 / perSecond);
            auto due = Clock::now();
            while (!stop.stop_requested()) {
                ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                due += step;
                std::this_thread::sleep_until(due);
            }
            ::close(fd);
        })
    {
    }

private:
    std::jthread m_thread;
};

// A UDP port on 127.0.0.1 that was free a moment ago.
std::uint16_t freeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        fail(std::string("no free UDP port: ") + std::strerror(errno));
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// The app waiting for a session, with or without a tracker sending: CPU of the whole app and of
// its motion thread.
void measureIdleListener(const Platform& platform, const Options& options, bool tracking)
{
    constexpr int packetsPerSecond = 250;
    FreshProfile profile;
    Environment environment = platform.environment;
    profile.applyTo(environment);
    const std::uint16_t port = freeUdpPort();
    Child app({STELVANE_APP_PROGRAM, "--motion-udp", std::to_string(port)}, environment);
    if (!app.waitFor(appPaintedLine, startLimit)) {
        fail("the app did not start; its output:\n" + app.output());
    }
    std::optional<Tracker> tracker;
    if (tracking) {
        tracker.emplace(port, packetsPerSecond);
        if (!app.waitFor("Headset connected", startLimit)) {
            fail("the app did not notice the tracker; its output:\n" + app.output());
        }
    }
    std::this_thread::sleep_for(5s);
    const double before = app.cpuSeconds();
    const double motionBefore = app.threadCpuSeconds("stelvane-motion");
    const auto from = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(options.monitorSeconds));
    const double used = app.cpuSeconds() - before;
    const double motionUsed = app.threadCpuSeconds("stelvane-motion") - motionBefore;
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    tracker.reset();
    if (app.output().find("Session started") != std::string::npos) {
        fail("a session started while measured; the app's output:\n" + app.output());
    }
    app.quit();
    const double percent = 100.0 * used / seconds;
    const double motionPercent = 100.0 * motionUsed / seconds;
    constexpr double target = 0.5;
    std::printf("  %-28s %6.2f %% of one core, motion thread %5.2f %% (%.2f s CPU in %.0f s)",
        tracking ? "tracker at 250 packets/s" : "no tracker", percent, motionPercent, used, seconds);
    if (tracking) {
        std::printf("   target < %.1f %%   %s", target, motionPercent < target ? "ok" : "OVER");
    }
    std::printf("\n");
    std::fflush(stdout);
}

Options parseOptions(int argc, char* argv[])
{
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--runs" && hasValue) {
            options.runs = std::max(1, std::atoi(argv[++index]));
        } else if (argument == "--monitor-seconds" && hasValue) {
            options.monitorSeconds = std::max(1, std::atoi(argv[++index]));
        } else if (argument == "--platform" && hasValue) {
            options.platforms.emplace_back(argv[++index]);
        } else {
            fail("usage: stelvane-startup-bench [--runs N] [--monitor-seconds S] [--platform offscreen|xvfb]...");
        }
    }
    if (options.platforms.empty()) {
        options.platforms = {"offscreen"};
        if (VirtualDisplay::installed()) {
            options.platforms.emplace_back("xvfb");
        }
    }
    return options;
}

int run(int argc, char* argv[])
{
    const Options options = parseOptions(argc, argv);
    std::printf("Load average: %s", readFile("/proc/loadavg").c_str());
    std::printf("Processors: %ld. Ratios within this run are what count; absolute figures vary with the load.\n",
        ::sysconf(_SC_NPROCESSORS_ONLN));

    for (const std::string& name : options.platforms) {
        std::optional<VirtualDisplay> display;
        Platform platform{.name = name, .environment = {}, .display = std::nullopt};
        platform.environment.remove("WAYLAND_DISPLAY");
        if (name == "offscreen") {
            platform.environment.set("QT_QPA_PLATFORM", "offscreen");
            platform.environment.remove("DISPLAY");
        } else if (name == "xvfb") {
            if (!VirtualDisplay::installed()) {
                fail("Xvfb is not installed");
            }
            display.emplace();
            platform.name = "Xvfb " + display->name();
            platform.display = display->name();
            platform.environment.set("QT_QPA_PLATFORM", "xcb");
            platform.environment.set("DISPLAY", display->name());
        } else {
            fail("unknown platform " + name);
        }
        measureStartup(platform, options);

        std::printf("\n== Monitoring on %s: CPU over %d s of a demo session at the recording's pace\n",
            platform.name.c_str(), options.monitorSeconds);
        std::fflush(stdout);
        measureMonitoring(platform, options, false);
        if (platform.display) {
            measureMonitoring(platform, options, true);
        } else {
            std::printf(
                "  %-28s (needs an X server to close the window; see the Xvfb figures)\n", "main window closed");
        }

        std::printf("\n== Waiting for a session on %s: CPU over %d s, nothing calibrated, the listener on\n",
            platform.name.c_str(), options.monitorSeconds);
        std::fflush(stdout);
        measureIdleListener(platform, options, false);
        measureIdleListener(platform, options, true);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        return run(argc, argv);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "startup-bench: %s\n", failure.message.c_str());
        return 1;
    }
}
