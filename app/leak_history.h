// What the leak panel shows: the top processes' counts over the window's
// last scans, kept in memory (no other run's cache disturbs them), and the
// kinds of the top process's descriptors.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "quorvel.h"

// How many processes the chart follows, and how many scans back.
constexpr size_t kChartProcesses = 5;
constexpr int kChartScans = 120;

// One scan as the panel takes it: the top processes, most descriptors
// first, with their names and limits, and the top one's kinds line.
struct LeakSample {
  std::vector<Proc> top;
  std::string top_kinds;  // "types: 3 socket, 1 pipe", or empty without a process
};

// The sample of the process table at `proc_root`.
LeakSample take_leak_sample(const char* proc_root);

struct LeakTrack {
  std::string name;
  std::vector<int> scans;  // the scan numbers it was seen in, oldest first
  std::vector<long> counts;
  std::vector<double> seconds;  // when each was taken
  int limit = 0;  // the soft limit last seen; 0: none
};

struct LeakHistory {
  int scans = 0;  // scans recorded so far
  std::map<int, LeakTrack> by_pid;
  LeakSample last;
};

// Adds a scan taken `seconds` after some fixed start; points older than
// kChartScans scans go, and so do processes left without any.
void record_scan(LeakHistory& h, LeakSample sample, double seconds);

// Descriptors a minute over the track's points; false with fewer than two
// points or no time between them.
bool rate_per_minute(const LeakTrack& t, double& rate);

// The legend of a track: name, pid, current count, rate and the time until
// its soft limit at that rate ("-" without), fitted for the fixed font.
std::string legend_line(int pid, const LeakTrack& t);
