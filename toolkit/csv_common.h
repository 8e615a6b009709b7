// Conventions shared by the CSV logs of the console and the window: UTC
// timestamps and parent directories created on demand.
#pragma once

#include <string>

// The current time in UTC as "%Y-%m-%dT%H:%M:%SZ".
std::string pv_utc_timestamp();

// Creates every missing directory above `path`, one level at a time, ignoring
// failures (the open that follows reports a real problem). A path without a
// separator ("/", and on Windows "\" too) or with its only one in front
// creates nothing; the component "." is skipped.
void pv_make_parent_dirs(const std::string& path);
