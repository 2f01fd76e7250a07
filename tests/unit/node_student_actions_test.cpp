// What the agent asks the screen server's service over its pipe, read as the launcher reads it,
// and the launcher's answers as the agent reads them.
#include "node/student_actions.h"

#include <gtest/gtest.h>

namespace {

TEST(StudentActions, OnlyLogoffAndOpeningAWebAddressAreTaken) {
    for (const std::string text : {"logoff", "open https://example.test/x?a=1"}) {
        const auto request = ParseStudentActionRequest(text);
        ASSERT_TRUE(request) << text;
        EXPECT_EQ(EncodeStudentActionRequest(*request), text);
    }
    for (const std::string text :
         {"open file:///c:/windows", "open calc.exe", "open https://host/\"&calc", "open ", "open",
          "logoff ", "Logoff", "", "shutdown", "open  https://example.test/"}) {
        EXPECT_FALSE(ParseStudentActionRequest(text)) << text;
    }
    EXPECT_FALSE(ParseStudentActionRequest(std::string("logoff\0", 7)));
}

TEST(StudentActions, AnAnswerIsOkOrFailedWithWhy) {
    EXPECT_EQ(StudentActionAnswer(""), "ok");
    EXPECT_EQ(StudentActionAnswer("nobody is logged on"), "failed: nobody is logged on");
    EXPECT_EQ(StudentActionWhy("ok"), "");
    EXPECT_EQ(StudentActionWhy("failed: nobody is logged on"), "nobody is logged on");
    for (const std::string answer : {"failed: ", "OK", "ok ", "", "failed:x", "refused"}) {
        EXPECT_FALSE(StudentActionWhy(answer)) << answer;
    }
    EXPECT_FALSE(StudentActionWhy("failed: " + std::string(kMaxStudentActionBytes, 'x')));
}

} // namespace
