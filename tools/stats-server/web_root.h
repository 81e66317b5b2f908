#pragma once
// The browser build's files, served from a folder at /play/, and the cross-origin rules
// for the game's own requests when its page comes from another origin.
//
// Files: GET and HEAD of /play/PATH answer the file PATH under the folder (/play/ and
// any folder's path: its index.html; /play is sent on to /play/). A path that leaves the
// folder ("..", a link that points outside it) or names a hidden file is refused with
// 403; a file that is not there, 404. Content types by extension (.wasm is
// application/wasm). A client that accepts gzip gets the compressible files gzip-ed
// (kept compressed in memory until the file changes). The names are not versioned, so
// every answer carries Cache-Control: no-cache with an ETag and Last-Modified; a
// revalidation with If-None-Match or If-Modified-Since that still holds gets 304.
//
// Cross origin: an allowed Origin (any loopback origin, and those given with
// --allow-origin; "*" allows every origin) gets Access-Control-Allow-Origin on the game's
// answers, and the preflight (OPTIONS) of a GET with the game's own headers (vd,
// X-Request-Id) is answered 204; any other preflight gets 403 without the allow headers.
#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace stats_server {

// What /play/zentrix-serving.json answers: the game's addresses as paths on the page's
// origin, which the page resolves there (it takes paths only, never an address).
inline constexpr const char* SERVING_SETTINGS =
    R"({"sameOrigin": {"urls.stats": "/", "urls.consent": "/", )"
    R"("standins.remoteConfig.source": "/play/remote_config.json"}})"
    "\n";

inline std::string LowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The items of a comma list, trimmed, without their parameters (";q=..."), in lower
// case; items whose q is 0 are left out.
inline std::vector<std::string> AcceptedTokens(const std::string& header) {
    std::vector<std::string> out;
    std::stringstream in(header);
    for (std::string item; std::getline(in, item, ',');) {
        std::string name = item.substr(0, item.find(';'));
        const auto trim = [](std::string& s) {
            s.erase(0, s.find_first_not_of(" \t"));
            s.erase(s.find_last_not_of(" \t") + 1);
        };
        trim(name);
        bool refused = false;
        for (size_t at = item.find(';'); at != std::string::npos; at = item.find(';', at + 1)) {
            std::string param = item.substr(at + 1, item.find(';', at + 1) - at - 1);
            trim(param);
            if (param.size() > 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
                const std::string q = param.substr(2);
                refused = q.find_first_not_of("0.") == std::string::npos;
            }
        }
        if (!name.empty() && !refused) out.push_back(LowerCase(name));
    }
    return out;
}

// True when the Accept-Encoding header takes gzip (by name or by "*").
inline bool AcceptsGzip(const httplib::Request& req) {
    if (!req.has_header("Accept-Encoding")) return false;
    for (const auto& t : AcceptedTokens(req.get_header_value("Accept-Encoding")))
        if (t == "gzip" || t == "x-gzip" || t == "*") return true;
    return false;
}

// `data` in the gzip format, or nothing when zlib fails.
inline std::optional<std::string> Gzip(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int r = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END) return std::nullopt;
    return out;
}

struct ContentType {
    const char* type;
    bool compressible;
};

inline ContentType ContentTypeOf(const std::filesystem::path& file) {
    static const std::map<std::string, ContentType> TYPES{
        {".html", {"text/html; charset=utf-8", true}},
        {".htm", {"text/html; charset=utf-8", true}},
        {".js", {"text/javascript; charset=utf-8", true}},
        {".mjs", {"text/javascript; charset=utf-8", true}},
        {".wasm", {"application/wasm", true}},
        {".data", {"application/octet-stream", true}},
        {".json", {"application/json", true}},
        {".map", {"application/json", true}},
        {".css", {"text/css; charset=utf-8", true}},
        {".txt", {"text/plain; charset=utf-8", true}},
        {".svg", {"image/svg+xml", true}},
        {".ico", {"image/x-icon", true}},
        {".png", {"image/png", false}},
        {".jpg", {"image/jpeg", false}},
        {".jpeg", {"image/jpeg", false}},
        {".webp", {"image/webp", false}},
        {".ttf", {"font/ttf", true}},
        {".woff2", {"font/woff2", false}},
        {".wav", {"audio/wav", true}},
        {".ogg", {"audio/ogg", false}},
    };
    auto it = TYPES.find(LowerCase(file.extension().string()));
    return it == TYPES.end() ? ContentType{"application/octet-stream", true} : it->second;
}

