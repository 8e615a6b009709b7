/*
 * Recognises and parses "--listen" and "--proc-root", then judges them against the rest of the
 * command line. is_fleet_option has to accept an argument before parse_fleet_option sees it,
 * because the parser takes whatever is not "--listen" for "--proc-root". Each refusal goes through
 * fail, so the error line and exit code end up in the caller's Result. fleet_fits reads the
 * finished ScanOptions, as an option that clashes may come later than the fleet option itself.
 */
#include "fleet_options.h"

#include "option_words.h"
#include "scan_options.h"

namespace {

// The result is false in every case, so a caller can record the error and leave with one return
// statement.
bool fail(Result& r, const std::string& line) {
  r.err.push_back("quorvel: error: " + line);
  r.code = 2;
  return false;
}

// "[ADDR:]PORT", the address in brackets where it holds colons (IPv6). The
// address itself is checked by whoever binds it.
bool listen_address(const std::string& text, FleetOptions& o) {
  // The host starts from the value already in `o`, so a bare "9100" changes the port and keeps the
  // address.
  std::string host = o.listen_host, port = text;
  if (!text.empty() && text[0] == '[') {
    // For "[::1]:9100" the "]:" is found at 4, which gives the host "::1" and the port "9100". A
    // bracketed address without a port is refused.
    const size_t close = text.find("]:");
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    // The split is at the last colon, so "::1:9100" would leave "::1" as its host; the colon still
    // in it shows that the split is ambiguous.
    if (host.find(':') != std::string::npos) return false;  // IPv6 wants its brackets
  }
  // At most five digits reach std::stoi, so it can neither throw nor overflow: 99999 is the
  // largest value, and the range test below refuses it. ":9100" fails here for its empty host.
  if (host.empty() || port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int number = std::stoi(port);
  if (number < 1 || number > 65535) return false;
  // Both fields are written only after every test has passed, so a refused value leaves `o` as it
  // was.
  o.listen_host = host;
  o.listen_port = number;
  return true;
}

}  // namespace

bool is_fleet_option(const std::string& arg) {
  return is_option(arg, "--proc-root") || is_option(arg, "--listen");
}

bool parse_fleet_option(const std::vector<std::string>& args, size_t& i, FleetOptions& o, Result& r) {
  std::string value;
  if (is_option(args[i], "--listen")) {
    // 8 is the length of "--listen", as 11 below is that of "--proc-root"; a renamed option needs
    // its number changed too.
    if (!take_value(args, i, 8, value)) return fail(r, "--listen needs [ADDR:]PORT");
    if (!listen_address(value, o))
      return fail(r, fmt("invalid --listen '%s' (want [ADDR:]PORT, PORT 1 to 65535)", value.c_str()));
    return true;
  }
  // An empty directory is refused because an empty proc_root already stands for the option not
  // being given.
  if (!take_value(args, i, 11, value) || value.empty()) return fail(r, "--proc-root needs a directory");
  o.proc_root = value;
  return true;
}

bool fleet_fits(const ScanOptions& o, Result& r) {
  // The handle table is no folder: a root cannot stand for it.
  if (!o.fleet.proc_root.empty() && o.leak.handles) return fail(r, "--proc-root cannot go with --handles");
  // Zero can only mean that "--listen" was not given, since listen_address accepts no port below
  // 1.
  if (o.fleet.listen_port == 0) return true;
  // The first match wins, so "--trend --check" is reported as a clash with "--trend" alone. The
  // format counts only when it was given explicitly; a default other than prom is no conflict.
  const char* other = !o.textfile.empty()                                    ? "--textfile"
                      : o.format_given && o.format != OutputFormat::kProm ? "--format other than prom"
                      : o.trend                                             ? "--trend"
                      : o.selftest                                          ? "--selftest"
                      : o.leak.watch > 0                                    ? "--watch"
                      : o.leak.check                                        ? "--check"
                      : o.leak.fds_pid                                      ? "--fds"
                      : o.leak.trace_pid                                    ? "--trace"
                      : !o.logging.empty()                                  ? "--logging"
                                                                            : nullptr;
  return !other || fail(r, fmt("--listen cannot go with %s", other));
}

// The default address and port range in the texts are typed out by hand, so a change to the
// initial listen_host has to be repeated here.
const char kFleetHelp[] =
    "fleet:\n"
    "  --proc-root DIR        scan the process table mounted at DIR (default /proc)\n"
    "  --listen [ADDR:]PORT   serve the prom text at http://ADDR:PORT/metrics until SIGINT or\n"
    "                         SIGTERM (ADDR default 127.0.0.1; Linux builds with libmicrohttpd)\n";
