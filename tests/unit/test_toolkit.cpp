// SPDX-License-Identifier: MIT
// The toolkit helpers: configuration lookup, colour escapes, scrambling, passwords.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "capture.h"
#include "fakeos.h"
#include "toolkit.h"

using namespace msgsweep;

namespace {

// A stream holding text, rewound by GETCNF itself.
FILE *Stream(const std::string &text)
{
    // The caller closes the stream, and closing it also deletes the temporary file.
    FILE *f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    return f;
}

TEST(Getcnf, FindsTwoLetterKeys)
{
    // Words are divided by any white space, \v included. The first two characters are the key, the
    // third is dropped whatever it is, and the rest is the value: KLM=3 answers to KL with "=3",
    // and LONG=x to LO with "G=x". A word with nothing after the third character, such as EFx,
    // counts as not found, and so does one too long for the buffer, without hiding the words after
    // it.
    const std::string text = "AB=1 CD:two\n\n  EFx  \tGH=first GH=second\r\nIJ\nKLM=3 " +
                             std::string(40, 'Z') + " LONG=x MN=" + std::string(20, 'v') +
                             "\vOP=last";
    FILE *f = Stream(text);
    const std::pair<const char *, const char *> cases[] = {
        {"AB", "1"}, {"CD", "two"}, {"ab", nullptr}, {"GH", "first"}, {"EF", nullptr},
        {"IJ", nullptr}, {"KLM", nullptr}, {"KL", "=3"}, {"LO", "G=x"}, {"ZZ", nullptr},
        {"MN", nullptr},  // 23 characters: longer than the buffer holds
        {"OP", "last"}, {"QR", nullptr},
    };
    // All lookups share one stream. The one for "ab" finds nothing, yet GH is found right after
    // it, so each call has to start again from the beginning.
    for (const auto &[key, value] : cases) {
        char t[16];
        int n = GETCNF(f, key, t);
        if (value) {
            EXPECT_EQ(n, (int)strlen(value)) << key;
            // The word is split in place: the third character becomes a NUL, which leaves the key
            // at t and the value at t + 3.
            EXPECT_STREQ(t + 3, value) << key;
            EXPECT_STREQ(t, key) << key;
        } else {
            EXPECT_EQ(n, 0) << key;
        }
    }
    fclose(f);
}

TEST(Getcnf, EmptyStreamLeavesBufferAlone)
{
    for (const char *text : {"", " \n\t\r\f\v "}) {
        FILE *f = Stream(text);
        char t[8] = "keep";
        EXPECT_EQ(GETCNF(f, "AB", t), 0);
        EXPECT_STREQ(t, "keep");
        fclose(f);
    }
    FILE *f = Stream("AB=1");
    // Three bytes hold just the key and a NUL.
    char t3[3];
    EXPECT_EQ(GETCNF(f, "AB", t3), 0);  // no room for a value
    fclose(f);
}

TEST(Ac, EscapesOnlyWhenAnsiIsSet)
{
    // Colours from 8 up give the bright form, 1 in place of 0 before the semicolon. Only the low
    // four bits count, so 30 gives the same escape as 14.
    const std::pair<int, const char *> cases[] = {
        {0, "\x1b[0;0m"}, {7, "\x1b[0;37m"}, {8, "\x1b[1;0m"},
        {12, "\x1b[1;31m"}, {14, "\x1b[1;33m"}, {30, "\x1b[1;33m"}, {1, "\x1b[0;34m"},
    };
    for (const auto &[n, want] : cases) {
        ANSI = 0;
        // n is a structured binding, which a lambda cannot capture by its plain name before C++20,
        // hence the copy.
        EXPECT_EQ(Captured([n = n] { AC(n); }).out, "") << n;
        ANSI = 1;
        EXPECT_EQ(Captured([n = n] {
                      AC(n);
                      fflush(stdout);
                  }).out,
                  want)
            << n;
    }
    // ANSI is global; left set, it would add escapes to the output that later tests compare.
    ANSI = 0;
}

TEST(Crypt, PositionsAndRoundTrip)
{
    struct Case {
        int key, len;
        std::string in, out;
    };
    // Bytes are handled in pairs: the first is XORed with the key's low byte, the second with its
    // high byte. With 0x0102, 10 20 becomes 12 21. The odd fifth byte 50 has no partner and stays,
    // as does a length of 1; zero or a negative length changes nothing.
    const Case cases[] = {
        {0x0102, 5, std::string("\x10\x20\x30\x40\x50", 5), std::string("\x12\x21\x32\x41\x50", 5)},
        {0x0102, 0, "ab", "ab"},
        {0x0102, 1, "ab", "ab"},
        {0, 4, "abcd", "abcd"},
        {0xFF00, 4, std::string("\0\0\0\0", 4), std::string("\0\xFF\0\xFF", 4)},
        {0x00FF, 4, std::string("\xFF\xFF\xFF\xFF", 4), std::string("\0\xFF\0\xFF", 4)},
        {0x12345, 2, std::string("\0\0", 2), std::string("\x45\x23", 2)},  // 16 bits used
        {0x0102, -3, "abc", "abc"},
    };
    for (const auto &c : cases) {
        std::string s = c.in;
        CRYPT(s.data(), c.key, c.len);
        EXPECT_EQ(s, c.out) << c.key << " " << c.len;
        // XOR with the same key is its own inverse, so a second call must bring the input back.
        CRYPT(s.data(), c.key, c.len);
        EXPECT_EQ(s, c.in) << c.key << " " << c.len;
    }
}

TEST(Getpw, WordTableForm)
{
    ASSERT_EQ(strlen(pw_words), 4u * pw_count);
    std::set<std::string> words;
    std::string last;
    for (int w = 0; w < pw_count; w++) {
        std::string word(pw_words + 4 * w, 4);
        for (char c : word) EXPECT_TRUE(c >= 'A' && c <= 'Z') << word;
        // Strictly rising order also rules out duplicates. last starts empty, which sorts before
        // any word.
        EXPECT_LT(last, word);
        last = word;
        words.insert(word);
    }
    EXPECT_EQ(words.size(), (size_t)pw_count);
}

// The table holds what make-table.sh keeps: no word of blocked.txt and no Roman numeral
// (a table edited by hand, or made by a changed script, shows here).
TEST(Getpw, WordTableKeepsTheGeneratorsRules)
{
    std::ifstream blocked(MSGSWEEP_SOURCE_DIR "/toolkit/words/blocked.txt");
    ASSERT_TRUE(blocked.good());
    std::set<std::string> table;
    for (int w = 0; w < pw_count; w++) table.insert(std::string(pw_words + 4 * w, 4));
    std::string line;
    // Counts the words really compared, so that a list without usable lines cannot pass unnoticed.
    int checked = 0;
    while (std::getline(blocked, line)) {
        if (line.size() != 4 || line[0] == '#') continue;
        std::string upper;
        // The table is in capitals, so a blocked word in small letters would otherwise never
        // match.
        for (char c : line) upper += (char)(c >= 'a' && c <= 'z' ? c - 32 : c);
        EXPECT_EQ(table.count(upper), 0u) << upper;
        checked++;
    }
    EXPECT_GT(checked, 0);
    for (const auto &w : table)
        EXPECT_NE(w.find_first_not_of("IVXLCDM"), std::string::npos) << w;
}

TEST(Getpw, TwoTableWordsFromTheRandomSource)
{
    fake::reset();
    // Draws: 0 -> word 0; 65535 is above the last multiple of 1105 and is drawn again;
    // 1104 -> the last word; 1105 -> word 0 again.
    fake::random_bytes = {0, 0, 0xFF, 0xFF, 0x50, 0x04, 0x51, 0x04, 0x00, 0x00};
    char *p = GETPW();
    ASSERT_NE(p, nullptr);
    // Has to be checked before the next call, which writes over the same buffer.
    EXPECT_EQ(std::string(p), std::string(pw_words, 4) + std::string(pw_words + 4 * 1104, 4));
    char *q = GETPW();
    EXPECT_EQ(p, q);  // one buffer, overwritten
    EXPECT_EQ(std::string(q), std::string(pw_words, 4) + std::string(pw_words, 4));
}

TEST(Getpw, FailingSourceMakesNoPassword)
{
    fake::reset();
    // The second word's draw fails, and the result is null rather than half a password.
    fake::random_bytes = {1, 0};  // enough for one word only
    EXPECT_EQ(GETPW(), nullptr);
}

}  // namespace
