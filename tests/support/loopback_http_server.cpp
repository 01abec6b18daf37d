#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fixture {

namespace {

using Clock = std::chrono::steady_clock;

// A connection that makes no progress for this long is dropped.
constexpr auto kIdle = std::chrono::seconds(5);
// A stalled answer holds its connection at most this long.
constexpr auto kStallLimit = std::chrono::seconds(60);
// serve checks this before each read of up to 2 KiB, so a head with no blank line is dropped once
// it passes roughly 16 KiB.
constexpr std::size_t kMaxRequest = 16 * 1024;
constexpr int kSlice = 50;  // ms between looks at the stop flag

// Each byte goes through unsigned char first, because tolower of a negative char is undefined;
// used to compare header names without regard to case.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only a '%' followed by two hex digits is decoded: "/a%20b" becomes "/a b", while "%zz" or a
// trailing "%2" stay as written.
std::string percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Waits until the socket is ready for `events` or the server stops; false on stop or when
// nothing happened within `limit`.
bool waitFor(int fd, short events, const std::atomic<bool>& stopping, Clock::duration limit) {
    // The limit runs from the first call, so empty slices and EINTR do not extend it; any poll
    // event, an error or a hang-up included, counts as ready and is left for the following recv or
    // send to report.
    const auto until = Clock::now() + limit;
    while (!stopping.load()) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, kSlice);
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
        if (Clock::now() >= until) return false;
    }
    return false;
}

// Non-blocking sends after each wait, advancing over partial writes; MSG_NOSIGNAL makes a closed
// client an error return rather than SIGPIPE. False on stop or after 5 s with no room to write.
bool sendAll(int fd, const char* data, std::size_t size, const std::atomic<bool>& stopping) {
    while (size > 0) {
        if (!waitFor(fd, POLLOUT, stopping, kIdle)) return false;
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool sendAll(int fd, const std::string& s, const std::atomic<bool>& stopping) {
    return sendAll(fd, s.data(), s.size(), stopping);
}

// Ends the connection with a FIN rather than a reset: our side is shut first, then what the
// client still sends is read away for a moment.
void closeGently(int fd) {
    ::shutdown(fd, SHUT_WR);
    // Reads at most 20 times, each waiting up to 50 ms, so a client that keeps sending holds the
    // thread about a second at most.
    char buf[512];
    for (int i = 0; i < 20; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kSlice) <= 0) break;
        if (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) break;
    }
    ::close(fd);
}

// Each header in extra must end with "\r\n"; the last "\r\n" here ends the head. Content-Length is
// whatever the caller passes, which the faulty answers set to the full body even when they send
// less.
std::string head(int status, const char* reason, std::size_t length, const std::string& extra = {}) {
    std::ostringstream s;
    s << "HTTP/1.1 " << status << ' ' << reason << "\r\n"
      << "Content-Length: " << length << "\r\n"
      << "Connection: close\r\n"
      << extra << "\r\n";
    return s.str();
}

}  // namespace

// Returns the value of the first header whose name matches without regard to case, with leading
// spaces removed; a missing header and an empty one both give "".
std::string HttpRequestSeen::header(const std::string& name) const {
    const std::string want = lower(name);
    for (const std::string& h : headers) {
        const std::size_t colon = h.find(':');
        if (colon == std::string::npos || lower(h.substr(0, colon)) != want) continue;
        std::size_t v = colon + 1;
        while (v < h.size() && h[v] == ' ') ++v;
        return h.substr(v);
    }
    return {};
}

// Port 0 lets the kernel pick a port, and getsockname reads it back. On any failure the socket is
// closed and no thread starts.
LoopbackHttpServer::LoopbackHttpServer(std::string folder) : folder_(std::move(folder)) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;  // a free port
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    listener_ = fd;
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// None erases the entry, so each path has at most one fault.
void LoopbackHttpServer::fault(const std::string& path, HttpFault how) {
    std::lock_guard lock(mutex_);
    if (how == HttpFault::None) faults_.erase(path);
    else faults_[path] = how;
}

// Matched against the request path with the query removed, before any file lookup.
void LoopbackHttpServer::redirect(const std::string& from, const std::string& to) {
    std::lock_guard lock(mutex_);
    redirects_[from] = to;
}

std::vector<HttpRequestSeen> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> LoopbackHttpServer::paths() const {
    std::vector<std::string> out;
    for (const HttpRequestSeen& r : requests()) out.push_back(r.path);
    return out;
}

void LoopbackHttpServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// The acceptor is joined before the listener is closed, so acceptLoop never polls a closed
// descriptor. Connection threads are swapped out under the lock and joined outside it, because
// serve takes mutex_ too. A second call finds nothing left to join.
void LoopbackHttpServer::stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (std::thread& t : connections) t.join();
}

