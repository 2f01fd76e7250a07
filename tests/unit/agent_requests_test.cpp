// The requests a console makes of a PC's agent, read as the agent reads them, and the one check
// of a web address both ends use.
#include "room/agent_requests.h"

#include <gtest/gtest.h>

namespace {

TEST(AgentRequests, OnlyTheRequestsOfTheRoomAreTaken) {
    struct Case {
        std::string text;
        std::optional<std::string> readBack; // the request encoded again; nullopt: refused
    };
    const Case cases[] = {
        {"mac", "mac"},
        {"power shutdown 0", "power shutdown 0"},
        {"power restart 60", "power restart 60"},
        {"power logoff 600", "power logoff 600"},
        {"open https://example.test/x", "open https://example.test/x"},
        {"power logoff 601", std::nullopt},
        {"power shutdown 060", std::nullopt},
        {"power shutdown", std::nullopt},
        {"power shutdown 1 ", std::nullopt},
        {"power hibernate 0", std::nullopt},
        {"mac ", std::nullopt},
        {"MAC", std::nullopt},
        {"open file:///c:/windows", std::nullopt},
        {"open ", std::nullopt},
        {"", std::nullopt},
        {std::string("mac\0", 4), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<AgentRequest> request = ParseAgentRequest(c.text);
        ASSERT_EQ(request.has_value(), c.readBack.has_value());
        if (request) {
            EXPECT_EQ(EncodeAgentRequest(*request), *c.readBack);
        }
    }
}

TEST(AgentRequests, OnlyAnHttpOrHttpsAddressWithAHostIsAWebAddress) {
    const std::string longest = "http://h/" + std::string(kMaxOpenAddressBytes - 9, 'a');
    const struct {
        std::string address;
        bool web;
    } cases[] = {
        {"https://example.test/x", true},
        {"HTTP://Example.Test", true},
        {"http://192.168.1.10:8080/a?b=c&d=e#f", true},
        {"http://[::1]/", true},
        {"http://[fe80::1]:443", true},
        {"http://host.:65535/", true},
        {"https://host/%20path/a@b", true},
        {longest, true},
        {longest + "a", false},
        {"file:///c:/windows", false},
        {"javascript:alert(1)", false},
        {"calc.exe", false},
        {"http://", false},
        {"http:///path", false},
        {"http://:80/", false},
        {"http://user@host/", false},
        {"http://user:pass@host/", false},
        {"http://host/a b", false},
        {"http://host/\"&calc", false},
        {"http://host/'", false},
        {"http://host\\@evil/", false},
        {"http://host/a\\b", false},
        {"http://host/\t", false},
        {"http://h\xc3\xa9st/", false},
        {"http://host:0/", false},
        {"http://host:65536/", false},
        {"http://host:8a/", false},
        {"http://.host/", false},
        {"http://-host/", false},
        {"http://ho..st/", false},
        {"http://ho_st/", false},
        {"http://[::g]/", false},
        {"http://[1.2.3.4]/", false},
        {"http://[::1/", false},
        {"http://[::1]x/", false},
        {"http://[]/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsWebAddress(c.address), c.web);
    }
}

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
