// SPDX-License-Identifier: MIT
// The toolkit as another program links it: GETPW over the system's own random source.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "toolkit.h"

using namespace msgsweep;

namespace {

TEST(GetpwSystemSource, PasswordsAreTwoTableWords)
{
    std::set<std::string> words;
    for (int w = 0; w < pw_count; w++) words.insert(std::string(pw_words + 4 * w, 4));
    std::set<std::string> seen;
    for (int i = 0; i < 200; i++) {
        const char *p = GETPW();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(strlen(p), 8u);
        EXPECT_TRUE(words.count(std::string(p, 4))) << p;
        EXPECT_TRUE(words.count(std::string(p + 4, 4))) << p;
        seen.insert(p);
    }
    // 200 draws from 1105 * 1105 passwords: repeats would point at a broken source.
    EXPECT_GT(seen.size(), 190u);
}

}  // namespace
