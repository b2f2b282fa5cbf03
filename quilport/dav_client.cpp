/*
 * Works on one address book or calendar collection of a CardDAV or CalDAV server: lists its items
 * with their ETags, fetches them in batches, and reads, writes or deletes single ones. The
 * constructor splits the URL into origin_ and path_, and each operation goes through request to
 * request_once on one shared curl handle. Multistatus answers are parsed into dav_response
 * entries, from which the listings and items are filled. Hrefs are held unescaped inside and
 * escaped again when sent, so that differently escaped spellings of a path compare equal. A
 * failing operation leaves its reason in error_.
 */
#include "quilport/dav_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {
// These are compared as whole strings with the namespace of a parsed element and are also written
// into the request bodies, so they must match the protocol names exactly.
constexpr const char* dav_ns = "DAV:";
constexpr const char* carddav_ns = "urn:ietf:params:xml:ns:carddav";
constexpr const char* caldav_ns = "urn:ietf:params:xml:ns:caldav";
// A multiget names this many items at most, so no request or answer grows without bound.
constexpr std::size_t fetch_batch = 250;

// Makes text fit to stand as element content in the request bodies built by hand below. A sync
// token or href may hold an ampersand: "a&b" goes out as "a&amp;b". The single quote is left as it
// is, so the result must not be put into an attribute in single quotes.
std::string xml_escaped(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// Compares the namespace's URI and not its prefix, because each server picks its own prefixes:
// <d:href> and <D:href> are the same element when both prefixes stand for "DAV:". The type is
// tested first, as the children of a node also include the text between elements, and an element
// without a namespace has a null ns.
bool named(const xmlNode* node, const char* ns, const char* name)
{
    return node->type == XML_ELEMENT_NODE && node->ns &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Joins the text of the node and of everything below it. libxml2 hands over an allocated buffer
// that the caller has to free, so the text is copied out first; a null buffer gives an empty
// string.
std::string text_of(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// "HTTP/1.1 404 Not Found" -> 404.
int status_code(const std::string& line)
{
    // atoi stops at the first character that is no digit, so the reason phrase does no harm. A
    // line without a blank gives 0, which is also the value for "no status" in dav_response.
    std::size_t blank = line.find(' ');
    return blank == std::string::npos ? 0 : std::atoi(line.c_str() + blank + 1);
}

// One DAV:response of a multistatus.
struct dav_response {
    std::string href;
    // Stays 0 for an ordinary item, whose statuses stand inside its propstat elements instead.
    int status = 0;  // the response's own status (a sync report's 404 for a gone item), 0 if none
    std::string etag, data;
    bool collection = false;
};

// The token is what a sync report gives for asking next time from this state on; it stays empty
// when the answer has none, as with a PROPFIND.
struct multistatus {
    std::vector<dav_response> responses;
    std::string token;
};

// A href as a path: a server may give it as a whole URL.
std::string href_path(const std::string& href)
{
    std::string text = trimmed(href);
    std::size_t scheme = text.find("://");
    if (scheme != std::string::npos && scheme < text.find('/')) {
        std::size_t path = text.find('/', scheme + 3);
        text = path == std::string::npos ? "/" : text.substr(path);
    }
    return unescaped_path(text);
}

// Takes what the client asks for out of one prop element and passes over the rest. The ETag is
// trimmed because it is sent back in If-Match, while the card or calendar data is kept as it came,
// line breaks included.
void read_prop(const xmlNode* prop, dav_response& out)
{
    for (const xmlNode* p = prop->children; p; p = p->next) {
        if (named(p, dav_ns, "getetag"))
            out.etag = trimmed(text_of(p));
        else if (named(p, carddav_ns, "address-data") || named(p, caldav_ns, "calendar-data"))
            out.data = text_of(p);
        else if (named(p, dav_ns, "resourcetype"))
            for (const xmlNode* t = p->children; t; t = t->next)
                out.collection = out.collection || named(t, dav_ns, "collection");
    }
}

// Reads one item's answer, in which the children may come in any order. Fields that the answer
// does not hold keep their defaults, so an item without an ETag has an empty one.
dav_response read_response(const xmlNode* node)
{
    dav_response out;
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (named(c, dav_ns, "href"))
            out.href = href_path(text_of(c));
        else if (named(c, dav_ns, "status"))
            out.status = status_code(trimmed(text_of(c)));
        else if (named(c, dav_ns, "propstat")) {
            // Only the properties the server has: the others come in a propstat of 404.
            const xmlNode* prop = nullptr;
            // The status may stand after the prop it belongs to, so both are gathered over the
            // whole propstat before the properties are read. A propstat without a status keeps 0
            // and is passed over.
            int status = 0;
            for (const xmlNode* p = c->children; p; p = p->next) {
                if (named(p, dav_ns, "prop"))
                    prop = p;
                else if (named(p, dav_ns, "status"))
                    status = status_code(trimmed(text_of(p)));
            }
            // Whole-number division takes the range 200 to 299: 207 / 100 is 2, 404 / 100 is 4.
            if (prop && status / 100 == 2)
                read_prop(prop, out);
        }
    }
    return out;
}

// False when `body` is no multistatus.
bool parse_multistatus(const std::string& body, multistatus& out)
{
    // No network, no entities expanded: an answer is data, never a way to make us fetch.
    xmlDoc* doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), "multistatus.xml",
                                nullptr, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR |
                                             XML_PARSE_NOWARNING);
    const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    // A body that is not well-formed gives no document and so no root, which ends up as false just
    // like a well-formed document of another kind, such as an HTML login page.
    bool ok = root && named(root, dav_ns, "multistatus");
    if (ok) {
        for (const xmlNode* c = root->children; c; c = c->next) {
            if (named(c, dav_ns, "response"))
                out.responses.push_back(read_response(c));
            else if (named(c, dav_ns, "sync-token"))
                out.token = trimmed(text_of(c));
        }
    }
    xmlFreeDoc(doc);
    return ok;
}

