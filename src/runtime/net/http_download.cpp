/*
 * Fetches one URL into a local file through libcurl's multi interface, moved on in slices by the
 * caller. start() replaces all state with a fresh Impl, checks that the target folder can take a
 * new file, and registers one easy handle on a multi handle with onData as its write callback.
 * step() runs curl outside the baton. onData, called from inside those curl calls, records the
 * status, creates the file on the first block of a non-error response, converts line ends and
 * enforces the size bound by setting flags on the Impl. When curl reports the transfer done,
 * step() turns those flags and curl's result into one failure text, and end() releases the handles
 * and the file.
 */
#include "runtime/net/http_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <vector>

#include "runtime/error/error.h"
#include "runtime/error/system_error.h"
#include "runtime/files/file_util.h"
#include "runtime/files/folder.h"
#include "runtime/thread/thread.h"

namespace rt {

namespace {

// curl_global_init runs once per process, from whichever HttpDownload is constructed first, even
// when several threads construct them at once.
std::once_flag curlInit;

// libcurl's failures in the words the program has always shown for them.
std::string curlText(CURLcode code) {
    // Several codes share one text, and any code not listed here, including ones newer libcurl
    // versions add, becomes "Unknown Error".
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unrecognized Scheme : Please check the URL name";
    case CURLE_URL_MALFORMAT: return "Invalid URL";
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return "Service Name Not Resolved";
    case CURLE_COULDNT_CONNECT: return "Cannot connect";
    case CURLE_OPERATION_TIMEDOUT: return "Timeout";
    case CURLE_TOO_MANY_REDIRECTS: return "Redirect Failed";
    case CURLE_WEIRD_SERVER_REPLY: return "Invalid HTTP Server Response";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return "Connection Aborted";
    case CURLE_GOT_NOTHING: return "Connection Reset";
    case CURLE_PEER_FAILED_VERIFICATION: return "Sec Cert CN Invalid";
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return "Invalid CA Cert";
    case CURLE_LOGIN_DENIED: return "Login Failure";
    case CURLE_OUT_OF_MEMORY: return "Out of handles";
    case CURLE_ABORTED_BY_CALLBACK: return "Operation Canceled";
    case CURLE_WRITE_ERROR: return "Error writing the file";
    case CURLE_FILESIZE_EXCEEDED: return "File larger than expected";
    default: return "Unknown Error";
    }
}

}  // namespace

