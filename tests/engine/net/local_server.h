// A small HTTP or HTTPS server on 127.0.0.1 for tests, on a port the system
// picks. For HTTPS it makes, at start, a fresh certificate authority and a
// server certificate for 127.0.0.1 signed by it (EC P-256 keys, OpenSSL), and
// writes the authority's certificate to a PEM file that the client trusts
// through eng::Net::Settings().caFile; no key is ever stored in the tree.
//
//   testnet::LocalServer server(testnet::LocalServer::Tls::On);
//   server.Route("/api", {200, "application/json", R"({"results":[]})"});
//   eng::Net::Settings().caFile = server.caFile();
//   ... server.url("/api") ... server.Count("/api") ...
//
// Each connection is served on its own thread: one request, one answer,
// then the connection closes. An answer may wait before it is sent (for
// timeouts) or claim a body larger than it sends. Unknown paths get a 404.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

// Answers HTTP requests with canned replies looked up by exact path. The constructor opens the
// socket and starts an accept thread, which hands each connection to a worker; the worker reads
// the request head, records its path, copies the matching reply and sends it. Tests change the
// reply table and read the record while workers run, so both sit behind one mutex. Destruction
// raises a stop flag, then ends the accept thread before the workers.
struct Answer {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    double delaySeconds = 0.0;  // wait before answering
    bool sendLength = true;     // false: no Content-Length, the body ends with the connection
    std::string location = "";  // a Location header (redirects)
};

// Owns the socket, the threads, the TLS context and the certificate file until it is destroyed, so
// it can be neither copied nor moved. Keep it alive while a client uses its url() or caFile().
class LocalServer {
public:
    enum class Tls { Off, On };

    explicit LocalServer(Tls tls) : tls_(tls == Tls::On) {
        // A client that stops reading must not kill the test with SIGPIPE.
        ::signal(SIGPIPE, SIG_IGN);
        // Comes before the accept thread starts, because workers create their TLS sessions from
        // ctx_ without a lock.
        if (tls_) MakeCertificates();
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listen_ < 0) throw std::runtime_error("socket failed");
        int yes = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname below reads back which one it
        // was.
        addr.sin_port = 0;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0)
            throw std::runtime_error("bind/listen on 127.0.0.1 failed");
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket and the TLS context are ready for use.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LocalServer() {
        // The order matters: once the accept thread has ended, no new worker can appear and
        // nothing polls the socket, so it can be closed and the list of workers is final.
        stop_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        ::close(listen_);
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The threads are moved out so that they are joined without the lock; a worker may
            // still need the mutex to look up its answer, and joining while holding it would
            // deadlock.
            workers.swap(workers_);
        }
        for (auto& w : workers) w.join();
        if (ctx_) SSL_CTX_free(ctx_);
        if (!caFile_.empty()) std::filesystem::remove(caFile_);
    }

    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    // "https://127.0.0.1:<port><path>" (or http).
    std::string url(const std::string& path) const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    // The PEM file of the authority that signed the server's certificate.
    const std::string& caFile() const { return caFile_; }

    void Route(const std::string& path, Answer answer) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaces an earlier answer for the same path. A request that has already copied its
        // answer still sends the old one.
        routes_[path] = std::move(answer);
    }
    // Requests received for `path` so far (any path for "").
    int Count(const std::string& path = "") const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Paths are recorded before the answer's delay and whether or not a route exists, so
        // requests still waiting and 404s count too.
        if (path.empty()) return static_cast<int>(log_.size());
        int n = 0;
        for (const auto& p : log_) n += p == path;
        return n;
    }
    std::vector<std::string> Paths() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Returns a copy, in the order the workers recorded the paths.
        return log_;
    }

