#include "program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace {

// A hung program is killed after this long; Wine's slowest start is a few
// seconds, so this only ever fires on a real hang.
constexpr std::chrono::milliseconds kKillAfter(60000);
// How long one look at the pipes may block: short, because callers of
// collect_until also wait for things outside the pipes (pixels, files).
constexpr int kSliceMs = 5;

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string(fallback);
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads whatever is available; returns false once the pipe is at EOF.
bool drain(int fd, std::string& sink) {
  char buf[65536];
  for (int i = 0; i < 4096; ++i) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      sink.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return true;  // EAGAIN: nothing more right now
  }
  return true;
}

std::string program() {
  const char* bin = std::getenv("QUORVEL_BIN");
  if (!bin || !*bin) throw std::runtime_error("QUORVEL_BIN is not set");
  return bin;
}

// The sanitizer options `options` with their suppressions file copied into
// `dir` (readable by all) and named there; nullopt when they name none.
// A value may be quoted, as the sanitizers' parser allows for paths with
// spaces.
std::optional<std::string> with_suppressions_in(const std::string& options, const std::string& dir,
                                                std::error_code& ec) {
  const std::string key = "suppressions=";
  const size_t at = options.find(key);
  if (at == std::string::npos) return std::nullopt;
  size_t begin = at + key.size(), end;
  std::string path;
  if (begin < options.size() && (options[begin] == '\'' || options[begin] == '"')) {
    end = options.find(options[begin], begin + 1);
    if (end == std::string::npos) return std::nullopt;
    path = options.substr(begin + 1, end - begin - 1);
    ++end;
  } else {
    end = options.find_first_of(" \t\n,:", begin);
    if (end == std::string::npos) end = options.size();
    path = options.substr(begin, end - begin);
  }
  const std::string copy = dir + "/lsan.supp";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec || chmod(copy.c_str(), 0644) != 0) return std::nullopt;
  return options.substr(0, at) + key + "'" + copy + "'" + options.substr(end);
}

}  // namespace

std::string resolve_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  std::stringstream dirs(env_or("PATH", "/usr/bin:/bin"));
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return name;
}

RunningProcess::RunningProcess(const std::vector<std::string>& argv,
                               const std::vector<std::string>& envp, const std::string& cwd,
                               const Streams& streams, int uid) {
  std::vector<char*> cargv, cenvp;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : envp) cenvp.push_back(const_cast<char*>(e.c_str()));
  cenvp.push_back(nullptr);

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    setpgid(0, 0);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull < 0 || dup2(devnull, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0)
      _exit(125);
    int target = 1;
    for (const Stream* s : {&streams.out, &streams.err}) {
      if (s->kind == Stream::kClosed) close(target);
      if (s->kind == Stream::kFile) {
        int fd = open(s->path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || dup2(fd, target) < 0) _exit(125);
      }
      ++target;
    }
    if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                     setuid(static_cast<uid_t>(uid)) != 0))
      _exit(124);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(cargv[0], cargv.data(), cenvp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
  set_nonblocking(out_);
  set_nonblocking(err_);
}

RunningProcess::~RunningProcess() {
  if (!ended_) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(out_);
  close(err_);
}

