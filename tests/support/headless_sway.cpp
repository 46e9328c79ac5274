#include "tests/support/headless_sway.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrel::test {
namespace {

using nlohmann::json;
using platform::SwayIpc;

// sway will not run as root; the tests may. This is "nobody", which needs no
// entry in /etc/passwd to own a process or a folder.
constexpr uid_t kSwayUid = 65534;

std::string MakeRuntimeDir(const char* pattern, bool forSway) {
    std::string path = std::filesystem::temp_directory_path() / pattern;
    if (::mkdtemp(path.data()) == nullptr) {
        return {};
    }
    if (forSway && ::geteuid() == 0 && ::chown(path.c_str(), kSwayUid, kSwayUid) != 0) {
        std::filesystem::remove_all(path);
        return {};
    }
    ::chmod(path.c_str(), 0700);
    return path;
}

std::string ConfigText(const HeadlessSway::Options& options) {
    std::ostringstream out;
    out << "xwayland disable\n";
    for (std::size_t i = 0; i < options.outputs.size(); ++i) {
        const auto& o = options.outputs[i];
        out << "output HEADLESS-" << i + 1 << " resolution " << o.width << "x" << o.height
            << " position " << o.x << " " << o.y << " scale " << o.scale << "\n";
    }
    out << "output * bg " << options.background
        << " solid_color\n"
        // A bar that sway does not start (it could not reach a root test's
        // D-Bus): a test that wants a tray host starts swaybar -b tavrel
        // itself. A bar reserves room only once it runs.
        << "bar {\n  id tavrel\n  swaybar_command /bin/true\n}\n"
        << "default_border none\n"
        << "default_floating_border none\n"
        << "focus_follows_mouse no\n";
    return out.str();
}

// The socket sway made in its runtime folder whose name starts with prefix.
std::string FindSocket(const std::string& dir, const std::string& prefix) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename();
        if (name.rfind(prefix, 0) == 0 && entry.is_socket(error)) {
            return entry.path();
        }
    }
    return {};
}

bool OutputsMatch(const json& outputs, const std::vector<HeadlessSway::Output>& wanted) {
    if (!outputs.is_array()) {
        return false;
    }
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const auto& w = wanted[i];
        const std::string name = "HEADLESS-" + std::to_string(i + 1);
        bool found = false;
        for (const auto& o : outputs) {
            if (o.value("name", "") != name) {
                continue;
            }
            const json& rect = o.value("rect", json::object());
            const json& mode = o.value("current_mode", json::object());
            // sway's logical size is the pixel size divided by the scale,
            // truncated.
            found = o.value("active", false) && rect.value("x", -1) == w.x &&
                    rect.value("y", -1) == w.y &&
                    rect.value("width", -1) == static_cast<int>(w.width / w.scale) &&
                    rect.value("height", -1) == static_cast<int>(w.height / w.scale) &&
                    mode.value("width", -1) == w.width && mode.value("height", -1) == w.height &&
                    std::abs(o.value("scale", 0.0) - w.scale) < 1e-6;
            break;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Visits every view and container of the tree, floating ones included, until
// visit returns true; returns that node.
const json* FindNode(const json& node, const std::function<bool(const json&)>& visit) {
    if (visit(node)) {
        return &node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        const auto it = node.find(children);
        if (it == node.end() || !it->is_array()) {
            continue;
        }
        for (const auto& child : *it) {
            if (const json* found = FindNode(child, visit)) {
                return found;
            }
        }
    }
    return nullptr;
}

// True once a colour window has drawn the size sway gave it (it names the
// size it drew in its title): until then the screen shows the old size, and a
// floating view would take a late old size as one it chose.
bool Settled(const json& node) {
    const json& given = node.value("window_rect", json::object());
    return node.value("name", "") ==
           std::to_string(given.value("width", 0)) + "x" + std::to_string(given.value("height", 0));
}

bool HasAppId(const json& node, const std::string& appId) {
    const auto it = node.find("app_id");
    return it != node.end() && it->is_string() && it->get<std::string>() == appId;
}

std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    constexpr std::size_t kKeep = 3000;
    return all.size() > kKeep ? all.substr(all.size() - kKeep) : all;
}

} // namespace

