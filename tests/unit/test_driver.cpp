// The sweep driver's whole run over the fake backend: how the read loop ends and with
// which status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakeos.h"
#include "sweep.h"

namespace {

struct End {
    int status;
    std::string out, err;
};

// Runs MAIN as a test run over a three-area board with the given keys.
End Sweep(std::vector<int> keys)
{
    fake::reset();
    fake::env["VORIZA"] = "C:\\BOARD";
    fake::files["C:\\BOARD\\DUZOVE.BBS"] = "1 C:\\A a\r\n2 C:\\B b\r\n3 C:\\C c\r\n";
    fake::keys.assign(keys.begin(), keys.end());
    std::string w0 = "msgsweep", w1 = "/N";
    char *argv[] = {w0.data(), w1.data(), nullptr};
    End e{-1, "", ""};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        MAIN(2, argv);
    } catch (const fake::ExitCalled &x) {
        e.status = x.status;
    }
    e.out = testing::internal::GetCapturedStdout();
    e.err = testing::internal::GetCapturedStderr();
    return e;
}

TEST(Driver, HungUpTerminalStopsAfterTheCurrentAreaWithStatus129)
{
    const std::string hungup =
        "msgsweep: the terminal hung up; areas after area 1 were not swept\n";
    const struct {
        std::vector<int> keys;
        int status;
        std::string err;
    } cases[] = {
        {{fake::HANGUP}, 129, hungup},       // seen by the key check
        {{'x', fake::HANGUP}, 129, hungup},  // seen while the prompt waits
        {{'x', -1}, 0, ""},                  // the end of other input answers Y: a quit
    };
    for (const auto &c : cases) {
        End e = Sweep(c.keys);
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.err, c.err);
        EXPECT_NE(e.out.find("    1:  a\n"), std::string::npos);
        EXPECT_EQ(e.out.find("    2:  b\n"), std::string::npos);
        EXPECT_NE(e.out.find("THIS WAS A TEST RUN ONLY"), std::string::npos);
    }
}

}  // namespace
