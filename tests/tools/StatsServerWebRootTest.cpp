// The development server's /play/ folder (--web-root) and its cross-origin answers,
// black-box over loopback.
#include "StatsServerProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using testing_support::StatsServer;

// The parent folders are made first because an ofstream creates only the file. Existing folders
// are no error and old content is replaced, so a test can also call this to write a file anew.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps each byte as given. The unnamed stream closes at the end of the statement,
    // so the whole text is written before a server is asked for it.
    std::ofstream(file, std::ios::binary) << text;
}

// Header names compare without regard to case, so lists of them are lowered before a search.
std::string LowerCase(std::string text) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char may hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Unpacks one gzip body in memory, 16 KB at a time, and fails the calling test if the stream is
// damaged or cut short.
std::string Gunzip(const std::string& data) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib accept the gzip wrapper only, so a body
    // in bare zlib format fails here.
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out;
    char buffer[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int r = Z_OK;
    // Z_OK means there may be more to unpack. A whole stream ends the loop with Z_STREAM_END, and
    // one that is cut short ends it with an error code once no progress is possible.
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        r = inflate(&z, Z_NO_FLUSH);
        // Only the part filled in this round is added: 20000 unpacked bytes arrive as 16384 and
        // then 3616.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    EXPECT_EQ(r, Z_STREAM_END) << "a whole gzip stream";
    return out;
}

// A client that shows the bytes as sent (no decompression, no path clean-up).
httplib::Client ClientOf(const StatsServer& server) {
    httplib::Client client("127.0.0.1", server.port());
    // Left on, httplib would unpack gzip bodies itself, and the size check and Gunzip would no
    // longer see what the server sent.
    client.set_decompress(false);
    // A server that hangs gives an empty result after five seconds, which the ASSERT_TRUE on each
    // answer reports.
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client;
}

// A served folder beside a file that must stay out of reach.
struct Site {
    // Must stay above root, which is built from it: members are initialised in the order they are
    // declared.
    testing_support::TempDir dir;
    std::filesystem::path root = dir / "site";
    std::string wasm;
    Site() {
        // The values repeat every 13 bytes (0, 7, 1, 8, 2 and so on), so they pack very small.
        // They include zero bytes, which shows up any handling that stops at the first zero.
        for (int i = 0; i < 20000; ++i)
            wasm += static_cast<char>((i * 7) % 13); // compressible, not text
        Write(root / "index.html", "<!DOCTYPE html><title>play</title>");
        Write(root / "zentrix.wasm", wasm);
        Write(root / "zentrix.js", "var Module = {};\n");
        Write(root / "zentrix.data", std::string(5000, 'd'));
        Write(root / "shot.png", "\x89PNG fake");
        Write(root / "levels" / "index.html", "levels");
        // Lies inside the folder, yet is expected to be refused because its name starts with a
        // dot.
        Write(root / ".secret", "hidden");
        // The refused answers are searched for this text, so it must occur in no served file.
        Write(dir / "outside.txt", "outside the folder");
        // The link's own path is inside the folder. Only following it to its target shows that it
        // leads out.
        std::filesystem::create_symlink(dir / "outside.txt", root / "escape.txt");
        // This link points to the parent of root, so up/outside.txt reaches the outside file
        // without any dots in the request.
        std::filesystem::create_directory_symlink(dir.path(), root / "up");
    }
};