// Lets a collection's path be compared whether or not the server ends it with a slash: "/book/"
// and "/book" both give "/book". The root "/" keeps its slash.
std::string strip_trailing_slash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The user name and password for `host`, asked on the terminal with the password not echoed.
// Nothing is asked when there is no terminal; false then.
bool ask_login(const std::string& host, std::string& user, std::string& password)
{
    // The terminal is opened by name and not taken from standard input or output, so a run with
    // these redirected can still ask. A run from cron has no terminal, and the open fails.
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0)
        return false;
    auto say = [&](const std::string& text) { return write(tty, text.data(), text.size()); };
    auto read_line = [&](std::string& line) {
        line.clear();
        char ch;
        // Reads byte by byte up to the line end, which is not kept. The end of input or a read
        // error ends the line too, and an empty line counts as no answer.
        while (read(tty, &ch, 1) == 1 && ch != '\n')
            line += ch;
        return !line.empty();
    };
    bool ok = false;
    termios was{};
    if (tcgetattr(tty, &was) == 0) {
        say("User name for " + host + ": ");
        if (read_line(user)) {
            say("Password: ");
            termios quiet = was;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            // TCSAFLUSH drops what was typed ahead, so characters entered before the echo went off
            // are not taken as part of the password.
            tcsetattr(tty, TCSAFLUSH, &quiet);
            ok = read_line(password);
            // The saved settings go back whether or not a password was read; otherwise the shell
            // would be left without echo. The line break is written by hand because the one the
            // user typed was not shown.
            tcsetattr(tty, TCSAFLUSH, &was);
            say("\n");
        }
    }
    close(tty);
    return ok;
}
}  // namespace

bool is_loopback_host(const std::string& host)
{
    std::string h;
    for (char ch : host)
        h += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (h == "localhost" || h == "[::1]" || h == "::1")
        return true;
    unsigned a, b, c, d;
    char end;
    return std::sscanf(h.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &end) == 4 && a == 127 &&
           b < 256 && c < 256 && d < 256;
}

