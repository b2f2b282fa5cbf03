// The client side of one CardDAV address book or CalDAV calendar: what changed since a sync
// token (or, where the server keeps none, every item's ETag), the items themselves, and writes
// that never overwrite an item changed meanwhile (If-Match, If-None-Match: *).
//
// HTTP goes through libcurl and the XML through libxml2: both are well kept, in every Debian
// release, and do what a hand-written client gets wrong first: TLS with the system's
// certificates, keep-alive, chunked bodies, ~/.netrc; and namespaces in a multistatus, where
// servers name the DAV: namespace with whatever prefix they like (D:, d:, none at all).
#pragma once

#include <memory>
#include <string>
#include <vector>

enum class dav_kind { contacts, events };

struct dav_options {
    std::string cacert;        // the certificates to trust instead of the system's, "" for those
    long stall_seconds = 30;   // a request that gets no byte for this long has failed
    bool may_prompt = false;   // ask on the terminal when ~/.netrc has no login for the server
};

// One item as the server lists it: its href (a path, its escapes undone) and ETag.
struct dav_entry {
    std::string href;
    std::string etag;
};

// What a listing gives: the items changed since the token (all of them when `whole`, and then
// an item not named is gone), the items gone, and the token to ask with next time.
struct dav_listing {
    std::vector<dav_entry> changed;
    std::vector<std::string> gone;
    std::string token;  // "" when the server keeps no sync tokens
    bool whole = false;
};

struct dav_item {
    std::string href;
    std::string etag;
    std::string data;  // the card or the calendar object, as the server keeps it
};

enum class write_outcome { done, changed_meanwhile, failed };

struct write_result {
    write_outcome outcome = write_outcome::failed;
    std::string etag;  // the ETag the server gave the item written, "" when it gave none
};

class dav_client {
public:
    // An error in the URL (not https, or http to a host that is not this machine, credentials in
    // it) leaves the client unusable, with error() saying why.
    dav_client(const std::string& url, dav_kind kind, const dav_options& options);
    ~dav_client();
    dav_client(const dav_client&) = delete;
    dav_client& operator=(const dav_client&) = delete;

    // False on any failure, with error() saying what, in words that name no credential.
    bool list_changes(const std::string& token, dav_listing& out);
    bool fetch(const std::vector<std::string>& hrefs, std::vector<dav_item>& out);
    bool get(const std::string& href, dav_item& out);
    // An `if_match` of "" puts a new item: If-None-Match: *.
    write_result put(const std::string& href, const std::string& body, const std::string& if_match);
    // An item gone already is deleted too.
    write_outcome remove(const std::string& href, const std::string& if_match);

    // The collection's own path, which the hrefs of its items begin with.
    const std::string& path() const { return path_; }
    // How many HTTP requests were made so far.
    int requests() const { return requests_; }
    const std::string& error() const { return error_; }

private:
    struct response;
    struct connection;
    bool request(const std::string& method, const std::string& href, const std::string& body,
                 const std::vector<std::string>& headers, response& out);
    bool request_once(const std::string& method, const std::string& href,
                      const std::string& body, const std::vector<std::string>& headers,
                      response& out);
    bool sync_collection(const std::string& token, dav_listing& out, int& status);
    bool list_etags(dav_listing& out);
    bool failed_status(const std::string& what, const response& r);

    dav_kind kind_;
    dav_options options_;
    std::string origin_;  // scheme://host[:port]
    std::string path_;
    std::unique_ptr<connection> connection_;
    int requests_ = 0;
    std::string error_;
};

// Whether `host` (as a URL names it) is this machine: localhost, 127.0.0.0/8 or ::1.
bool is_loopback_host(const std::string& host);

// A path with its percent escapes undone, and a path escaped for a URL.
std::string unescaped_path(const std::string& path);
std::string escaped_path(const std::string& path);