TEST(StatsServerWebRootTest, ServesTheFolderWithItsTypesAndRefusesPathsThatLeaveIt) {
    Site site;
    // Declared after the site, so the server is destroyed before its folder is removed.
    StatsServer server({"--web-root", site.root.string()});
    // A port above zero means the server started. Options it refuses leave the port at zero or
    // less, as the last test checks.
    ASSERT_GT(server.port(), 0);
    auto client = ClientOf(server);
    struct Case {
        const char* target;
        int status;
        const char* type; // for 200
        std::string body; // for 200
    };
    // A name that is merely absent gives 404, a forbidden one 403. In the encoded rows %2e is a
    // dot, %2f a slash, %5c a backslash and %00 a zero byte, so the check has to hold for the
    // decoded path.
    const Case cases[] = {
        {"/play/", 200, "text/html; charset=utf-8", "<!DOCTYPE html><title>play</title>"},
        {"/play/index.html", 200, "text/html; charset=utf-8", "<!DOCTYPE html><title>play</title>"},
        {"/play/zentrix.wasm", 200, "application/wasm", site.wasm},
        {"/play/zentrix.js", 200, "text/javascript; charset=utf-8", "var Module = {};\n"},
        {"/play/zentrix.data", 200, "application/octet-stream", std::string(5000, 'd')},
        {"/play/shot.png", 200, "image/png", "\x89PNG fake"},
        {"/play/levels/", 200, "text/html; charset=utf-8", "levels"},
        {"/play/missing.js", 404, nullptr, {}},
        {"/play/levels/missing/", 404, nullptr, {}},
        // Ways out of the folder, plain and encoded, and the links that lead out.
        {"/play/../outside.txt", 403, nullptr, {}},
        {"/play/levels/../../outside.txt", 403, nullptr, {}},
        {"/play/%2e%2e/outside.txt", 403, nullptr, {}},
        {"/play/..%2foutside.txt", 403, nullptr, {}},
        {"/play/..%5coutside.txt", 403, nullptr, {}},
        {"/play/escape.txt", 403, nullptr, {}},
        {"/play/up/outside.txt", 403, nullptr, {}},
        {"/play/.secret", 403, nullptr, {}},
        {"/play/zentrix.wasm%00.html", 403, nullptr, {}},
    };
    for (const auto& c : cases) {
        auto r = client.Get(c.target);
        ASSERT_TRUE(r) << c.target;
        EXPECT_EQ(r->status, c.status) << c.target;
        // The type is null in the other rows and must not be compared there.
        if (c.status == 200) {
            EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.target;
            EXPECT_EQ(r->body, c.body) << c.target;
            EXPECT_FALSE(r->has_header("Content-Encoding")) << c.target << ": the client asked for no gzip";
            // A browser may keep the file but has to ask again before using it, which is what the
            // tags and dates of the next test answer.
            EXPECT_EQ(r->get_header_value("Cache-Control"), "no-cache") << c.target;
        } else {
            EXPECT_EQ(r->body.find("outside the folder"), std::string::npos) << c.target;
        }
    }
    auto moved = client.Get("/play");
    ASSERT_TRUE(moved);
    // The slash matters to the page: from /play a relative zentrix.js would resolve to
    // /zentrix.js, from /play/ to /play/zentrix.js. The client does not follow redirects by
    // default, so the 301 itself is seen.
    EXPECT_EQ(moved->status, 301);
    EXPECT_EQ(moved->get_header_value("Location"), "/play/");

    // Without --web-root nothing is served there.
    StatsServer bare;
    auto none = ClientOf(bare).Get("/play/");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
}

