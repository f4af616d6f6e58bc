// SPDX-License-Identifier: MIT
// What a piece of a test writes on standard output and standard error, caught for the
// test to look at: the one way the unit tests capture output.
#pragma once

#include <gtest/gtest.h>

#include <string>

struct Output {
    std::string out, err;
};

// Runs f with standard output and standard error captured, and returns what each got.
//   Captured([] { printf("a"); fprintf(stderr, "b"); }) -> {"a", "b"}
template <class F>
Output Captured(F &&f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}