std::string unescaped_path(const std::string& path)
{
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A percent sign without two hex digits after it is copied as it stands: "100%" stays
        // "100%", while "a%20b" becomes "a b". The bound makes sure that both digits lie within
        // the string.
        if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
            out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

// Turns an unescaped path into one that can be sent. The slash stays, as it separates the
// segments. Bytes are taken as unsigned so that those from 0x80 up give table indexes from 0 to
// 15: the UTF-8 bytes C3 A9 become "%C3%A9". A percent sign is itself escaped, so a path must not
// be passed through twice.
std::string escaped_path(const std::string& path)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || std::strchr("-._~/@", ch)) {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += digits[ch >> 4];
            out += digits[ch & 0xF];
        }
    }
    return out;
}

// What came back for one HTTP request. The status is the server's, whatever it is; a request that
// got no answer is told by the return value of request_once.
struct dav_client::response {
    long status = 0;
    std::string body;
    std::string etag;
};

// One handle for the whole run, so every request goes over the same kept-alive connection. The
// login asked on the terminal lives here only, for the run.
struct dav_client::connection {
    CURL* curl = curl_easy_init();
    std::string user, password;
    // Set once a login was entered, and from then on user and password are used in place of the
    // netrc file. It also keeps a refused login from being asked for again.
    bool asked = false;
    // libcurl writes its message here during a transfer, so the buffer has to live as long as the
    // handle is in use; being in the same object sees to that.
    char error[CURL_ERROR_SIZE] = "";
    ~connection()
    {
        curl_easy_cleanup(curl);
        explicit_bzero(password.data(), password.size());
    }
};

dav_client::dav_client(const std::string& url, dav_kind kind, const dav_options& options)
    : kind_(kind), options_(options), connection_(std::make_unique<connection>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLU* u = curl_url();
    char *scheme = nullptr, *host = nullptr, *port = nullptr, *path = nullptr, *user = nullptr,
         *password = nullptr;
    // The constructor throws nothing for a bad URL but leaves the reason in error_. The parts are
    // strings that libcurl allocated; those not set stay null, which curl_free accepts, so one
    // loop below frees them in every case.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        error_ = "\"" + url + "\" is no URL of a server (say https://HOST/PATH/)";
    } else {
        curl_url_get(u, CURLUPART_PORT, &port, 0);
        curl_url_get(u, CURLUPART_PATH, &path, 0);
        curl_url_get(u, CURLUPART_USER, &user, 0);
        curl_url_get(u, CURLUPART_PASSWORD, &password, 0);
        std::string s = scheme;
        if (user || password)
            error_ = "a login in the URL is refused: it would be seen by every user of this "
                     "machine; put it in ~/.netrc";
        else if (s != "https" && s != "http")
            error_ = "the URL must start with https:// (or http:// to this machine)";
        else if (s == "http" && !is_loopback_host(host))
            error_ = std::string("plain http:// is refused to ") + host +
                     ", which is not this machine: it would send the contacts and the "
                     "password unencrypted; use https://";
        origin_ = s + "://" + host + (port ? std::string(":") + port : "");
        path_ = unescaped_path(path ? path : "/");
        if (path_.back() != '/')
            path_ += '/';
    }
    for (char* part : {scheme, host, port, path, user, password})
        curl_free(part);
    curl_url_cleanup(u);
    if (error_.empty() && !connection_->curl)
        error_ = "the HTTP library could not be started";
}

dav_client::~dav_client() = default;