inline std::string HttpDate(time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return text;
}

class WebRoot {
  public:
    // Files larger than this are refused (413): the server keeps what it sends in memory.
    static constexpr size_t MAX_FILE_BYTES = size_t{256} << 20;

    explicit WebRoot(std::filesystem::path folder) {
        std::error_code ec;
        _root = std::filesystem::canonical(folder, ec);
        if (ec || !std::filesystem::is_directory(_root)) _root.clear();
    }
    bool ok() const { return !_root.empty(); }
    const std::filesystem::path& root() const { return _root; }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/play") {
            res.status = 301;
            res.set_header("Location", "/play/");
            return;
        }
        std::filesystem::path file;
        if (const int status = Resolve(req.path.substr(std::string("/play/").size()), file); status != 200) {
            res.status = status;
            res.set_content(status == 403 ? "that path is outside the served folder\n" : "no such file\n",
                            "text/plain");
            return;
        }
        struct stat st {};
        if (stat(file.c_str(), &st) != 0) {
            res.status = 404;
            res.set_content("no such file\n", "text/plain");
            return;
        }
        if (static_cast<size_t>(st.st_size) > MAX_FILE_BYTES) {
            res.status = 413;
            res.set_content("the file is too large to serve\n", "text/plain");
            return;
        }
        const ContentType type = ContentTypeOf(file);
        const bool gzip = type.compressible && AcceptsGzip(req);
        char tag[64];
        std::snprintf(tag, sizeof tag, "\"%llx-%llx-%lx%s\"", static_cast<unsigned long long>(st.st_size),
                      static_cast<unsigned long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                      gzip ? "-gz" : "");
        res.set_header("Cache-Control", "no-cache");
        res.set_header("ETag", tag);
        res.set_header("Last-Modified", HttpDate(st.st_mtim.tv_sec));
        if (type.compressible) res.set_header("Vary", "Accept-Encoding");
        if (NotModified(req, tag, st.st_mtim.tv_sec)) {
            res.status = 304;
            return;
        }
        auto body = Contents(file, st, gzip);
        if (!body) {
            res.status = 500;
            res.set_content("the file could not be read\n", "text/plain");
            return;
        }
        if (gzip) res.set_header("Content-Encoding", "gzip");
        // Given with its length, httplib sends the bytes as they are (it compresses only
        // bodies it is handed whole or in chunks).
        res.set_content_provider(body->size(), type.type,
                                 [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(body->data() + offset, length);
                                 });
    }

  private:
    // The file a path under /play/ names: 200 with `file` set, 403 when the path leaves
    // the folder or names a hidden file, 404 when there is none.
    int Resolve(const std::string& relative, std::filesystem::path& file) const {
        std::filesystem::path path = _root;
        std::stringstream in(relative);
        for (std::string part; std::getline(in, part, '/');) {
            if (part.empty()) continue;
            if (part[0] == '.' || part.find('\\') != std::string::npos ||
                part.find('\0') != std::string::npos)
                return 403;
            path /= part;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) path /= "index.html";
        const auto real = std::filesystem::canonical(path, ec);
        if (ec) return 404;
        // A link may lead outside: what counts is where the file really is.
        const auto [end, _] = std::mismatch(_root.begin(), _root.end(), real.begin(), real.end());
        if (end != _root.end()) return 403;
        if (!std::filesystem::is_regular_file(real, ec)) return 404;
        file = real;
        return 200;
    }

    static bool NotModified(const httplib::Request& req, const std::string& tag, time_t mtime) {
        if (req.has_header("If-None-Match")) {
            std::stringstream in(req.get_header_value("If-None-Match"));
            for (std::string item; std::getline(in, item, ',');) {
                item.erase(0, item.find_first_not_of(" \t"));
                item.erase(item.find_last_not_of(" \t") + 1);
                if (item.rfind("W/", 0) == 0) item = item.substr(2);
                if (item == tag || item == "*") return true;
            }
            return false;
        }
        if (req.has_header("If-Modified-Since")) {
            std::tm tm{};
            const std::string text = req.get_header_value("If-Modified-Since");
            if (strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm) == nullptr) return false;
            return timegm(&tm) >= mtime;
        }
        return false;
    }

    struct Cached {
        off_t size = 0;
        timespec mtime{};
        std::shared_ptr<const std::string> plain, gzip;
    };

    // The file's bytes (gzip-ed when asked), read again when its size or time changed.
    std::shared_ptr<const std::string> Contents(const std::filesystem::path& file, const struct stat& st,
                                                bool gzip) {
        std::lock_guard lock(_mutex);
        Cached& c = _cache[file.string()];
        if (c.size != st.st_size || c.mtime.tv_sec != st.st_mtim.tv_sec ||
            c.mtime.tv_nsec != st.st_mtim.tv_nsec || !c.plain) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            if (!in && !in.eof()) return nullptr;
            c = Cached{st.st_size, st.st_mtim, std::make_shared<const std::string>(bytes.str()), nullptr};
        }
        if (!gzip) return c.plain;
        if (!c.gzip) {
            auto packed = Gzip(*c.plain);
            if (!packed) return nullptr;
            c.gzip = std::make_shared<const std::string>(std::move(*packed));
        }
        return c.gzip;
    }

    std::filesystem::path _root;
    std::mutex _mutex;
    std::map<std::string, Cached> _cache;
};