void LoopbackHttpServer::acceptLoop() {
    while (!stopping_.load()) {
        pollfd p{listener_, POLLIN, 0};
        // A slice with no connection just loops back to look at the stop flag.
        if (::poll(&p, 1, kSlice) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::serve(int fd) {
    // The request head.
    std::string in;
    // Reads until the blank line that ends the head; a body sent after it is never read.
    std::size_t end = std::string::npos;
    while (end == std::string::npos) {
        if (in.size() > kMaxRequest || !waitFor(fd, POLLIN, stopping_, kIdle)) {
            ::close(fd);
            return;
        }
        char buf[2048];
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            ::close(fd);
            return;
        }
        if (n > 0) in.append(buf, static_cast<std::size_t>(n));
        end = in.find("\r\n\r\n");
    }
    HttpRequestSeen req;
    {
        std::istringstream lines(in.substr(0, end));
        std::string line;
        std::getline(lines, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream first(line);
        first >> req.method >> req.target;
        // The path drops the query, so "/x?a=1" matches faults and redirects set for "/x".
        req.path = req.target.substr(0, req.target.find('?'));
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) req.headers.push_back(line);
        }
    }
    HttpFault how = HttpFault::None;
    std::string location;
    {
        std::lock_guard lock(mutex_);
        // Recorded before any fault applies, so even NoAnswer requests show in requests().
        requests_.push_back(req);
        if (auto f = faults_.find(req.path); f != faults_.end()) how = f->second;
        if (auto r = redirects_.find(req.path); r != redirects_.end()) location = r->second;
    }

    if (how == HttpFault::NoAnswer) {
        closeGently(fd);
        return;
    }
    if (!location.empty()) {
        // A location starting with '/' becomes a full URL on this server. A redirect wins over
        // every fault except NoAnswer.
        if (location.front() == '/') location = url(location);
        sendAll(fd, head(302, "Found", 0, "Location: " + location + "\r\n"), stopping_);
        closeGently(fd);
        return;
    }

    std::string body;
    bool found = false;
    const std::string path = percentDecoded(req.path);
    // Only a GET for a path starting with '/' and, after decoding, without ".." is looked up in
    // the folder; "%2e%2e" is caught as well.
    if (how != HttpFault::NotFound && req.method == "GET" && !path.empty() && path.front() == '/' &&
        path.find("..") == std::string::npos) {
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::path(folder_) / path.substr(1);
        if (std::filesystem::is_regular_file(file, ec)) {
            std::ifstream f(file, std::ios::binary);
            body.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            found = static_cast<bool>(f) || f.eof();
        }
    }
    if (!found) {
        const std::string page = "<html><body><h1>404 Not Found</h1></body></html>\n";
        sendAll(fd, head(404, "Not Found", page.size(), "Content-Type: text/html\r\n") + page, stopping_);
        closeGently(fd);
        return;
    }

    if (how == HttpFault::Endless) {
        const std::string open = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\n";
        // An empty body becomes "\n" so the loop always has bytes to send.
        if (body.empty()) body = "\n";
        const auto until = Clock::now() + kStallLimit;
        // No Content-Length: the body repeats for up to 60 s, until a send fails or the server
        // stops.
        bool going = sendAll(fd, open, stopping_);
        while (going && Clock::now() < until) going = sendAll(fd, body, stopping_);
        ::close(fd);
        return;
    }
    // For a 10-byte body the head still says 10, but OneByteShort sends 9 and CloseMidBody and
    // Stall send 5.
    std::size_t send = body.size();
    if (how == HttpFault::OneByteShort && send > 0) send -= 1;
    if (how == HttpFault::CloseMidBody || how == HttpFault::Stall) send /= 2;
    if (how == HttpFault::SlowLines) send = 0;  // sent below, a line at a time
    if (!sendAll(fd, head(200, "OK", body.size(), "Content-Type: application/octet-stream\r\n"), stopping_) ||
        !sendAll(fd, body.data(), send, stopping_)) {
        ::close(fd);
        return;
    }
    if (how == HttpFault::SlowLines) {
        std::size_t at = 0;
        bool going = true;
        while (going && at < body.size()) {
            // When no newline is left, find gives npos and npos + 1 wraps to 0, so end == 0 marks
            // the last piece, sent through to the end. For "ab\ncd": "ab\n" first, then "cd".
            const std::size_t end = std::min(body.size(), body.find('\n', at) + 1);
            going = sendAll(fd, body.data() + at, (end == 0 ? body.size() : end) - at, stopping_);
            at = end == 0 ? body.size() : end;
            const auto until = Clock::now() + std::chrono::milliseconds(kSlowLinePauseMs);
            while (going && !stopping_.load() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        closeGently(fd);
        return;
    }
    if (how == HttpFault::Stall) {
        // Silent until the client hangs up or the server stops.
        const auto until = Clock::now() + kStallLimit;
        char buf[512];
        // After half the body, reads and discards whatever the client sends until it hangs up, an
        // error, 60 s or stop.
        while (Clock::now() < until && waitFor(fd, POLLIN, stopping_, kStallLimit)) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
        }
        ::close(fd);
        return;
    }
    // Full answers and CloseMidBody and OneByteShort end with the FIN close.
    closeGently(fd);
}

}  // namespace fixture