std::unique_ptr<HeadlessSway> HeadlessSway::Start(const Options& options) {
    std::unique_ptr<HeadlessSway> sway(new HeadlessSway);
    sway->swayRuntimeDir_ = MakeRuntimeDir("tavrel-sway-XXXXXX", true);
    sway->clientRuntimeDir_ = MakeRuntimeDir("tavrel-client-XXXXXX", false);
    if (sway->swayRuntimeDir_.empty() || sway->clientRuntimeDir_.empty()) {
        std::fprintf(stderr, "HeadlessSway: cannot make the runtime folders\n");
        return nullptr;
    }
    const std::string config = sway->swayRuntimeDir_ + "/sway.conf";
    {
        std::ofstream out(config);
        out << ConfigText(options);
        if (!out) {
            std::fprintf(stderr, "HeadlessSway: cannot write %s\n", config.c_str());
            return nullptr;
        }
    }
    ::chmod(config.c_str(), 0644);

    const bool root = ::geteuid() == 0;
    std::vector<std::string> argv;
    if (root) {
        argv = {"setpriv", "--reuid=" + std::to_string(kSwayUid),
                "--regid=" + std::to_string(kSwayUid), "--clear-groups"};
    }
    argv.insert(argv.end(), {"sway", "-c", config});
    const auto env = WithEntries(
        InheritedEnvironment(),
        {"DISPLAY=", "WAYLAND_DISPLAY=", "SWAYSOCK=", "I3SOCK=", "DBUS_SESSION_BUS_ADDRESS=",
         "XAUTHORITY=", "XDG_RUNTIME_DIR=" + sway->swayRuntimeDir_, "HOME=" + sway->swayRuntimeDir_,
         "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
         "WLR_HEADLESS_OUTPUTS=" + std::to_string(options.outputs.size())});

    // sway's log stays with the test's files, so that a failure can show it.
    const std::string log = sway->clientRuntimeDir_ + "/sway.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    sway->server_ = SpawnProcess(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (sway->server_ < 0) {
        std::fprintf(stderr, "HeadlessSway: cannot start sway\n");
        return nullptr;
    }

    // Headless outputs come up at their default mode and move to the
    // configured one a moment later: ready means the layout is the one asked
    // for.
    bool ready = false;
    Eventually(
        [&] {
            if (::waitpid(sway->server_, nullptr, WNOHANG) == sway->server_) {
                sway->server_ = -1;
                return true; // it will not come up
            }
            if (sway->swaySocket_.empty()) {
                sway->swaySocket_ = FindSocket(sway->swayRuntimeDir_, "sway-ipc.");
            }
            if (sway->waylandDisplay_.empty()) {
                sway->waylandDisplay_ = FindSocket(sway->swayRuntimeDir_, "wayland-");
            }
            if (!sway->swaySocket_.empty() && !sway->waylandDisplay_.empty()) {
                const auto outputs = sway->Message(SwayIpc::Type::GetOutputs);
                ready = outputs && OutputsMatch(*outputs, options.outputs);
            }
            return ready;
        },
        10000);
    if (!ready) {
        std::fprintf(stderr, "HeadlessSway: sway did not come up with the requested outputs\n%s\n",
                     Tail(log).c_str());
        return nullptr;
    }
    return sway;
}

HeadlessSway::~HeadlessSway() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        EndProcess(*it);
    }
    EndProcess(server_);
    std::error_code error;
    for (const auto& dir : {swayRuntimeDir_, clientRuntimeDir_}) {
        if (!dir.empty()) {
            std::filesystem::remove_all(dir, error);
        }
    }
}

std::vector<std::string> HeadlessSway::Environment() const {
    return {"XDG_RUNTIME_DIR=" + clientRuntimeDir_,
            "WAYLAND_DISPLAY=" + waylandDisplay_,
            "SWAYSOCK=" + swaySocket_,
            "QT_QPA_PLATFORM=wayland",
            "XDG_SESSION_TYPE=wayland",
            "XDG_CURRENT_DESKTOP=sway",
            "DBUS_SESSION_BUS_ADDRESS=disabled:",
            "DISPLAY=",
            "XAUTHORITY="};
}