// Which origins may read the game's answers from a page of theirs.
class CorsPolicy {
  public:
    void Allow(const std::string& origin) {
        if (origin == "*")
            _any = true;
        else
            _origins.insert(LowerCase(origin));
    }
    bool Allowed(const std::string& origin) const {
        if (origin.empty()) return false;
        if (_any) return true;
        static const std::regex loopback(R"(^http://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?$)");
        const std::string lower = LowerCase(origin);
        return std::regex_match(lower, loopback) || _origins.count(lower) != 0;
    }
    // Adds the allow header to an answer of the game's when its Origin is allowed.
    void Mark(const httplib::Request& req, httplib::Response& res) const {
        res.set_header("Vary", "Origin");
        const std::string origin = req.get_header_value("Origin");
        if (Allowed(origin)) res.set_header("Access-Control-Allow-Origin", origin);
    }
    // Answers a preflight: 204 for a GET with no headers but the game's, else 403.
    void Preflight(const httplib::Request& req, httplib::Response& res) const {
        res.set_header("Vary", "Origin");
        const std::string origin = req.get_header_value("Origin");
        const std::string method = req.get_header_value("Access-Control-Request-Method");
        bool ok = Allowed(origin) && (method == "GET" || method == "HEAD");
        for (const auto& h : AcceptedTokens(req.get_header_value("Access-Control-Request-Headers")))
            ok = ok && (h == "vd" || h == "x-request-id");
        if (!ok) {
            res.status = 403;
            res.set_content("cross-origin request not allowed\n", "text/plain");
            return;
        }
        res.status = 204;
        res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Access-Control-Allow-Methods", "GET, HEAD");
        res.set_header("Access-Control-Allow-Headers", "vd, X-Request-Id");
        res.set_header("Access-Control-Max-Age", "600");
    }

  private:
    bool _any = false;
    std::set<std::string> _origins;
};

} // namespace stats_server