// Sends one request and gathers its answer in out, which is emptied first. True means that the
// server answered, even with 404 or 500; judging the status is left to the caller. False means no
// answer, with error_ set.
bool dav_client::request_once(const std::string& method, const std::string& href,
                              const std::string& body, const std::vector<std::string>& headers,
                              response& out)
{
    CURL* curl = connection_->curl;
    // Clears the options of the request before, such as its method, body and header list, but
    // keeps the open connection. Everything a request needs must therefore be set again below.
    curl_easy_reset(curl);
    out = {};
    ++requests_;
    std::string url = origin_ + escaped_path(href);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "quilport");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, connection_->error);
    connection_->error[0] = '\0';
    // A server that takes no connection, or stops sending, fails the request instead of
    // holding a run from cron for ever; a big answer that keeps coming is not cut.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.stall_seconds);
    // Fewer than 1 byte a second over stall_seconds ends the transfer. This and the connect
    // timeout both come back as CURLE_OPERATION_TIMEDOUT, which gets its own message below.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options_.stall_seconds);
    if (!options_.cacert.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, options_.cacert.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    if (connection_->asked) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, connection_->user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, connection_->password.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
        if (const char* file = std::getenv("NETRC"))
            curl_easy_setopt(curl, CURLOPT_NETRC_FILE, file);
    }
    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // Setting a body makes curl send a POST; the custom word replaces that name, so REPORT,
        // PROPFIND and PUT go out with the body under their own names.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (!body.empty()) {
            // libcurl keeps the pointer and does not copy the body, so body must stay unchanged
            // until curl_easy_perform returns. The size is given apart, so the length does not
            // depend on a closing NUL.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
    }
    curl_slist* list = nullptr;
    // No "Expect: 100-continue": a second round trip for every large PUT.
    for (const std::string& h : headers)
        list = curl_slist_append(list, h.c_str());
    list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // Called once for each piece of the body as it comes in. Returning a count other than the one
    // given would make curl break off the transfer.
    auto on_body = +[](char* data, size_t size, size_t count, void* to) {
        static_cast<response*>(to)->body.append(data, size * count);
        return size * count;
    };
    // Gets one whole header line a call, not closed by a NUL, hence the copy by length. Header
    // names have no fixed case, and HTTP/2 sends them in lower case, so "ETag:" and "etag:" must
    // both match.
    auto on_header = +[](char* data, size_t size, size_t count, void* to) {
        std::string line(data, size * count);
        if (line.size() > 5 && strncasecmp(line.c_str(), "etag:", 5) == 0)
            static_cast<response*>(to)->etag = trimmed(line.substr(5));
        return size * count;
    };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &out);
    CURLcode code = curl_easy_perform(curl);
    // The header list is used during the transfer and is not owned by the handle, so it is freed
    // here, after it and on both outcomes.
    curl_slist_free_all(list);
    if (code != CURLE_OK) {
        std::string detail = connection_->error[0] ? connection_->error : curl_easy_strerror(code);
        error_ = code == CURLE_OPERATION_TIMEDOUT
                     ? "the server at " + origin_ + " gave no answer for " +
                           std::to_string(options_.stall_seconds) + " seconds"
                     : "no answer from the server at " + origin_ + ": " + detail;
        return false;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    return true;
}

bool dav_client::request(const std::string& method, const std::string& href,
                         const std::string& body, const std::vector<std::string>& headers,
                         response& out)
{
    // Passes on a missing answer as false. A 401 is answered by asking for a login and sending the
    // same request again, whose answer then takes the place of the first; without a login the 401
    // itself goes to the caller.
    if (!request_once(method, href, body, headers, out))
        return false;
    // No login in ~/.netrc: one asked on the terminal, once for the run.
    if (out.status == 401 && !connection_->asked && options_.may_prompt) {
        std::string host = origin_.substr(origin_.find("://") + 3);
        if (ask_login(host, connection_->user, connection_->password)) {
            connection_->asked = true;
            return request_once(method, href, body, headers, out);
        }
    }
    return true;
}

// Puts a status the caller cannot use into error_. It returns false in every case so that callers
// can write "return failed_status(...)".
bool dav_client::failed_status(const std::string& what, const response& r)
{
    if (r.status == 401)
        error_ = "the server at " + origin_ +
                 " refused the login (put a line \"machine HOST login NAME password SECRET\" "
                 "in ~/.netrc, readable by you alone)";
    else
        error_ = what + ": the server answered " + std::to_string(r.status);
    return false;
}

