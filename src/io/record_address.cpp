// Record page addresses: checking hosts and addresses character by
// character (no regular expressions, no locale), and filling templates.
#include "io/record_address.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "scene/scene_key.h"
#include "scene/state.h"

namespace {

// The DNS limits in characters: one label between dots, and the whole name.
constexpr size_t kLabelMax = 63;
constexpr size_t kHostNameMax = 253;

// Fixed ASCII ranges, so accented or other non-ASCII bytes are refused under every locale.
bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Walks the name label by label. Two dots in a row, or a dot at either end, produce an empty label
// and are refused, so "a..b" and "a.b." both fail.
bool hostNameValid(std::string_view name) {
    if (name.empty() || name.size() > kHostNameMax) return false;
    size_t start = 0;
    while (true) {
        const size_t dot = name.find('.', start);
        // Without a further dot the count is npos, which takes the rest of the name as the last
        // label.
        const std::string_view label = name.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.size() > kLabelMax || label.front() == '-' || label.back() == '-') return false;
        for (char c : label) {
            if (!isLetterOrDigit(c) && c != '-') return false;
        }
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool ipv6LiteralValid(std::string_view literal) {
    // Zone ids ("%eth0") name an interface of this machine: not a web host.
    if (literal.empty() || literal.size() >= INET6_ADDRSTRLEN) return false;
    // inet_pton needs a terminated string and a string_view has no terminator, so the literal is
    // copied. The length check above leaves room for the final zero.
    char text[INET6_ADDRSTRLEN];
    std::memcpy(text, literal.data(), literal.size());
    text[literal.size()] = '\0';
    unsigned char address[16];
    return inet_pton(AF_INET6, text, address) == 1;
}

// At most five digits keeps the value at 99999 or less, so the sum cannot overflow before the
// range test. Leading zeros pass: "00080" is 80, while "0" and "65536" are refused.
bool portValid(std::string_view port) {
    if (port.empty() || port.size() > 5) return false;
    long value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Characters a path, query or fragment may hold as they are (RFC 3986:
// unreserved, sub-delims, ":", "@", "/", "?" and "#").
bool isUrlCharacter(char c) { return isLetterOrDigit(c) || std::strchr("-._~!$&'()*+,;=:@/?#", c) != nullptr; }

// Checks what follows the host. An empty tail is valid; otherwise it has to open with the
// character that ended the host.
bool tailValid(std::string_view tail) {
    if (!tail.empty() && tail.front() != '/' && tail.front() != '?' && tail.front() != '#') return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        // The id field is matched before the character rules, so a template passes whatever
        // characters the field is made of. The index stops on its last character because the loop
        // adds one more.
        if (tail.substr(i, kNPrecordIdField.size()) == kNPrecordIdField) {
            i += kNPrecordIdField.size() - 1;
        } else if (tail[i] == '%') {
            // Both hex digits have to lie inside the tail: "%2F" is stepped over as one unit, "%2"
            // at the end is refused.
            if (i + 2 >= tail.size() || !isHexDigit(tail[i + 1]) || !isHexDigit(tail[i + 2])) return false;
            i += 2;
        } else if (tail[i] == '\0' || !isUrlCharacter(tail[i])) {
            // The zero byte has its own test because strchr would find it as the terminator of its
            // list and so accept it.
            return false;
        }
    }
    return true;
}

}  // namespace

// Accepts a name or a bracketed IPv6 literal, each with an optional port, such as
// "example.org:8080" or "[::1]:8080".
bool npRecordHostValid(std::string_view host) {
    std::string_view name = host;
    std::string_view port;
    bool has_port = false;
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        // Passes only the text between the brackets; "[]" gives an empty literal, which is
        // refused.
        if (!ipv6LiteralValid(host.substr(1, close - 1))) return false;
        const std::string_view rest = host.substr(close + 1);
        if (rest.empty()) return true;
        if (rest.front() != ':') return false;
        return portValid(rest.substr(1));
    }
    // The split is at the first colon, so in "a:1:2" the port is "1:2" and fails the digit test.
    // has_port tells "a:", refused for its empty port, from "a", which needs none.
    if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        has_port = true;
    }
    return hostNameValid(name) && (!has_port || portValid(port));
}

// Looks at the scheme alone, in lower case: "http:x" counts as meant here although
// npRecordAddressValid refuses it.
bool npRecordAddressMeant(std::string_view text) { return text.starts_with("http:") || text.starts_with("https:"); }

bool npRecordAddressValid(std::string_view address) {
    std::string_view rest;
    if (address.starts_with("http://")) {
        rest = address.substr(7);
    } else if (address.starts_with("https://")) {
        rest = address.substr(8);
    } else {
        return false;
    }
    // The host ends where the path, query or fragment begins; a bracketed
    // literal holds colons of its own.
    size_t end = rest.find_first_of("/?#");
    if (end == std::string_view::npos) end = rest.size();
    return npRecordHostValid(rest.substr(0, end)) && tailValid(rest.substr(end));
}

std::string npRecordAddressOf(std::string_view address_template, int record_id) {
    const std::string id = std::to_string(record_id);
    std::string address;
    size_t at = 0;
    bool placed = false;
    for (size_t field = address_template.find(kNPrecordIdField); field != std::string_view::npos;
         field = address_template.find(kNPrecordIdField, at)) {
        address.append(address_template.substr(at, field - at)).append(id);
        // The search resumes after the field in the template, so inserted text is never searched
        // again.
        at = field + kNPrecordIdField.size();
        placed = true;
    }
    address.append(address_template.substr(at));
    if (!placed) address += "?id=" + id;
    return address;
}

// The scene key's template takes precedence over the one in the state, and the id is 0 when no
// node is active.
std::string npRecordPageAddress(NPstate* state) {
    const int id = state->active_node ? state->active_node->record_id : 0;
    if (state->scene_key && !state->scene_key->record_url.empty()) {
        const std::string& key_template = state->scene_key->record_url;
        if (npRecordAddressValid(key_template)) return npRecordAddressOf(key_template, id);
        std::printf(
            "record page address of the scene key is not an http:// or https:// address with a valid "
            "host, using %s\n",
            state->record_page_url);
        // The refusal is posted as a status as well as printed, then control falls through to the
        // state's own template.
        npStatusPost(state, "Record page address of the scene key refused");
    }
    // strnlen keeps the length within kNPrecordUrlMax even if the buffer holds no terminator.
    return npRecordAddressOf(std::string_view(state->record_page_url, strnlen(state->record_page_url, kNPrecordUrlMax)),
                             id);
}