TEST(StatsServerWebRootTest, GzipsForClientsThatAcceptItAndRevalidatesWithTags) {
    Site site;
    StatsServer server({"--web-root", site.root.string()});
    ASSERT_GT(server.port(), 0);
    auto client = ClientOf(server);

    struct Case {
        const char* acceptEncoding;
        bool gzip;
    };
    // Gzip may be named at any weight above zero or covered by the star, while q=0 is an explicit
    // refusal.
    for (const Case& c :
         {Case{"gzip, deflate, br", true}, Case{"br;q=1.0, gzip;q=0.5", true}, Case{"*", true},
          Case{"gzip;q=0", false}, Case{"identity", false}, Case{"deflate", false}}) {
        auto r = client.Get("/play/zentrix.wasm", {{"Accept-Encoding", c.acceptEncoding}});
        ASSERT_TRUE(r) << c.acceptEncoding;
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/wasm");
        // Expected on the plain answers too, so that a shared cache never hands the packed bytes
        // to a client that cannot read them.
        EXPECT_EQ(r->get_header_value("Vary"), "Accept-Encoding");
        EXPECT_EQ(r->has_header("Content-Encoding"), c.gzip) << c.acceptEncoding;
        if (c.gzip) {
            EXPECT_EQ(r->get_header_value("Content-Encoding"), "gzip");
            // The file has 20000 bytes, so the packed body must stay under 5000.
            EXPECT_LT(r->body.size(), site.wasm.size() / 4) << "compressed";
            EXPECT_EQ(Gunzip(r->body), site.wasm) << "the same bytes once unpacked";
        } else {
            EXPECT_EQ(r->body, site.wasm) << c.acceptEncoding;
        }
    }
    // A PNG is already compressed; HEAD has the headers only.
    auto png = client.Get("/play/shot.png", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(png);
    EXPECT_FALSE(png->has_header("Content-Encoding"));
    auto head = client.Head("/play/zentrix.js");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());

    // Revalidation: the tag holds until the file changes, and the gzip-ed and plain
    // answers have their own tags.
    auto first = client.Get("/play/zentrix.js", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    // This request names no encoding and so gets the plain answer, whose tag must differ.
    EXPECT_NE(tag, client.Get("/play/zentrix.js")->get_header_value("ETag"));
    // The encoding is sent again because the tag belongs to the gzip answer.
    auto same = client.Get("/play/zentrix.js", {{"Accept-Encoding", "gzip"}, {"If-None-Match", tag}});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 304);
    EXPECT_TRUE(same->body.empty());
    // No tag is sent here, since If-None-Match would take precedence and the date would go
    // untested.
    auto since =
        client.Get("/play/zentrix.js", {{"If-Modified-Since", first->get_header_value("Last-Modified")}});
    ASSERT_TRUE(since);
    EXPECT_EQ(since->status, 304);

    // A rebuild writes the file again: the next answer has the new bytes and tag.
    Write(site.root / "zentrix.js", "var Module = {rebuilt: true};\n");
    // Last-Modified counts whole seconds, and the rewrite may fall in the same second as the first
    // write. Moving the time five seconds on makes the change certain to show.
    std::filesystem::last_write_time(site.root / "zentrix.js",
                                     std::filesystem::last_write_time(site.root / "zentrix.js") +
                                         std::chrono::seconds(5));
    auto changed = client.Get("/play/zentrix.js", {{"Accept-Encoding", "gzip"}, {"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), tag);
    // Unpacking proves that the gzip answer was made from the new bytes and is not a packed copy
    // of the old ones.
    EXPECT_EQ(Gunzip(changed->body), "var Module = {rebuilt: true};\n");
    auto plain = client.Get("/play/zentrix.js");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "var Module = {rebuilt: true};\n");
}

TEST(StatsServerWebRootTest, AnswersTheGamesCrossOriginRequestsAndTheirPreflights) {
    // The port is part of an origin: the rows below expect 8080 to be allowed and 8081 on the same
    // host to be refused.
    StatsServer server({"--allow-origin", "http://192.168.1.20:8080"});
    ASSERT_GT(server.port(), 0);
    auto client = ClientOf(server);
    // The two flags differ where the origin is fine but the method or a header is not: the
    // preflight fails, while a plain GET from that origin stays readable.
    struct Case {
        const char* origin;
        const char* path;
        const char* method;  // Access-Control-Request-Method
        const char* headers; // Access-Control-Request-Headers
        bool allowed;        // the preflight
        bool originAllowed;  // the answer of a GET from that origin
    };
    // Loopback origins pass on any port without an option. The host must match as a whole, so
    // 127.0.0.1.evil.example is refused although it begins like an allowed one.
    const Case cases[] = {
        {"http://127.0.0.1:8000", "/c/s", "GET", "vd", true, true},
        {"http://localhost:8000", "/base/c/s", "GET", "VD, x-request-id", true, true},
        {"http://[::1]:9", "/games/progress", "GET", "X-Request-Id", true, true},
        {"http://192.168.1.20:8080", "/games/progress", "GET", "", true, true},
        {"http://192.168.1.20:8081", "/c/s", "GET", "vd", false, false},
        {"http://evil.example", "/c/s", "GET", "vd", false, false},
        {"http://127.0.0.1.evil.example", "/c/s", "GET", "vd", false, false},
        {"http://127.0.0.1:8000", "/c/s", "DELETE", "vd", false, true},
        {"http://127.0.0.1:8000", "/c/s", "GET", "vd, authorization", false, true},
    };
    for (const auto& c : cases) {
        httplib::Headers headers{{"Origin", c.origin}, {"Access-Control-Request-Method", c.method}};
        // An empty text stands for a preflight that asks for no extra headers, so the header is
        // left out.
        if (*c.headers) headers.emplace("Access-Control-Request-Headers", c.headers);
        auto pre = client.Options(c.path, headers);
        ASSERT_TRUE(pre) << c.origin;
        EXPECT_EQ(pre->status, c.allowed ? 204 : 403) << c.origin << " " << c.method << " " << c.headers;
        // A missing header reads as an empty string, so a refused origin must get no allow header
        // at all.
        EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "")
            << c.origin;
        if (c.allowed) {
            EXPECT_NE(LowerCase(pre->get_header_value("Access-Control-Allow-Headers")).find("vd"),
                      std::string::npos);
        }
        // The answer itself is readable from the allowed origins only.
        const std::string target = std::string(c.path) + "?package=p&gaid=g";
        auto r = client.Get(target.c_str(), {{"Origin", c.origin}, {"vd", "true"}});
        ASSERT_TRUE(r);
        // Refused origins get 200 as well: it is the browser that withholds the answer when the
        // allow header is absent.
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), c.originAllowed ? c.origin : "")
            << c.origin;
    }
    // A preflight is not a request of the game's: nothing is recorded or stored for it.
    EXPECT_EQ(server.Requests().size(), std::size(cases)) << "the GETs only";
    // Same-origin requests (no Origin) get no allow header; the tools' pages never do.
    auto plain = client.Get("/c/s?package=p&gaid=g");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Access-Control-Allow-Origin"));
    auto control = client.Get("/requests", {{"Origin", "http://127.0.0.1:8000"}});
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->has_header("Access-Control-Allow-Origin"));
}

TEST(StatsServerWebRootTest, RefusesBadWebOptions) {
    testing_support::TempDir dir;
    Write(dir / "file.txt", "x");
    // The folder is missing, the folder is a file, the origin has no scheme, and the origin
    // carries a path. The first entry spells out the vector type for the whole list.
    for (std::vector<std::string> args : {std::vector<std::string>{"--web-root", (dir / "missing").string()},
                                          {"--web-root", (dir / "file.txt").string()},
                                          {"--allow-origin", "evil.example"},
                                          {"--allow-origin", "http://a.example/path"}}) {
        StatsServer server(args);
        EXPECT_LE(server.port(), 0) << args[0] << " " << args[1];
        int status = server.Stop();
        // Asking for a normal exit with code 2 keeps a crash, which ends by a signal, from passing
        // as a refusal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[0] << " " << args[1];
    }
}

} // namespace
