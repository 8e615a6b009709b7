// How many CPUs this process may keep busy, which is how many threads may
// share a scan.
#pragma once

#include <cstddef>
#include <string>

// The CPUs of this process's affinity mask, cut to the CPU quota of its
// cgroup and of every cgroup above it (a container given 2 CPUs of 64
// gets 2); at least 1.
size_t usable_cpus();

// The CPUs a cgroup's quota grants, rounded up: from the unified
// hierarchy's "cpu.max" ("200000 100000" is 2; "max 100000" none), or from
// the first version's "cpu.cfs_quota_us" and "cpu.cfs_period_us" ("-1":
// none). 0 where there is no quota or the text is none.
size_t cpus_of_cpu_max(const std::string& text);
size_t cpus_of_cfs(const std::string& quota, const std::string& period);
