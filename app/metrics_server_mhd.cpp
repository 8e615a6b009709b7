#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "console_run.h"
#include "metrics_server.h"
#include "mhd_library.h"

namespace {

// What one client may cost: the server holds at most kConnections at once,
// kPerAddress of them from one address, each in a fixed pool of
// kRequestBytes (a longer request is refused), and drops one that stays
// silent for kIdleSeconds, whether it is slow to send its request, slow to
// read the answer or gone without closing.
constexpr unsigned kConnections = 64;
constexpr unsigned kPerAddress = 16;
constexpr size_t kRequestBytes = 32 * 1024;
constexpr unsigned kIdleSeconds = 10;
// A scrape waits for its scan in one of these threads; the others go on
// serving everyone else.
constexpr unsigned kThreads = 4;

const char kHomePage[] =
    "<!DOCTYPE html>\n"
    "<html><head><meta charset=\"utf-8\"><title>quorvel</title></head>\n"
    "<body><h1>quorvel</h1>\n"
    "<p>Open file descriptors of the busiest processes, as Prometheus text: "
    "<a href=\"/metrics\">/metrics</a></p>\n"
    "</body></html>\n";

// Scrapes that arrive while a scan runs take its result instead of starting
// their own, so a burst of scrapers costs one scan.
struct SharedScan {
  const ScanOptions* options = nullptr;
  const char* root = nullptr;
  std::mutex mu;
  std::condition_variable done;
  bool running = false;
  unsigned long finished = 0;  // scans completed so far
  Result last;
};

Result scan_for_scrape(SharedScan& s) {
  std::unique_lock<std::mutex> lock(s.mu);
  if (s.running) {
    const unsigned long seen = s.finished;
    s.done.wait(lock, [&] { return s.finished != seen; });
    return s.last;
  }
  s.running = true;
  lock.unlock();
  Result r = scrape_once(*s.options, s.root);
  lock.lock();
  s.last = r;
  s.running = false;
  ++s.finished;
  s.done.notify_all();
  return r;
}

MHD_Result reply(MHD_Connection* c, unsigned status, const std::string& body, const char* type,
                 bool allow = false) {
  MHD_Response* response =
      g_mhd.MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  g_mhd.MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
  if (allow) g_mhd.MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
  const MHD_Result queued = g_mhd.MHD_queue_response(c, status, response);
  g_mhd.MHD_destroy_response(response);
  return queued;
}

// The library calls this once the headers are in, and again once the body
// is: an answer queued at the first call ends the connection after it (the
// library cannot tell where the next request begins), so a request that
// can be kept alive, one without a body, is answered at the second.
MHD_Result answer(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                  const char*, size_t*, void** request) {
  const char* text = "text/plain; charset=utf-8";
  const bool readable = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 || std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
  const bool body = g_mhd.MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH) ||
                    g_mhd.MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
  static int headers_seen;
  if (readable && !body && *request == nullptr) {
    *request = &headers_seen;
    return MHD_YES;
  }
  if (!readable) return reply(c, MHD_HTTP_METHOD_NOT_ALLOWED, "method not allowed\n", text, true);
  if (std::strcmp(url, "/") == 0) return reply(c, MHD_HTTP_OK, kHomePage, "text/html; charset=utf-8");
  if (std::strcmp(url, "/metrics") != 0) return reply(c, MHD_HTTP_NOT_FOUND, "not found\n", text);
  const Result r = scan_for_scrape(*static_cast<SharedScan*>(cls));
  if (r.code != 0) {
    std::string lines;
    for (const std::string& line : r.err) lines += line + "\n";
    return reply(c, MHD_HTTP_INTERNAL_SERVER_ERROR, lines, text);
  }
  return reply(c, MHD_HTTP_OK, r.out, "text/plain; version=0.0.4; charset=utf-8");
}

int fail(const std::string& line) {
  std::fprintf(stderr, "quorvel: error: %s\n", line.c_str());
  return 2;
}

// The address as the user wrote it, for messages.
std::string shown_address(const FleetOptions& f) {
  const bool v6 = f.listen_host.find(':') != std::string::npos;
  return (v6 ? "[" + f.listen_host + "]" : f.listen_host) + ":" + std::to_string(f.listen_port);
}

// A listening socket of our own rather than the library's, so that a port
// taken or a privileged port is said with the system's reason.
int listen_socket(const FleetOptions& f, int& family, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(f.listen_host.c_str(), std::to_string(f.listen_port).c_str(), &hints, &found) != 0) {
    error = "invalid --listen address '" + f.listen_host + "' (want an IP address)";
    return -1;
  }
  family = found->ai_family;
  int s = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  if (s < 0 || setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(s, found->ai_addr, found->ai_addrlen) != 0 || listen(s, SOMAXCONN) != 0) {
    error = "cannot listen on " + shown_address(f) + ": " + std::strerror(errno);
    if (s >= 0) close(s);
    s = -1;
  }
  freeaddrinfo(found);
  return s;
}

}  // namespace

int serve_metrics(const ScanOptions& o, const char* proc_root) {
  // The library before the socket: a run that cannot serve binds nothing.
  std::string error;
  if (!load_mhd(error)) return fail("--listen: " + error);
  // The signals wait for this thread alone: the server's threads, started
  // below, inherit the mask.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a client gone mid-answer is the library's to see, not a signal

  int family = AF_INET;
  const int s = listen_socket(o.fleet, family, error);
  if (s < 0) return fail(error);
  SharedScan shared;
  shared.options = &o;
  shared.root = proc_root;
  const unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | (family == AF_INET6 ? MHD_USE_IPv6 : 0);
  MHD_Daemon* daemon = g_mhd.MHD_start_daemon(
      flags, 0, nullptr, nullptr, &answer, &shared, MHD_OPTION_LISTEN_SOCKET, s,
      MHD_OPTION_THREAD_POOL_SIZE, kThreads, MHD_OPTION_CONNECTION_LIMIT, kConnections,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, kPerAddress, MHD_OPTION_CONNECTION_MEMORY_LIMIT, kRequestBytes,
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_END);
  if (!daemon) {
    close(s);
    return fail("cannot start the HTTP server on " + shown_address(o.fleet));
  }
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  g_mhd.MHD_stop_daemon(daemon);  // closes the listening socket too
  return 0;
}
