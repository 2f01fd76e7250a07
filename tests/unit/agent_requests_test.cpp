// The requests a console makes of a PC's agent, read as the agent reads them, and the one check
// of a web address both ends use.
#include "room/agent_requests.h"
#include "room/show_group_setting.h"

#include <gtest/gtest.h>

namespace {

// Each accepted text encodes back to exactly itself, so parsing and encoding agree; among the
// rejected, 601 is past the 600 s top, "060" has a leading zero, case and spacing must match
// exactly, and the string built with length 4 holds a trailing NUL after "mac".
TEST(AgentRequests, OnlyTheRequestsOfTheRoomAreTaken) {
    for (const std::string text : {"mac", "power shutdown 0", "power restart 60",
                                   "power logoff 600", "open https://example.test/x"}) {
        const std::optional<AgentRequest> request = ParseAgentRequest(text);
        ASSERT_TRUE(request) << text;
        EXPECT_EQ(EncodeAgentRequest(*request), text);
    }
    for (const std::string text :
         {"power logoff 601", "power shutdown 060", "power shutdown", "power shutdown 1 ",
          "power hibernate 0", "MAC", "open file:///c:/windows", "", "mac ", "open ",
          "Power shutdown 0", "power shutdown -1"}) {
        EXPECT_FALSE(ParseAgentRequest(text)) << text;
    }
    EXPECT_FALSE(ParseAgentRequest(std::string("mac\0", 4)));
}

TEST(AgentRequests, OnlyAnHttpOrHttpsAddressWithAHostIsAWebAddress) {
    const std::string longest = "http://h/" + std::string(kMaxOpenAddressBytes - 9, 'a');
    EXPECT_TRUE(IsWebAddress(longest));
    EXPECT_FALSE(IsWebAddress(longest + "a"));
    // The scheme may be in any case, the host may be a bracketed IPv6 address or end in a dot, and
    // "@" is taken in the path but not before the host.
    for (const std::string address :
         {"https://example.test/x", "HTTP://Example.Test", "http://192.168.1.10:8080/a?b=c&d=e#f",
          "http://[::1]/", "http://[fe80::1]:443", "http://host.:65535/",
          "https://host/%20path/a@b"}) {
        EXPECT_TRUE(IsWebAddress(address)) << address;
    }
    // Refused are other schemes, empty or malformed hosts, user parts, spaces, quotes,
    // backslashes, tabs, non-ASCII bytes, and ports that are 0, above 65535, not digits or empty.
    for (const std::string address :
         {"file:///c:/windows",  "javascript:alert(1)", "http://",         "http:///path",
          "http://:80/",         "http://user@host/",   "http://host/a b", "http://host/\"&calc",
          "http://host\\@evil/", "http://host/a\\b",    "http://host/\t",  "http://h\xc3\xa9st/",
          "http://host:0/",      "http://host:65536/",  "http://host:8a/", "http://.host/",
          "http://ho..st/",      "http://ho_st/",       "http://[::g]/",   "http://[1.2.3.4]/",
          "http://[::1]x/",      "http://[]/",          "ftp://host/",     "calc.exe",
          "http://host/'",       "http://-host/",       "http://[::1/",    "http://host:/"}) {
        EXPECT_FALSE(IsWebAddress(address)) << address;
    }
}

// Text is written in capitals, while parsing takes either case but only six two-digit groups
// joined by colons.
TEST(AgentRequests, AHardwareAddressIsSixPairsOfCapitalHexDigits) {
    EXPECT_EQ(HardwareAddressText({0x00, 0x1a, 0x2b, 0xc3, 0xde, 0xff}), "00:1A:2B:C3:DE:FF");
    EXPECT_EQ(ParseHardwareAddress("00:1a:2B:c3:DE:ff"),
              (HardwareAddress{0x00, 0x1a, 0x2b, 0xc3, 0xde, 0xff}));
    for (const char* bad : {"00:1A:2B:C3:DE", "00:1A:2B:C3:DE:FF:", "00-1A-2B-C3-DE-FF",
                            "00:1A:2B:C3:DE:FG", "001A2BC3DEFF", "0:01A:2B:C3:DE:FF", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseHardwareAddress(bad));
    }
}

} // namespace

// The school's own group for a shown screen: administratively scoped groups only (a global one
// would leave the school), a port from 1024, anything else refused.
TEST(ShowGroupSetting, TakesOnlyAnAdministrativelyScopedGroupAndAPortFrom1024) {
    // A row with a null group must be refused, and its port is then not compared.
    const struct {
        const char* text;
        const char* group; // nullptr: refused
        std::uint16_t port;
    } cases[] = {
        {"239.255.72.57", "239.255.72.57", 12359},
        {"239.1.2.3:40000", "239.1.2.3", 40000},
        {"239.0.0.0:1024", "239.0.0.0", 1024},
        {"239.255.255.255:65535", "239.255.255.255", 65535},
        {"224.0.0.251", nullptr, 0},
        {"238.1.2.3", nullptr, 0},
        {"10.1.2.3", nullptr, 0},
        {"239.1.2", nullptr, 0},
        {"239.1.2.3.4", nullptr, 0},
        {"239.1.2.256", nullptr, 0},
        {"239.01.2.3", nullptr, 0},
        {"239.1.2.3:1023", nullptr, 0},
        {"239.1.2.3:65536", nullptr, 0},
        {"239.1.2.3:", nullptr, 0},
        {"239.1.2.3:12a", nullptr, 0},
        {" 239.1.2.3", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<room::ShowGroup> parsed = room::ParseShowGroup(c.text);
        // Acceptance must match the row before the value is compared.
        ASSERT_EQ(parsed.has_value(), c.group != nullptr);
        if (parsed) {
            EXPECT_EQ(*parsed, (room::ShowGroup{c.group, c.port}));
        }
    }
}