std::optional<json> HeadlessSway::Message(SwayIpc::Type type, const std::string& payload) {
    // A connection for each message, as a script's swaymsg makes: what one
    // test reads leaves nothing pending for the next.
    const auto ipc = SwayIpc::Connect(swaySocket_);
    if (!ipc) {
        return std::nullopt;
    }
    // A compositor that hangs fails the test instead of stopping it.
    timeval timeout{5, 0};
    ::setsockopt(ipc->fileDescriptor(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(ipc->fileDescriptor(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return ipc->Request(type, payload);
}

bool HeadlessSway::Command(const std::string& command) {
    const auto reply = Message(SwayIpc::Type::Command, command);
    if (!reply || !reply->is_array() || reply->empty()) {
        return false;
    }
    for (const auto& result : *reply) {
        if (!result.value("success", false)) {
            std::fprintf(stderr, "HeadlessSway: \"%s\" failed: %s\n", command.c_str(),
                         result.value("error", std::string("?")).c_str());
            return false;
        }
    }
    return true;
}

std::vector<std::string> HeadlessSway::ProgramEnvironment() const {
    std::vector<std::string> entries = Environment();
    // In a sanitizer build, the program's leak check is left to the tests
    // that read the platform code in-process: at the program's exit the
    // toolkit's Wayland plugin leaves its objects, and the leak checker's own
    // tracer crashes on the plugin's threads, which turns a clean exit into
    // status 1. Addresses and undefined behaviour are still checked.
    const char* asan = std::getenv("ASAN_OPTIONS");
    entries.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                      (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0");
    return entries;
}

pid_t HeadlessSway::Spawn(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extraEnvironment) {
    const auto env =
        WithEntries(WithEntries(InheritedEnvironment(), Environment()), extraEnvironment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const pid_t pid = SpawnProcess(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0) {
        children_.push_back(pid);
    }
    return pid;
}

int HeadlessSway::Run(const std::vector<std::string>& argv, std::string* output) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    const auto env = WithEntries(InheritedEnvironment(), Environment());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const pid_t pid = SpawnProcess(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output != nullptr) {
        *output = std::move(out);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void HeadlessSway::Stop(pid_t pid) {
    Forget(pid);
    EndProcess(pid);
}

void HeadlessSway::Forget(pid_t pid) {
    std::erase(children_, pid);
}

pid_t HeadlessSway::ShowColourWindow(const std::string& appId, const std::string& colour,
                                     const std::string& size) {
    std::vector<std::string> argv = {TAVREL_COLOUR_WINDOW, "--app-id", appId, "--colour", colour};
    if (!size.empty()) {
        argv.insert(argv.end(), {"--size", size});
    }
    const pid_t pid = Spawn(argv);
    if (pid < 0) {
        return -1;
    }
    if (!WaitForColourWindow(appId)) {
        Stop(pid);
        return -1;
    }
    return pid;
}

bool HeadlessSway::WaitForWindow(const std::string& appId, int timeoutMs) {
    return Eventually([&] { return ViewShown(appId, false); }, timeoutMs);
}

bool HeadlessSway::WaitForColourWindow(const std::string& appId, int timeoutMs) {
    return Eventually([&] { return ViewShown(appId, true); }, timeoutMs);
}

bool HeadlessSway::WindowShown(const std::string& appId) {
    return ViewShown(appId, false);
}

bool HeadlessSway::ViewShown(const std::string& appId, bool settled) {
    const auto tree = Message(SwayIpc::Type::GetTree);
    return tree && FindNode(*tree, [&](const json& node) {
                       return HasAppId(node, appId) && node.value("visible", false) &&
                              (!settled || Settled(node));
                   }) != nullptr;
}

std::vector<HeadlessSway::View> HeadlessSway::Views() {
    std::vector<View> views;
    const auto tree = Message(SwayIpc::Type::GetTree);
    if (!tree) {
        return views;
    }
    // Every node is looked at; windows are the ones with a process.
    FindNode(*tree, [&](const json& node) {
        if (node.contains("pid")) {
            const json& r = node.value("rect", json::object());
            const json appId = node.value("app_id", json());
            const json name = node.value("name", json());
            views.push_back(
                {appId.is_string() ? appId.get<std::string>() : std::string(),
                 name.is_string() ? name.get<std::string>() : std::string(),
                 node.value("pid", -1),
                 {r.value("x", 0), r.value("y", 0), r.value("width", 0), r.value("height", 0)},
                 node.value("visible", false),
                 node.value("fullscreen_mode", 0) != 0});
        }
        return false;
    });
    return views;
}

std::optional<HeadlessSway::Rect> HeadlessSway::WindowRect(const std::string& appId) {
    const auto tree = Message(SwayIpc::Type::GetTree);
    if (!tree) {
        return std::nullopt;
    }
    const json* node = FindNode(*tree, [&](const json& n) { return HasAppId(n, appId); });
    if (node == nullptr) {
        return std::nullopt;
    }
    const json& rect = node->value("rect", json::object());
    return Rect{rect.value("x", 0), rect.value("y", 0), rect.value("width", 0),
                rect.value("height", 0)};
}

std::optional<std::string> HeadlessSway::FocusedAppId() {
    const auto tree = Message(SwayIpc::Type::GetTree);
    if (!tree) {
        return std::nullopt;
    }
    const json* node = FindNode(*tree, [](const json& n) {
        const auto it = n.find("app_id");
        return n.value("focused", false) && it != n.end() && it->is_string();
    });
    if (node == nullptr) {
        return std::nullopt;
    }
    return node->at("app_id").get<std::string>();
}

} // namespace tavrel::test