bool dav_client::sync_collection(const std::string& token, dav_listing& out, int& status)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>" +
                       xml_escaped(token) +
                       "</D:sync-token><D:sync-level>1</D:sync-level>"
                       "<D:prop><D:getetag/></D:prop></D:sync-collection>";
    response r;
    status = 0;
    if (!request("REPORT", path_, body, {"Content-Type: application/xml; charset=utf-8"}, r))
        return false;
    status = static_cast<int>(r.status);
    multistatus ms;
    if (r.status != 207)
        return failed_status("the changes of " + path_, r);
    if (!parse_multistatus(r.body, ms)) {
        error_ = "the changes of " + path_ + ": the server's answer is no multistatus";
        return false;
    }
    out = {};
    out.token = ms.token;
    out.whole = token.empty();
    // A server may list the collection itself among its items, with or without the closing slash;
    // it is no contact or event and is skipped.
    const std::string self = strip_trailing_slash(path_);
    for (dav_response& item : ms.responses) {
        if (strip_trailing_slash(item.href) == self || item.collection)
            continue;
        if (item.status == 404)
            out.gone.push_back(item.href);
        else
            out.changed.push_back({item.href, item.etag});
    }
    return true;
}

// The listing for servers without sync reports. It gives each item's ETag but no token, so gone
// items are not named: with whole set, the caller finds them as those missing from the list.
bool dav_client::list_etags(dav_listing& out)
{
    const std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:getetag/><D:resourcetype/>"
                             "</D:prop></D:propfind>";
    response r;
    if (!request("PROPFIND", path_, body,
                 {"Content-Type: application/xml; charset=utf-8", "Depth: 1"}, r))
        return false;
    multistatus ms;
    if (r.status != 207)
        return failed_status("the items of " + path_, r);
    if (!parse_multistatus(r.body, ms)) {
        error_ = "the items of " + path_ + ": the server's answer is no multistatus";
        return false;
    }
    out = {};
    out.whole = true;
    const std::string self = strip_trailing_slash(path_);
    for (dav_response& item : ms.responses)
        if (strip_trailing_slash(item.href) != self && !item.collection)
            out.changed.push_back({item.href, item.etag});
    return true;
}

// Tries up to three ways, each when the one before was refused: the report with the token, the
// report with an empty token, and the plain listing. For example, a 403 for an outdated token
// leads to a full report, and a 501 for that one to PROPFIND.
bool dav_client::list_changes(const std::string& token, dav_listing& out)
{
    // A server error or no answer is an error; a refusal of the report is a server that keeps
    // no tokens, or no longer the one asked with: then the whole collection is listed.
    auto refused = [](int status) {
        return status == 400 || status == 403 || status == 404 || status == 405 ||
               status == 409 || status == 415 || status == 501;
    };
    int status = 0;
    if (sync_collection(token, out, status))
        return true;
    // Status 0, for no answer, is not among the refusals, and neither are 401, 500 or a 207 that
    // could not be parsed; these end here with error_ as it was set.
    if (!refused(status))
        return false;
    if (!token.empty() && sync_collection("", out, status))
        return true;
    if (!refused(status))
        return false;
    // The refused report has left its message in error_, which would otherwise outlast a listing
    // that succeeds.
    error_.clear();
    return list_etags(out);
}