// Each byte is taken as unsigned, so bytes of 0x80 and above are escaped rather than passed to
// isalnum as negative values. For example, '/' (0x2F) gives kHex[2] and kHex[15], which is "%2F".
std::string urlPathEscaped(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// onData (called by curl) writes status, fd, written and the failure flags; step() reads them once
// curl reports the transfer done.
struct HttpDownload::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Stays -1 until the first data block of a non-error response, or until step() creates an
    // empty file at the end.
    int fd = -1;
    std::string path;
    bool lineEnds = false;
    // 0 means no bound.
    std::uint64_t maxBytes = 0;
    bool tooLarge = false;
    bool ended = false;  // by itself, not cancelled
    // Carried from one callback block to the next, so a CR ending one block and an LF starting the
    // next are not given a second CR.
    bool lastWasCr = false;
    // True until start(), so step() on an object that was never started returns at once and
    // finished() reports true.
    bool done = true;
    bool failed = false;
    bool writeFailed = false;
    int writeErrno = 0;
    long status = 0;
    std::uint64_t written = 0;
    std::string error;
    // Reused for every block so the converted copy is not allocated again each time.
    std::vector<char> converted;

    ~Impl() { end(); }

    // The easy handle leaves the multi handle before either is cleaned up, and the header list is
    // freed only after the handle that refers to it. Each member is reset, so calling end() again
    // (from cancel, step and the destructor) does nothing.
    void end() {
        if (easy) {
            if (multi) curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        if (headers) {
            curl_slist_free_all(headers);
            headers = nullptr;
        }
        if (fd >= 0) {
            // close() can report a write error the kernel deferred. It counts only when nothing
            // has failed yet, so an earlier reason is kept.
            if (::close(fd) != 0 && !failed) fail(localText("Error writing", errno));
            fd = -1;
        }
    }

    // A failure of the local file, naming it and the system's reason.
    std::string localText(const char* what, int e) const { return std::string(what) + " " + path + ": " + systemErrorText(e); }

    // The local file, once the server sends it.
    bool create() {
        // O_TRUNC replaces any file already at the path. 0644 is then narrowed by the process
        // umask.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) return true;
        // errno is saved now because the transfer is only stopped here (onData returns 0), and
        // step() builds the message later.
        writeFailed = true;
        writeErrno = errno;
        return false;
    }

    // The first reason wins. Later calls still mark the transfer failed and done but keep the
    // earlier text.
    void fail(const std::string& why) {
        if (!failed) error = why;
        failed = true;
        done = true;
    }

    // Data from the server. An error status sends its page here too: it is not written.
    static size_t onData(char* data, size_t size, size_t n, void* self) {
        Impl& d = *static_cast<Impl*>(self);
        const size_t len = size * n;
        // Asked once, on the first block. Later blocks of the same transfer reuse the code.
        if (d.status == 0) curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &d.status);
        // Returning the full length consumes the error page without aborting. Curl then finishes
        // normally and step() reports the status.
        if (d.status >= 400) return len;
        // Returning 0 makes curl end the transfer with CURLE_WRITE_ERROR; step() checks
        // writeFailed first so the message names the file.
        if (d.fd < 0 && !d.create()) return 0;
        const char* out = data;
        size_t outLen = len;
        if (d.lineEnds) {
            d.converted.clear();
            for (size_t i = 0; i < len; ++i) {
                // Example: the block "a\nb\r\nc" is written as "a\r\nb\r\nc", and outLen grows
                // from 6 to 7.
                if (data[i] == '\n' && !d.lastWasCr) d.converted.push_back('\r');
                d.converted.push_back(data[i]);
                d.lastWasCr = data[i] == '\r';
            }
            out = d.converted.data();
            outLen = d.converted.size();
        }
        // The bound counts bytes on disk after conversion. Example: with maxBytes 100, written 90
        // and a 20-byte block, 110 > 100, so nothing of the block is written and the file keeps 90
        // bytes.
        if (d.maxBytes && d.written + outLen > d.maxBytes) {
            d.tooLarge = true;
            return 0;  // ends the transfer before the file grows past its bound
        }
        // writeAll returns 0 on success, otherwise the errno.
        if (const int e = writeAll(d.fd, out, outLen)) {
            d.writeFailed = true;
            d.writeErrno = e;
            return 0;  // ends the transfer with a write error
        }
        d.written += outLen;
        // Curl expects back the length it passed, not the converted length; any other count ends
        // the transfer as an error.
        return len;
    }
};

// Creating an Impl here lets finished() and the other queries work before start(): a fresh Impl
// reports done.
HttpDownload::HttpDownload() : impl_(std::make_unique<Impl>()) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpDownload::~HttpDownload() = default;