void RunningProcess::collect_once(int timeout_ms) {
  // Closed pipes leave the set, so the poll still sleeps.
  pollfd fds[2] = {{out_open_ ? out_ : -1, POLLIN, 0}, {err_open_ ? err_ : -1, POLLIN, 0}};
  poll(fds, 2, timeout_ms);
  if (out_open_) out_open_ = drain(out_, outcome_.out);
  if (err_open_) err_open_ = drain(err_, outcome_.err);
  // A helper the program left behind (Wine's server) may hold the pipes
  // open; once the program itself is gone its output is complete.
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return;
  ended_ = true;
  if (out_open_) drain(out_, outcome_.out);
  if (err_open_) drain(err_, outcome_.err);
  out_open_ = err_open_ = false;
  outcome_.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunningProcess::collect_until(const std::function<bool()>& done,
                                   std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + limit;
  for (long slice = 0; slice < 100000000 && !ended_; ++slice) {
    if (done()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    collect_once(static_cast<int>(left < kSliceMs ? left : kSliceMs));
  }
  return done();
}

bool RunningProcess::wait_exit(std::chrono::milliseconds limit) {
  return collect_until([this] { return ended_; }, limit);
}

Outcome RunningProcess::finish(std::chrono::milliseconds limit) {
  if (!wait_exit(limit)) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
    drain(out_, outcome_.out);
    drain(err_, outcome_.err);
    outcome_.timed_out = true;
    outcome_.code = -1;
  }
  return outcome_;
}

Sandbox::Sandbox() : home_(root_ / "home"), cwd_(root_ / "work") {
  mkdir(home_.c_str(), 0700);
  mkdir(cwd_.c_str(), 0700);
}

std::string Sandbox::trend_cache() const {
  return home_ + "/.cache/plendor/quorvel.cache";
}

std::unique_ptr<RunningProcess> Sandbox::start(const std::vector<std::string>& args,
                                               const std::vector<EnvVar>& env,
                                               const Streams& streams, int uid) const {
  return start_program(program(), args, env, streams, uid);
}

std::unique_ptr<RunningProcess> Sandbox::start_program(const std::string& bin,
                                                       const std::vector<std::string>& args,
                                                       const std::vector<EnvVar>& env,
                                                       const Streams& streams, int uid) const {
  std::vector<std::string> argv;
  if (under_runner()) argv.push_back(resolve_program(std::getenv("QUORVEL_RUNNER")));
  argv.push_back(bin);
  argv.insert(argv.end(), args.begin(), args.end());

  std::vector<EnvVar> vars = {{"PATH", env_or("PATH", "/usr/bin:/bin")}, {"HOME", home_}};
  // Wine's settings, and a sanitizer run's options (its leak suppressions
  // among them), apply to the program as they do to the test.
  for (const char* pass : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "ASAN_OPTIONS",
                           "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(pass)) vars.push_back({pass, std::string(v)});
  // The program's standard error is compared byte for byte, so the list of
  // suppressions used stays out of it.
  if (const char* v = std::getenv("LSAN_OPTIONS"))
    vars.push_back({"LSAN_OPTIONS", std::string(v) + ":print_suppressions=0"});
  if (under_runner()) {
    // Wine's default prefix hangs off HOME; with a fresh HOME per run every
    // start would build a new prefix, so keep the caller's.
    if (!std::getenv("WINEPREFIX")) vars.push_back({"WINEPREFIX", env_or("HOME", "") + "/.wine"});
    // Wine's desktop integration writes menu entries below HOME from a
    // background process, racing with the removal of the run's HOME.
    if (!std::getenv("WINEDLLOVERRIDES"))
      vars.push_back({"WINEDLLOVERRIDES", std::string("winemenubuilder.exe=d")});
  }
  for (const auto& change : env) {
    bool replaced = false;
    for (auto& v : vars)
      if (v.name == change.name) v.value = change.value, replaced = true;
    if (!replaced) vars.push_back(change);
  }
  // Wine keeps HOME from Windows programs but passes the same name in other
  // letters, which the Windows C runtime finds as HOME: so each run keeps
  // its trend cache below its own home, as natively.
  if (under_runner()) {
    std::optional<std::string> home;
    for (const auto& v : vars)
      if (v.name == "HOME") home = v.value;
    if (home) vars.push_back({"Home", "Z:" + *home});
  }
  std::vector<std::string> envp;
  for (const auto& v : vars)
    if (v.value) envp.push_back(v.name + "=" + *v.value);
  return std::make_unique<RunningProcess>(argv, envp, cwd_, streams, uid);
}

Outcome Sandbox::run(const std::vector<std::string>& args, const std::vector<EnvVar>& env,
                     const Streams& streams) const {
  return start(args, env, streams)->finish(kKillAfter);
}

std::string Sandbox::hand_to(int uid, std::vector<EnvVar>& env) const {
  const std::string root = root_.path();
  if (chmod(root.c_str(), 0711) != 0 || chown(home_.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0 ||
      chown(cwd_.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0)
    throw std::runtime_error("cannot hand the sandbox to user " + std::to_string(uid));
  // The checkout may sit where the other user cannot go (a home directory
  // of mode 0700), so that user runs a copy of the program from the
  // sandbox, and reads a copy of the leak suppressions from there too.
  const std::string bin = root_ / "bin";
  const std::string copy = bin + "/quorvel";
  std::error_code ec;
  std::filesystem::create_directory(bin, ec);
  // Renamed into place: the copy a run before started may not be free for
  // writing yet (a threaded program's image is let go after it is reaped).
  if (!ec) std::filesystem::copy_file(program(), copy + ".new", std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(copy + ".new", copy, ec);
  if (!ec) {
    const char* lsan = std::getenv("LSAN_OPTIONS");
    std::optional<std::string> moved = lsan ? with_suppressions_in(lsan, bin, ec) : std::nullopt;
    if (moved) env.push_back({"LSAN_OPTIONS", *moved + ":print_suppressions=0"});
  }
  if (ec || chmod(bin.c_str(), 0755) != 0 || chmod(copy.c_str(), 0755) != 0)
    throw std::runtime_error("cannot copy the program to where user " + std::to_string(uid) +
                             " reaches it: " + ec.message());
  return copy;
}

Outcome Sandbox::run_as(int uid, const std::vector<std::string>& args) const {
  std::vector<EnvVar> env;
  const std::string copy = hand_to(uid, env);
  return start_program(copy, args, env, {}, uid)->finish(kKillAfter);
}

Outcome Sandbox::run_wrapped(const std::vector<std::string>& wrapper, int uid,
                             const std::vector<std::string>& args) const {
  std::vector<EnvVar> env;
  std::vector<std::string> rest(wrapper.begin() + 1, wrapper.end());
  rest.push_back(uid < 0 ? program() : hand_to(uid, env));
  rest.insert(rest.end(), args.begin(), args.end());
  return start_program(resolve_program(wrapper[0]), rest, env, {}, -1)->finish(kKillAfter);
}

bool under_runner() {
  const char* r = std::getenv("QUORVEL_RUNNER");
  return r && *r;
}