private:
    void AcceptLoop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // The 20 ms timeout lets the loop notice stop_ even when no client connects; a bare
            // accept would block the destructor's join.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            // Finished threads stay in the list until the destructor joins them.
            workers_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Reads until the end of the request head (or the peer stops).
    template <class Read>
    static std::string ReadHead(Read read) {
        std::string head;
        char buf[2048];
        // The size limit ends a head that never finishes. It is tested before each read, so the
        // result can pass 65536 by up to 2047 bytes.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const int n = read(buf, sizeof buf);
            // Covers a closed connection, an error and a receive timeout; the caller gets whatever
            // has arrived.
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        return head;
    }

    void Serve(int fd) {
        // A silent client makes a receive fail after 5 seconds, also during the TLS handshake, so
        // it cannot hold up the destructor's join for good.
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        SSL* ssl = nullptr;
        if (tls_) {
            ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, fd);
            // A failed handshake, such as a client rejecting the certificate, ends before anything
            // is recorded, so Count() does not include it.
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                ::close(fd);
                return;
            }
        }
        auto read = [&](char* b, int n) { return ssl ? SSL_read(ssl, b, n) : static_cast<int>(::recv(fd, b, n, 0)); };
        auto write = [&](const std::string& s) {
            std::size_t off = 0;
            while (off < s.size()) {
                // Capped so the length fits an int: 40000 bytes go out as 16384, 16384 and 7232 if
                // each call sends its whole chunk. A shorter send just moves the offset by what
                // was taken.
                const int chunk = static_cast<int>(std::min<std::size_t>(s.size() - off, 16384));
                const int n = ssl ? SSL_write(ssl, s.data() + off, chunk)
                                  : static_cast<int>(::send(fd, s.data() + off, chunk, MSG_NOSIGNAL));
                if (n <= 0) return;
                off += static_cast<std::size_t>(n);
            }
        };
        const std::string head = ReadHead(read);
        const std::size_t sp1 = head.find(' ');
        // For "GET /api HTTP/1.1" the spaces are at 3 and 8, which gives the 4 characters "/api"
        // from position 4. A missing first space carries over into sp2, so one test covers both;
        // such a request is closed without an answer.
        const std::size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
        if (sp2 != std::string::npos) {
            const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
            Answer answer{404, "text/plain", "no such path"};
            {
                std::lock_guard<std::mutex> lock(mutex_);
                log_.push_back(path);
                // The match is exact and includes a query string, so "/api?q=1" does not find
                // "/api".
                auto it = routes_.find(path);
                // Copied so the lock is released before the delay; other requests and Route() need
                // not wait for a slow answer.
                if (it != routes_.end()) answer = it->second;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(answer.delaySeconds);
            // Sleeps in short slices so that destroying the server cuts a long delay short; the
            // connection then closes unanswered.
            while (!stop_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!stop_) {
                write(
                    "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
                    "\r\nContent-Type: " + answer.contentType +
                    (answer.sendLength ? "\r\nContent-Length: " + std::to_string(answer.body.size()) : std::string()) +
                    (answer.location.empty() ? std::string() : "\r\nLocation: " + answer.location) +
                    "\r\nConnection: close\r\n\r\n");
                write(answer.body);
            }
        }
        if (ssl) {
            // Sends the TLS closing alert, which lets the client tell a finished body from a cut
            // one; this matters when no Content-Length was sent.
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        ::close(fd);
    }

    static std::string Reason(int status) {
        switch (status) {
            case 200: return "OK";
            case 302: return "Found";
            case 404: return "Not Found";
            case 500: return "Internal Server Error";
            case 503: return "Service Unavailable";
            default: return "Status";
        }
    }

    static EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

    static X509* NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                                long serial) {
        X509* cert = X509_new();
        // Versions count from zero, so 2 means X.509 v3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        // Valid from an hour ago until a day from now, which tolerates small clock differences.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                   0);
        // Without an issuer the certificate names itself and, below, is signed with its own key:
        // that is the authority.
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        auto add = [&](int nid, const char* value) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
            if (ext) {
                // The certificate takes a copy, so the extension is freed here.
                X509_add_ext(cert, ext, -1);
                X509_EXTENSION_free(ext);
            }
        };
        if (ca) {
            add(NID_basic_constraints, "critical,CA:TRUE");
            add(NID_key_usage, "critical,keyCertSign,cRLSign");
            add(NID_subject_key_identifier, "hash");
        } else {
            add(NID_basic_constraints, "critical,CA:FALSE");
            add(NID_key_usage, "critical,digitalSignature");
            add(NID_ext_key_usage, "serverAuth");
            // Clients that connect by address check this entry, not the common name.
            add(NID_subject_alt_name, "IP:127.0.0.1");
            // Taken from the issuer's subject key identifier, so the authority must have been made
            // first, with its "hash" extension.
            add(NID_authority_key_identifier, "keyid");
        }
        // Signing comes last because the signature covers everything set above.
        X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
        return cert;
    }

    void MakeCertificates() {
        EVP_PKEY* caKey = NewKey();
        X509* caCert = NewCertificate(caKey, "Test Authority", nullptr, nullptr, true, 1);
        EVP_PKEY* serverKey = NewKey();
        X509* serverCert = NewCertificate(serverKey, "127.0.0.1", caCert, caKey, false, 2);
        if (!caKey || !caCert || !serverKey || !serverCert) throw std::runtime_error("making test certificates failed");

        static std::atomic<int> counter{0};
        // The process id separates test processes running at once, the counter separates servers
        // within one process.
        caFile_ = (std::filesystem::temp_directory_path() /
                   ("net_test_ca_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".pem"))
                      .string();
        FILE* f = std::fopen(caFile_.c_str(), "w");
        if (!f) throw std::runtime_error("cannot write the test authority's certificate");
        PEM_write_X509(f, caCert);
        std::fclose(f);

        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, serverCert);
        SSL_CTX_use_PrivateKey(ctx_, serverKey);
        if (SSL_CTX_check_private_key(ctx_) != 1) throw std::runtime_error("test server key does not fit");
        // The context holds its own references to the certificate and key, so the local ones can
        // go.
        X509_free(serverCert);
        EVP_PKEY_free(serverKey);
        X509_free(caCert);
        EVP_PKEY_free(caKey);
    }

    bool tls_;
    SSL_CTX* ctx_ = nullptr;
    std::string caFile_;
    int listen_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it while the accept thread and the workers read it
    // without the mutex.
    std::atomic<bool> stop_{false};
    std::thread acceptor_;
    // Guards workers_, routes_ and log_; mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::map<std::string, Answer> routes_;
    std::vector<std::string> log_;
};

}  // namespace testnet
