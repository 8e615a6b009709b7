#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace cli {
namespace {

// A hung program is killed after this long; Wine's slowest start is a few
// seconds, so this only ever fires on a real hang.
constexpr int kKillAfterMs = 60000;
constexpr int kPollSliceMs = 100;
constexpr int kReapSliceMs = 5;

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string(fallback);
}

// execve needs a path; a bare runner name ("wine") is looked up in PATH.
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

Outcome spawn(const std::vector<std::string>& argv, const std::vector<std::string>& envp,
              const std::string& cwd) {
  std::vector<char*> cargv, cenvp;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : envp) cenvp.push_back(const_cast<char*>(e.c_str()));
  cenvp.push_back(nullptr);

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    setpgid(0, 0);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull < 0 || dup2(devnull, 0) < 0 || dup2(out[1], 1) < 0 || dup2(err[1], 2) < 0)
      _exit(125);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(cargv[0], cargv.data(), cenvp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  set_nonblocking(out[0]);
  set_nonblocking(err[0]);

  Outcome o;
  bool out_open = true, err_open = true, exited = false;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKillAfterMs);
  for (long slice = 0; slice < 10000000 && std::chrono::steady_clock::now() < deadline; ++slice) {
    // Closed pipes leave the set, so the wait below still sleeps.
    pollfd fds[2] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
    poll(fds, 2, out_open || err_open ? kPollSliceMs : kReapSliceMs);
    if (out_open) out_open = drain(out[0], o.out);
    if (err_open) err_open = drain(err[0], o.err);
    // A helper the program left behind (Wine's server) may hold the pipes
    // open; once the program itself is gone its output is complete.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
  }
  if (!exited) {
    o.timed_out = true;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (out_open) drain(out[0], o.out);
  if (err_open) drain(err[0], o.err);
  close(out[0]);
  close(err[0]);
  o.code = WIFEXITED(status) && !o.timed_out ? WEXITSTATUS(status) : -1;
  return o;
}

}  // namespace

Sandbox::Sandbox() : home_(root_ / "home"), cwd_(root_ / "work") {
  mkdir(home_.c_str(), 0700);
  mkdir(cwd_.c_str(), 0700);
}

Outcome Sandbox::run(const std::vector<std::string>& args, const std::vector<EnvVar>& env) const {
  const char* bin = std::getenv("QUORVEL_BIN");
  if (!bin || !*bin) throw std::runtime_error("QUORVEL_BIN is not set");
  std::vector<std::string> argv;
  if (under_runner()) argv.push_back(resolve_program(std::getenv("QUORVEL_RUNNER")));
  argv.push_back(bin);
  argv.insert(argv.end(), args.begin(), args.end());

  std::vector<EnvVar> vars = {{"PATH", env_or("PATH", "/usr/bin:/bin")}, {"HOME", home_}};
  for (const char* pass : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES"})
    if (const char* v = std::getenv(pass)) vars.push_back({pass, std::string(v)});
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
  std::vector<std::string> envp;
  for (const auto& v : vars)
    if (v.value) envp.push_back(v.name + "=" + *v.value);
  return spawn(argv, envp, cwd_);
}

bool under_runner() {
  const char* r = std::getenv("QUORVEL_RUNNER");
  return r && *r;
}

std::string trend_cache_path(const Sandbox& sb) {
  return under_runner() ? std::string(kTmpCache) : sb.home() + "/.cache/plendor/quorvel.cache";
}

TmpCacheGuard::TmpCacheGuard() {
  struct stat st;
  if (lstat(kTmpCache, &st) == 0 && S_ISREG(st.st_mode)) {
    saved_ = read_file(kTmpCache);
    if (!saved_) throw std::runtime_error("cannot read /tmp/quorvel.cache to save it");
    unlink(kTmpCache);
  }
}

TmpCacheGuard::~TmpCacheGuard() {
  std::error_code ec;
  std::filesystem::remove_all(kTmpCache, ec);
  if (saved_) write_file(kTmpCache, *saved_);
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Decoy::Decoy(const DecoyConfig& config) {
  long open_max = sysconf(_SC_OPEN_MAX);
  if (open_max <= 0 || open_max > 65536) open_max = 65536;
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Go with the test program if it dies before it can kill us.
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != parent) _exit(0);
    for (int fd = 0; fd < open_max; ++fd)
      if (fd != ready[1]) close(fd);
    for (int i = 0; i < config.fds; ++i)
      if (open("/dev/null", O_RDONLY) < 0) _exit(1);
    if (config.soft_limit >= 0) {
      rlimit rl;
      getrlimit(RLIMIT_NOFILE, &rl);
      rl.rlim_cur = static_cast<rlim_t>(config.soft_limit);
      if (setrlimit(RLIMIT_NOFILE, &rl) != 0) _exit(1);
    }
    prctl(PR_SET_NAME, config.comm.c_str(), 0, 0, 0);
    alarm(300);
    // Closing the last extra descriptor tells the parent the table is final.
    close(ready[1]);
    for (int i = 0; i < 1000; ++i) pause();
    _exit(0);
  }
  close(ready[1]);
  char c;
  for (int i = 0; i < 100; ++i) {
    ssize_t n = read(ready[0], &c, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  close(ready[0]);
  int status;
  if (waitpid(pid_, &status, WNOHANG) != 0) {
    pid_ = -1;
    throw std::runtime_error("decoy process did not come up");
  }
}

Decoy::~Decoy() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string strf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char buf[8192];
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

namespace {

class IdlePool : public ::testing::Environment {
 public:
  void SetUp() override {
    for (int i = 0; i < kIdleProcesses; ++i)
      decoys_.push_back(std::make_unique<Decoy>(DecoyConfig{"cli-idle", 3, -1}));
  }
  void TearDown() override { decoys_.clear(); }

 private:
  std::vector<std::unique_ptr<Decoy>> decoys_;
};

[[maybe_unused]] ::testing::Environment* const kIdlePool =
    ::testing::AddGlobalTestEnvironment(new IdlePool);

}  // namespace
}  // namespace cli
