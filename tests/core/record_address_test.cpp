// Record page addresses: the host and address forms accepted and refused,
// templates with the record id, and which template the record page of the
// active node uses (an imported scene's own, or the default).
#include <gtest/gtest.h>

#include <string>

#include "core/state_fixture.h"
#include "io/record_address.h"
#include "scene/scene_key.h"

namespace {

// Checks record page addresses from the smallest part up: the host alone, then a whole address,
// then a template filled with a record id, and last the page chosen for the active node. The first
// three levels are tables fed to functions that need no state. The last uses the state fixture,
// because the choice depends on the scene key and a refusal is reported on stdout and in the
// status text.
TEST(RecordHost, NamesByRfc1123AndBracketedIpv6WithAnOptionalPort) {
    struct Case {
        std::string host;
        bool valid;
    };
    // 63 characters is the longest label allowed. It is used on both sides of that limit: accepted
    // as it is, refused with one more letter.
    const std::string label63(63, 'a');
    // Limits are tested in pairs where possible, such as port 65535 accepted and 65536 refused.
    // The name of 254 letters breaks the label limit as well as the total, so the total length
    // gets its own check after the loop.
    const Case cases[] = {
        {"records.example.org", true},
        {"localhost", true},
        {"data.example.net:8080", true},
        {"3com.example", true},  // labels may start with a digit
        {"a-b.c-d", true},
        {"10.0.0.1:65535", true},
        {label63 + ".example", true},
        {"[::1]", true},
        {"[2001:db8::7]:443", true},
        {"", false},
        {"-x", false},  // hyphen first
        {"x-", false},  // hyphen last
        {"..", false},
        {"a..b", false},
        {"example.org.", false},  // empty last label
        {":::", false},
        {":80", false},
        {"host:", false},
        {"host:0", false},
        {"host:65536", false},
        {"host:8o", false},
        {"under_score.example", false},
        {"sp ace.example", false},
        {"user@host", false},
        {"evil.example/x?y", false},
        {label63 + "a.example", false},  // a label of 64
        {std::string(254, 'a'), false},
        {"[::1", false},
        {"[zz::1]", false},
        {"[::1]x", false},
        {"[::1]:", false},
        {"[fe80::1%eth0]", false},  // zone ids name this machine's interfaces
        {"::1", false},             // IPv6 only in brackets
    };
    // The quotes in the message keep an empty host or one with a space readable when a row fails.
    for (const Case& c : cases) EXPECT_EQ(npRecordHostValid(c.host), c.valid) << "'" << c.host << "'";
    // 63-character labels up to 253 characters in all.
    const std::string longest = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
    // Three labels of 63, three dots and a last label of 61 make 189 + 3 + 61 = 253.
    ASSERT_EQ(longest.size(), 253u);
    EXPECT_TRUE(npRecordHostValid(longest));
    // One more letter makes the last label 62 long, still allowed, so the total of 254 is the sole
    // reason for refusal.
    EXPECT_FALSE(npRecordHostValid(longest + "b"));
}

// Two questions are asked of each string: whether it is meant as an address at all, and whether it
// is a valid one. Keeping them apart lets a mistyped address be told from a plain name such as
// httpfoo.
TEST(RecordAddress, HttpOrHttpsAValidHostAndUrlCharacters) {
    struct Case {
        std::string address;
        bool meant;
        // In each row a valid address is also a meant one; the reverse does not hold.
        bool valid;
    };
    const Case cases[] = {
        {"http://records.example.org/id.html", true, true},
        {"https://example.org/stations/{id}", true, true},
        {"https://example.org", true, true},
        {"http://[::1]:8080/r?x={id}&y=%2F#top", true, true},
        {"https://example.org?q={id}", true, true},
        {"http://example.org/a;b&$(c)*+,='!~", true, true},
        {"httpfoo", false, false},  // a table name
        {"http", false, false},
        {"HTTP://example.org/", false, false},
        {"ftp://example.org/", false, false},
        {"file:///etc/passwd", false, false},
        {"http:", true, false},
        {"http:/example.org/", true, false},
        {"http:example.org", true, false},
        {"http:///etc/passwd", true, false},  // no host
        {"https://-x/", true, false},
        {"http://../", true, false},
        {"http://user@example.org/", true, false},
        {"http://example.org\\@evil.example/", true, false},
        {"http://example.org:0/", true, false},
        {"http://example.org/a b", true, false},
        {"http://example.org/a\tb", true, false},
        {"http://example.org/\xc3\xa9", true, false},  // non-ASCII must be escaped
        {"http://example.org/%zz", true, false},
        {"http://example.org/%4", true, false},
        {"http://example.org/{", true, false},
        {"http://example.org/{ID}", true, false},
        {"http://example.org/<x>", true, false},
        {"http://example.org/\"x\"", true, false},
        {"http://example.org/[x]", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(npRecordAddressMeant(c.address), c.meant) << c.address;
        EXPECT_EQ(npRecordAddressValid(c.address), c.valid) << c.address;
    }
    EXPECT_FALSE(npRecordAddressValid(std::string("http://example.org/a\0b", 22)));
}

// Each {id} is replaced by the decimal id, sign included; a template without one gets ?id= and the
// number at its end. An unclosed {id is no field, so it stays in the text and the query is added.
// Filling does not check the template, which that same row shows.
TEST(RecordAddress, TheIdFillsEachFieldOrFollowsAsAQuery) {
    struct Case {
        std::string address_template;
        int id;
        std::string page;
    };
    const Case cases[] = {
        {"http://records.example.org/id.html", 42, "http://records.example.org/id.html?id=42"},
        {"https://example.org/stations/{id}", 42, "https://example.org/stations/42"},
        {"https://example.org/{id}/{id}.html", -7, "https://example.org/-7/-7.html"},
        {"https://example.org/s?station={id}&v=1", 0, "https://example.org/s?station=0&v=1"},
        {"https://example.org/{id", 5, "https://example.org/{id?id=5"},
    };
    for (const Case& c : cases) EXPECT_EQ(npRecordAddressOf(c.address_template, c.id), c.page) << c.address_template;
}

class RecordPage : public NPstateTest {
protected:
    // The test allocates the scene key, so it is deleted here while the state still exists. The
    // pointer is cleared before the base teardown runs, so that code cannot meet a dangling key.
    void TearDown() override {
        delete state->scene_key;
        state->scene_key = nullptr;
        NPstateTest::TearDown();
    }
};

// An imported scene opens the page its key names; a key without one, or
// with one that is not an address, opens the default page.
TEST_F(RecordPage, ImportedSceneUsesItsKeysTemplate) {
    // No scene key is set yet, so the default template is used, and as it has no {id} field the id
    // follows as a query.
    state->active_node->record_id = 42;
    EXPECT_EQ(npRecordPageAddress(state), "http://records.example.org/id.html?id=42");

    // A new key has no address of its own. That is not an error and gives the same default page.
    state->scene_key = new NPsceneKey;
    EXPECT_EQ(npRecordPageAddress(state), "http://records.example.org/id.html?id=42");

    state->scene_key->record_url = "https://example.org/stations/{id}";
    std::string page;
    // The call runs inside the capture to show that an accepted template prints nothing; the page
    // comes out through the reference.
    EXPECT_EQ(npCaptureStdout([&] { page = npRecordPageAddress(state); }), "");
    EXPECT_EQ(page, "https://example.org/stations/42");

    // Having an {id} field is not enough. The scheme is refused, so the default page is returned
    // and the refusal is reported twice, as a console line and as the status text.
    state->scene_key->record_url = "javascript:alert(1)/{id}";
    EXPECT_EQ(npCaptureStdout([&] { page = npRecordPageAddress(state); }),
              "record page address of the scene key is not an http:// or https:// address with a valid host, "
              "using http://records.example.org/id.html\n");
    EXPECT_EQ(page, "http://records.example.org/id.html?id=42");
    EXPECT_STREQ(state->status.text, "Record page address of the scene key refused");
}

}  // namespace