// Gets the data of the items by multiget and appends it to out, which is not emptied first; after
// a failure it may already hold the items of earlier batches. The hrefs must be unescaped paths,
// as the listings give them, because they are matched with the paths of the answer. An empty list
// sends nothing and succeeds.
bool dav_client::fetch(const std::vector<std::string>& hrefs, std::vector<dav_item>& out)
{
    const bool cards = kind_ == dav_kind::contacts;
    const std::string head =
        cards ? "<C:addressbook-multiget xmlns:D=\"DAV:\" xmlns:C=\"" + std::string(carddav_ns) +
                    "\"><D:prop><D:getetag/><C:address-data/></D:prop>"
              : "<C:calendar-multiget xmlns:D=\"DAV:\" xmlns:C=\"" + std::string(caldav_ns) +
                    "\"><D:prop><D:getetag/><C:calendar-data/></D:prop>";
    const std::string tail = cards ? "</C:addressbook-multiget>" : "</C:calendar-multiget>";
    // With 600 hrefs the batches start at 0, 250 and 500 and hold 250, 250 and 100 items.
    for (std::size_t start = 0; start < hrefs.size(); start += fetch_batch) {
        std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + head;
        std::set<std::string> asked;
        for (std::size_t i = start; i < hrefs.size() && i < start + fetch_batch; ++i) {
            body += "<D:href>" + xml_escaped(escaped_path(hrefs[i])) + "</D:href>";
            asked.insert(hrefs[i]);
        }
        body += tail;
        response r;
        if (!request("REPORT", path_, body,
                     {"Content-Type: application/xml; charset=utf-8", "Depth: 1"}, r))
            return false;
        multistatus ms;
        if (r.status != 207)
            return failed_status("fetching the items of " + path_, r);
        if (!parse_multistatus(r.body, ms)) {
            error_ = "fetching the items of " + path_ + ": the server's answer is no multistatus";
            return false;
        }
        for (dav_response& item : ms.responses) {
            // Erasing tells whether the href is still awaited, so an item that was not asked for,
            // or one given a second time, is dropped. The answers may come in any order.
            if (!asked.erase(item.href) || item.data.empty())
                continue;
            out.push_back({item.href, item.etag, std::move(item.data)});
        }
        // An item listed a moment ago and not given now changed again meanwhile: the next run
        // sees it as it is then, so nothing is taken for gone that is not.
        if (!asked.empty()) {
            error_ = "the server listed " + *asked.begin() + " but did not give it; run again";
            return false;
        }
    }
    return true;
}

bool dav_client::get(const std::string& href, dav_item& out)
{
    response r;
    if (!request("GET", href, "", {}, r))
        return false;
    if (r.status != 200)
        return failed_status("reading " + href, r);
    out = {href, r.etag, std::move(r.body)};
    return true;
}

// Writes one item on a condition that the server checks. With an empty if_match the item must not
// exist yet; otherwise it must still have that ETag. A 412 means that the condition failed and
// nothing was overwritten.
write_result dav_client::put(const std::string& href, const std::string& body,
                             const std::string& if_match)
{
    const char* type = kind_ == dav_kind::contacts ? "Content-Type: text/vcard; charset=utf-8"
                                                   : "Content-Type: text/calendar; charset=utf-8";
    response r;
    if (!request("PUT", href, body,
                 {type, if_match.empty() ? "If-None-Match: *" : "If-Match: " + if_match}, r))
        return {};
    if (r.status == 412)
        return {write_outcome::changed_meanwhile, ""};
    if (r.status / 100 != 2) {
        failed_status("writing " + href, r);
        return {};
    }
    // A weak ETag names no exact bytes, and no If-Match may be made of it.
    return {write_outcome::done, r.etag.rfind("W/", 0) == 0 ? "" : r.etag};
}

// Deletes one item. With if_match the server does so only while the item still has that ETag; with
// an empty one the request carries no condition.
write_outcome dav_client::remove(const std::string& href, const std::string& if_match)
{
    response r;
    std::vector<std::string> headers;
    if (!if_match.empty())
        headers.push_back("If-Match: " + if_match);
    if (!request("DELETE", href, "", headers, r))
        return write_outcome::failed;
    if (r.status == 412)
        return write_outcome::changed_meanwhile;
    // A 404 counts as done, since the item is gone already, which is what was wanted; a run
    // repeated after a lost answer so does not fail here.
    if (r.status / 100 != 2 && r.status != 404) {
        failed_status("deleting " + href, r);
        return write_outcome::failed;
    }
    return write_outcome::done;
}
