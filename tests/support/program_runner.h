// Runs the quorvel binary named by QUORVEL_BIN (through QUORVEL_RUNNER when
// set, e.g. wine) as a black box, with a controlled environment and a
// throw-away home and working directory per sandbox: to its end (run), or
// started and driven while it runs (start).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

// One environment change: a value sets the variable, nullopt removes it.
struct EnvVar {
  std::string name;
  std::optional<std::string> value;
};

// What a started program's standard output or error is: a pipe the runner
// collects, a file opened for writing (/dev/full among them), or closed.
struct Stream {
  enum Kind { kCollected, kFile, kClosed };
  Kind kind = kCollected;
  std::string path;  // for kFile
};
struct Streams {
  Stream out, err;
};

struct Outcome {
  std::string out;
  std::string err;
  int code = -1;  // exit status, or -1 when the process did not exit normally
  bool timed_out = false;
};

// A started process with standard input from /dev/null, whose standard
// output and error are collected while it runs. It leads its own process
// group; whatever of the group is still running when the object goes is
// killed.
class RunningProcess {
 public:
  // argv[0] is a path; throws std::runtime_error when the process cannot start.
  // With `uid` of 0 or more it runs as that user (and the group of the
  // same number), which needs root.
  RunningProcess(const std::vector<std::string>& argv, const std::vector<std::string>& envp,
                 const std::string& cwd, const Streams& streams = {}, int uid = -1);
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Collects output until `done()` holds or the process has ended, for at
  // most `limit`; returns the last value of done().
  bool collect_until(const std::function<bool()>& done, std::chrono::milliseconds limit);
  // Collects output until the process has ended, for at most `limit`;
  // false when it is still running.
  bool wait_exit(std::chrono::milliseconds limit);
  // Waits as wait_exit and kills the process group when it is still running
  // then (timed_out set); the output and status of the whole run.
  Outcome finish(std::chrono::milliseconds limit);

  bool ended() const { return ended_; }
  const Outcome& outcome() const { return outcome_; }  // so far

 private:
  void collect_once(int timeout_ms);

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  bool out_open_ = true, err_open_ = true, ended_ = false;
  Outcome outcome_;
};

// Everything one run needs besides its arguments. HOME defaults to `home`,
// the working directory to `cwd`; both are fresh temporary folders.
class Sandbox {
 public:
  Sandbox();
  std::string home() const { return home_; }
  std::string cwd() const { return cwd_; }
  // Where the program keeps its trend cache in runs of this sandbox.
  std::string trend_cache() const;
  // Runs the program with args to its end; a program still running after a
  // minute is killed. `env` is applied on top of the minimal environment
  // (PATH, HOME=home(), and Wine's and the sanitizers' settings when set).
  Outcome run(const std::vector<std::string>& args, const std::vector<EnvVar>& env = {},
              const Streams& streams = {}) const;
  // Starts the program with the same environment as run and returns at once.
  std::unique_ptr<RunningProcess> start(const std::vector<std::string>& args,
                                        const std::vector<EnvVar>& env = {},
                                        const Streams& streams = {}, int uid = -1) const;
  // Runs as run does, as the user `uid`, who is given the home and working
  // folder and a copy of the program that it can reach wherever the
  // checkout is; needs root.
  Outcome run_as(int uid, const std::vector<std::string>& args) const;
  // Runs `wrapper` (a command and its arguments) as root with the program
  // and `args` after it, the program where `uid` reaches it (-1: root's
  // own), for a wrapper that does what needs root and then becomes `uid`.
  Outcome run_wrapped(const std::vector<std::string>& wrapper, int uid, const std::vector<std::string>& args) const;

 private:
  // Gives `uid` the home, the working folder and a copy of the program
  // (its path is returned) with the leak suppressions, whose options go to
  // `env`.
  std::string hand_to(int uid, std::vector<EnvVar>& env) const;
  std::unique_ptr<RunningProcess> start_program(const std::string& bin,
                                                const std::vector<std::string>& args,
                                                const std::vector<EnvVar>& env,
                                                const Streams& streams, int uid) const;

  TempDir root_;
  std::string home_;
  std::string cwd_;
};

// True when the program runs through a runner (Wine).
bool under_runner();

// The PATH entry for `name`, or `name` itself when it holds a "/" or is not
// found: execve needs a path.
std::string resolve_program(const std::string& name);