bool HttpDownload::start(const HttpRequest& request) {
    // Each start() discards the previous Impl. Its destructor releases the old handles and file,
    // and any earlier error, status and count are gone.
    impl_ = std::make_unique<Impl>();
    Impl& d = *impl_;
    d.lineEnds = request.lineEnds;
    d.done = false;
    d.path = absolutePath(request.path);
    d.maxBytes = request.maxBytes;
    // The file is made only when the server sends it, but a place where it cannot be made is
    // known now, before anything is asked for.
    const std::string::size_type slash = d.path.rfind('/');
    // Example: "/inst/x.lst" gives "/inst", while "/x.lst" (slash at 0) gives "/".
    const std::string folder = slash == 0 ? std::string("/") : d.path.substr(0, slash);
    // Creating an entry in a folder needs both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        d.fail(d.localText("Error creating", errno));
        return false;
    }
    d.easy = curl_easy_init();
    d.multi = curl_multi_init();
    // fail() also sets done, so finished() is true after a false return.
    if (!d.easy || !d.multi) {
        d.fail("Out of handles");
        return false;
    }
    // curl_slist_append returns the list's head; starting from nullptr it makes a new list.
    d.headers = curl_slist_append(d.headers, "Cache-Control: no-cache");
    d.headers = curl_slist_append(d.headers, "Pragma: no-cache");
    curl_easy_setopt(d.easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(d.easy, CURLOPT_HTTPHEADER, d.headers);
    curl_easy_setopt(d.easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(d.easy, CURLOPT_MAXREDIRS, 10L);
    // Both the first request and every redirect are limited to http and https.
    curl_easy_setopt(d.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(d.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(d.easy, CURLOPT_CONNECTTIMEOUT, 15L);
    // A transfer that moves fewer than 1 byte a second for 30 s ends with CURLE_OPERATION_TIMEDOUT
    // ("Timeout").
    curl_easy_setopt(d.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(d.easy, CURLOPT_LOW_SPEED_TIME, 30L);
    // Curl then uses no signals for its timeouts, as is required when it runs off the main thread.
    curl_easy_setopt(d.easy, CURLOPT_NOSIGNAL, 1L);
    // An announced length above the bound fails before any data with CURLE_FILESIZE_EXCEEDED.
    // Growth from line-end conversion is caught in onData.
    if (d.maxBytes) curl_easy_setopt(d.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(d.maxBytes));
    curl_easy_setopt(d.easy, CURLOPT_WRITEFUNCTION, &Impl::onData);
    // The callback gets this Impl. It stays valid because a new start() cleans up this handle
    // before freeing the Impl.
    curl_easy_setopt(d.easy, CURLOPT_WRITEDATA, &d);
    if (curl_multi_add_handle(d.multi, d.easy) != CURLM_OK) {
        d.fail("Out of handles");
        return false;
    }
    return true;
}

void HttpDownload::step(int ms) {
    Impl& d = *impl_;
    // Once failed, completed or cancelled, step() does nothing.
    if (d.done) return;
    int running = 0;
    {
        // The network may keep us waiting: other windows go on meanwhile.
        WaitOutside outside;
        // Poll waits at most ms and only while the transfer still runs. The second perform handles
        // whatever woke the poll.
        curl_multi_perform(d.multi, &running);
        if (running) {
            curl_multi_poll(d.multi, nullptr, 0, ms, nullptr);
            curl_multi_perform(d.multi, &running);
        }
    }
    int left = 0;
    // The multi handle holds only this easy handle, so its first DONE message ends the transfer.
    while (CURLMsg* m = curl_multi_info_read(d.multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        // Read again here because no data block may have arrived, as for an empty body or an error
        // status without a page.
        curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &d.status);
        // The order matters. A size bound or write failure hit in onData also gives curl a non-OK
        // result, and checking the flags first gives the local reason instead of curl's. The fd
        // tells whether creating the file or writing to it failed.
        if (d.tooLarge) d.fail("File larger than expected");
        else if (d.writeFailed) d.fail(d.localText(d.fd < 0 ? "Error creating" : "Error writing", d.writeErrno));
        else if (m->data.result != CURLE_OK) d.fail(curlText(m->data.result));
        else if (d.status == 404 || d.status == 410) d.fail("File not found on server");
        else if (d.status >= 400) d.fail("The server answered " + std::to_string(d.status));
        // An empty file is a file too.
        else if (d.fd < 0 && !d.create()) d.fail(d.localText("Error creating", d.writeErrno));
        // ended is set on failure too; whole() also requires that nothing failed. end() then
        // closes the file, and a failing close can still mark the transfer failed.
        d.ended = true;
        d.done = true;
        d.end();
        return;
    }
}

// Sets done but not ended, so whole() stays false. Bytes already written stay in the file.
void HttpDownload::cancel() {
    impl_->done = true;
    impl_->end();
}

bool HttpDownload::finished() const { return impl_->done; }
bool HttpDownload::failed() const { return impl_->failed; }
bool HttpDownload::whole() const { return impl_->ended && !impl_->failed; }
std::uint64_t HttpDownload::bytesWritten() const { return impl_->written; }
long HttpDownload::httpStatus() const { return impl_->status; }
const std::string& HttpDownload::errorText() const { return impl_->error; }

}  // namespace rt
