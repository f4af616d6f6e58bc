// SPDX-License-Identifier: MIT
// Switch lookup, word division, the number rule and the run options built from them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "cmdline.h"
#include "fakeos.h"
#include "sweep.h"
#include "toolkit.h"
#include "win32/progname.h"

using namespace msgsweep;

namespace {

// Holds an argument list for set_args; argv[0] is the program.
struct Args {
    // ptrs holds addresses inside the strings of words, so words must not grow or be reassigned
    // once ptrs is filled. A copy of an Args would still point into the first one's strings.
    std::vector<std::string> words;
    std::vector<char *> ptrs;
    // Building an Args is what puts its list in force: set_args takes it, and PARSE, read_options
    // and list_path are then called without being given any arguments. The tests keep the object
    // in scope until those calls are done.
    explicit Args(std::vector<std::string> w) : words(std::move(w))
    {
        // The program name goes in before any address is taken, as the insertion moves the strings
        // and a short string's text moves with it.
        words.insert(words.begin(), "msgsweep");
        for (auto &s : words) ptrs.push_back(s.data());
        // The list ends in a null pointer as main's argv does; the count passed below leaves it
        // out.
        ptrs.push_back(nullptr);
        set_args((int)words.size(), ptrs.data());
    }
};

// result is -1 for a switch that is found and 0 for one that is not; value is the text after the
// letter, empty when there is none.
struct ParseCase {
    std::vector<std::string> args;
    char letter;
    int result;
    const char *value;
};

TEST(Parse, FindsFirstSwitchByLetterInEitherCase)
{
    // Only the letter right after the slash or dash names a switch, so /DEBUG is D with the value
    // EBUG and no E. Of /B10 and /B20 the first gives the value. A word without a slash or dash is
    // passed over, and a lone slash or dash matches nothing.
    const ParseCase cases[] = {
        {{"/N"}, 'N', -1, ""},
        {{"-n"}, 'N', -1, ""},
        {{"/n"}, 'n', -1, ""},
        {{"/B10", "/B20"}, 'B', -1, "10"},
        {{"/DEBUG"}, 'D', -1, "EBUG"},
        {{"/DEBUG"}, 'E', 0, ""},
        {{"/", "-"}, 'N', 0, ""},
        {{"N", "+N"}, 'N', 0, ""},
        {{"-5"}, '5', -1, ""},
        {{}, 'D', 0, ""},
        {{"junk", "/Ax.bbs", "more"}, 'A', -1, "x.bbs"},
        {{"/?x"}, '?', -1, "x"},
        {{"/\xE4z"}, '\xC4', 0, ""},  // no case folding beyond ASCII
        {{"/\xE4z"}, '\xE4', -1, "z"},
    };
    for (const auto &c : cases) {
        Args a(c.args);
        // The buffer starts with other text, so the rows that find nothing also show that PARSE
        // empties it.
        char buf[80] = "garbage";
        EXPECT_EQ(PARSE(c.letter, buf), c.result) << c.letter;
        EXPECT_STREQ(buf, c.value) << c.letter;
    }
}

TEST(Parse, RefusesValueLongerThanBufferWithoutTruncating)
{
    // 79 characters and the closing null fill the 80 bytes exactly; 80 characters would need 81.
    // The second value must come back empty, not cut to 79, so that a shortened value cannot pass
    // for the one given.
    Args a({"/A" + std::string(79, 'x'), "/E" + std::string(80, 'y')});
    char buf[80];
    EXPECT_EQ(PARSE('A', buf), -1);
    EXPECT_EQ(strlen(buf), 79u);
    EXPECT_EQ(PARSE('E', buf), parse_too_long);
    EXPECT_STREQ(buf, "");
}

struct SplitCase {
    const char *line;
    std::vector<std::string> words;
};

TEST(SplitCmd, DividesWordsByBlanksQuotesAndBackslashQuote)
{
    // A quote ends the word before it, so a""b gives a and b with no empty word between. A
    // backslash before a quote makes it an ordinary character, inside quotes or out, while a
    // backslash before anything else stays as written. A stretch whose quote is never closed runs
    // to the end of the line.
    const SplitCase cases[] = {
        {"/D100  /E30\t/X ", {"/D100", "/E30", "/X"}},
        {"   ", {}},
        {"/A\"MY LIST\"", {"/A", "MY LIST"}},
        {"\"/D 100\"", {"/D 100"}},
        {"/A\\\"X\\\"Y", {"/A\"X\"Y"}},
        {"a\"\"b", {"a", "b"}},
        {"\"\"", {}},
        {"C:\\BBS\\ \"x y\"", {"C:\\BBS\\", "x y"}},
        {"\"open stretch", {"open stretch"}},
        {"\"a \\\" b\"", {"a \" b"}},
    };
    for (const auto &c : cases) {
        char buf[256];
        char *words[16];
        int n = -1;
        ASSERT_TRUE(dos::split_command(c.line, buf, sizeof buf, words, 16, &n)) << c.line;
        // The count must match before the loop below, which would otherwise read entries of words
        // that were never filled.
        ASSERT_EQ(n, (int)c.words.size()) << c.line;
        for (int i = 0; i < n; i++) EXPECT_EQ(words[i], c.words[(size_t)i]) << c.line;
    }
}

TEST(SplitCmd, RefusesWhatDoesNotFit)
{
    char buf[8];
    char *words[2];
    int n = 0;
    // Eight characters and their closing null need 9 bytes, and the buffer has 8.
    EXPECT_FALSE(dos::split_command("abcdefgh", buf, sizeof buf, words, 2, &n));
    // Here the text would fit, at three words of two bytes each, but the array has places for only
    // two words. In the next call two words fill it, so no place is kept for a null pointer after
    // the last.
    EXPECT_FALSE(dos::split_command("a b c", buf, sizeof buf, words, 2, &n));
    EXPECT_TRUE(dos::split_command("a b", buf, sizeof buf, words, 2, &n));
    EXPECT_EQ(n, 2);
}

// The program's name on a Windows command line: quotes without escapes, or up to a blank.
TEST(SkipProgram, TheNameEndsAtItsClosingQuoteOrFirstBlank)
{
    // The rest of the line comes back with its leading blank or tab still on it. A name with
    // nothing after it, a quote never closed and an empty line all leave an empty string.
    const std::pair<const char *, const char *> cases[] = {
        {"\"C:\\Program Files\\msgsweep.exe\" /N", " /N"},
        {"msgsweep.exe /D1 /N", " /D1 /N"},
        {"msgsweep.exe\t/N", "\t/N"},
        {"\"C:\\BBS\\\"/N", "/N"},          // a backslash before the quote escapes nothing
        {"C:\\a\"b c\" /N", " c\" /N"},    // a quote inside an unquoted name is part of it
        {"msgsweep", ""},
        {"\"unclosed /N", ""},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_STREQ(win32::skip_program(c.first), c.second) << c.first;
}

TEST(SplitCmd, QuoteRightAfterLetterLeavesSwitchEmpty)
{
    char buf[64];
    char *words[8];
    int n = 0;
    // The line divides into prog, /A, MY LIST and /D"5. The quoted text is a word of its own, so
    // /A is found with no value, while the escaped quote stays within the value of /D.
    ASSERT_TRUE(dos::split_command("prog /A\"MY LIST\" /D\\\"5", buf, sizeof buf, words, 8, &n));
    ASSERT_EQ(n, 4);
    set_args(n, words);
    char v[80];
    EXPECT_EQ(PARSE('A', v), -1);
    EXPECT_STREQ(v, "");
    EXPECT_EQ(PARSE('D', v), -1);
    EXPECT_STREQ(v, "\"5");
}

TEST(Number, LeadingBlanksSignDigitsModulo65536)
{
    // The result wraps into a signed 16-bit number: 70000 - 65536 = 4464, and 99999 - 2 * 65536 =
    // -31073. One sign is read at most, so +-3 has no digits where they are looked for and gives
    // 0, as any text without leading digits does.
    const std::pair<const char *, short> cases[] = {
        {"100", 100},     {"70000", 4464},   {"40000", -25536}, {"-5", -5},
        {"+7", 7},        {"007", 7},        {"12abc", 12},     {"abc", 0},
        {"", 0},          {" \t100", 100},   {"-32768", -32768}, {"32768", -32768},
        {"-", 0},         {"+-3", 0},        {"99999", -31073}, {"65537", 1},
        {"1000000000000000000001", 1},  // 10^21 is a multiple of 65536
    };
    for (const auto &[s, v] : cases) EXPECT_EQ(number_value(s), v) << s;
}

struct OptionCase {
    std::vector<std::string> args;
    const char *docode, *donum, *doexp;
    short testonly;
};

void ResetOptions() { reset_run(); }

TEST(Options, SwitchRowsGiveRunOptions)
{
    // D is preferred to R and R to B, whatever their order on the line: /R5 /D3 gives /D 3. A
    // value must be in the switch's own word, so /D followed by a separate 100 counts as 0, while
    // "/D 100" in one word gives 100. Numbers are written back after conversion, hence 4464 for
    // 70000 and 7 for +7. /E30 becomes /D30 and /X becomes /RX, both in DOEXP, and neither sets
    // DOCODE.
    const OptionCase cases[] = {
        {{}, "", "0", "", 0},
        {{"/D100", "/E30", "/X"}, "/D", "100", "/D30 /RX", 0},
        {{"/R5", "/D3"}, "/D", "3", "", 0},
        {{"/R5", "/B3"}, "/R", "5", "", 0},
        {{"/D5", "/D7"}, "/D", "5", "", 0},
        {{"/B"}, "/B", "0", "", 0},
        {{"/D", "100"}, "/D", "0", "", 0},
        {{"/D 100"}, "/D", "100", "", 0},
        {{"/D70000"}, "/D", "4464", "", 0},
        {{"/D-5"}, "/D", "-5", "", 0},
        {{"/D+7"}, "/D", "7", "", 0},
        {{"/E30"}, "", "0", "/D30", 0},
        {{"/X"}, "", "0", "/RX", 0},
        {{"/E"}, "", "0", "/D0", 0},
        {{"/E-5", "/Xyz"}, "", "0", "/D-5 /RX", 0},
        {{"/E-32768", "/X"}, "", "0", "/D-32768 /RX", 0},
        {{"/NOW"}, "", "0", "", -1},
        {{"/Delete"}, "/D", "0", "", 0},
        {{"-d12", "-n"}, "/D", "12", "", -1},
    };
    for (const auto &c : cases) {
        // The rows run in one process, so each starts from reset run state and not from what the
        // row before it left.
        ResetOptions();
        Args a(c.args);
        run_options o;
        bool ok = false;
        std::string out = Captured([&] { ok = read_options(&o); }).out;
        EXPECT_TRUE(ok);
        std::string all;
        for (auto &w : c.args) all += w + " ";
        EXPECT_STREQ(o.DOCODE, c.docode) << all;
        EXPECT_STREQ(o.DONUM, c.donum) << all;
        EXPECT_STREQ(o.DOEXP, c.doexp) << all;
        EXPECT_EQ(o.TESTONLY, c.testonly) << all;
        EXPECT_EQ(out, c.testonly ? "TEST ONLY: **NO** MESSAGES WILL BE DELETED\n" : "") << all;
    }
}

// A value too long to be read is refused where it is used (a number); the values of /X
// and /N are ignored, so any length of theirs leaves the switch in force.
TEST(Options, OverlongSwitchValueRefusedOnlyWhereUsed)
{
    // path_size characters are one more than the longest value the messages allow: 4096 against
    // 4095.
    const std::string tail(os::path_size, '1');
    const struct {
        std::vector<std::string> args;
        const char *out;     // nullptr: read_options succeeds
        const char *doexp;   // then these options
        short testonly;
    } cases[] = {
        {{"/E" + tail}, "Switch /E value is too long (more than 4095 characters)\n", "", 0},
        {{"/D" + tail}, "Switch /D value is too long (more than 4095 characters)\n", "", 0},
        {{"/R" + tail}, "Switch /R value is too long (more than 4095 characters)\n", "", 0},
        {{"/B" + tail}, "Switch /B value is too long (more than 4095 characters)\n", "", 0},
        {{"/X" + tail, "/E3"}, nullptr, "/D3 /RX", 0},
        {{"/N" + tail}, nullptr, "", -1},
        {{"-x" + std::string(5000, 'a'), "-n" + std::string(5000, 'b')}, nullptr, "/RX", -1},
    };
    for (const auto &c : cases) {
        ResetOptions();
        Args a(c.args);
        run_options o;
        bool ok = false;
        std::string out = Captured([&] { ok = read_options(&o); }).out;
        // The switch alone labels a failure, which keeps thousands of filler characters out of the
        // report.
        std::string first = c.args[0].substr(0, 2);
        if (c.out) {
            EXPECT_FALSE(ok) << first;
            EXPECT_EQ(out, c.out) << first;
            // After a refusal the options are not looked at, so doexp and testonly in those rows
            // have no effect.
            continue;
        }
        EXPECT_TRUE(ok) << first;
        EXPECT_STREQ(o.DOEXP, c.doexp) << first;
        EXPECT_EQ(o.TESTONLY, c.testonly) << first;
        EXPECT_EQ(out, c.testonly ? "TEST ONLY: **NO** MESSAGES WILL BE DELETED\n" : "") << first;
    }
}

// listname is the name opened: as written, its first basehost bytes (a VORIZA in host
// form) in the host's spelling.
struct PathCase {
    const char *voriza;  // nullptr: unset
    std::vector<std::string> args;
    // The whole path in capitals, with only ASCII letters changed: the byte E4 stays as it is.
    const char *duzove;
    const char *listname;
    // Counts the base as given, its own closing slash included: 9 for /srv/bbs/ and 8 for
    // /srv/Bbs. It is 0 for an unset or empty base, one with a drive letter, or one with a
    // backslash in it.
    size_t basehost;
};

TEST(ListPath, BaseDirectoryAndListFileName)
{
    // A backslash joins base and name unless the base already ends in one; a closing slash does
    // not count, so /srv/bbs/ still gets it. An /A without a value replaces the default name with
    // nothing, leaving the bare directory. A name with a drive of its own is still put after the
    // base.
    const PathCase cases[] = {
        {nullptr, {}, "\\DUZOVE.BBS", "\\DUZOVE.BBS", 0},
        {"", {}, "\\DUZOVE.BBS", "\\DUZOVE.BBS", 0},
        {"C:", {}, "C:\\DUZOVE.BBS", "C:\\DUZOVE.BBS", 0},
        {"c:\\board", {"/AMY.BBS"}, "C:\\BOARD\\MY.BBS", "c:\\board\\MY.BBS", 0},
        {"C:\\BOARD\\", {}, "C:\\BOARD\\DUZOVE.BBS", "C:\\BOARD\\DUZOVE.BBS", 0},
        {"/srv/bbs/", {}, "/SRV/BBS/\\DUZOVE.BBS", "/srv/bbs/\\DUZOVE.BBS", 9},
        {"/srv/Bbs", {"/alists/my.bbs"}, "/SRV/BBS\\LISTS/MY.BBS", "/srv/Bbs\\lists/my.bbs", 8},
        {"board", {}, "BOARD\\DUZOVE.BBS", "board\\DUZOVE.BBS", 5},
        {"/srv\\bbs", {}, "/SRV\\BBS\\DUZOVE.BBS", "/srv\\bbs\\DUZOVE.BBS", 0},
        {"C:\\BOARD", {"/A"}, "C:\\BOARD\\", "C:\\BOARD\\", 0},
        {"C:\\BOARD", {"/AD:\\list.bbs"}, "C:\\BOARD\\D:\\LIST.BBS", "C:\\BOARD\\D:\\list.bbs", 0},
        {"/srv/\xE4x", {}, "/SRV/\xE4X\\DUZOVE.BBS", "/srv/\xE4x\\DUZOVE.BBS", 7},
    };
    for (const auto &c : cases) {
        Args a(c.args);
        // Neither 99 nor the text below is expected by any row, so each row shows that both
        // results were written, a length of 0 included.
        size_t basehost = 99;
        char listname[os::path_size] = "garbage";
        // base_dir goes first: list_path is given only the buffer to fill and builds on the base
        // set here.
        ASSERT_TRUE(base_dir(c.voriza, &basehost));
        ASSERT_TRUE(list_path(listname));
        EXPECT_STREQ(DUZOVE, c.duzove);
        EXPECT_STREQ(listname, c.listname);
        EXPECT_EQ(basehost, c.basehost) << (c.voriza ? c.voriza : "(unset)");
    }
}

// One limit for VORIZA, the base directory's with its closing backslash, and a message
// that names it: a value of path_size-1 characters fits when it ends in a backslash, and
// is one too many when it does not.
TEST(ListPath, RefusesPathsBeyondHostLimit)
{
    const std::string too_long =
        "VORIZA is too long (more than 4095 characters with its closing backslash)\n";
    const struct {
        std::string value;
        bool fits;
    } cases[] = {
        {std::string(os::path_size - 2, 'b'), true},
        {std::string(os::path_size - 2, 'b') + "\\", true},
        {std::string(os::path_size - 1, 'b'), false},
        {std::string(os::path_size - 1, 'b') + "\\", false},
    };
    size_t hostlen;
    for (const auto &c : cases) {
        // Starts as the opposite of what is expected, so only the call's own answer can satisfy
        // the check below.
        bool ok = !c.fits;
        EXPECT_EQ(Captured([&] { ok = base_dir(c.value.c_str(), &hostlen); }).out,
                  c.fits ? "" : too_long);
        EXPECT_EQ(ok, c.fits) << c.value.size();
        if (c.fits) {
            // Both fitting values end at the same length: 4094 characters and an added backslash,
            // or 4095 with their own.
            EXPECT_EQ(strlen(VORIZA), os::path_size - 1);
        }
    }

    // With no /A the default name DUZOVE.BBS is used, 10 characters. The base alone fits, but 4085
    // + 1 + 10 = 4096 is one more than the path may have, so the refusal comes from list_path.
    Args a({});
    std::string near(os::path_size - 11, 'b');  // with the backslash, 10 short of the limit
    ASSERT_TRUE(base_dir(near.c_str(), &hostlen));
    char listname[os::path_size];
    bool ok = true;
    EXPECT_EQ(Captured([&] { ok = list_path(listname); }).out,
              "Directory List File path is too long (more than 4095 characters)\n");
    EXPECT_FALSE(ok);
}

TEST(QuitPrompt, ReadsKeysUntilYOrNAndEndOfInputMeansY)
{
    // The value -1 stands for the end of input. Keys other than y and n are passed over without
    // being shown, so the expected output holds just the final answer, in capitals.
    const std::pair<std::vector<int>, std::string> cases[] = {
        {{'n'}, "N"}, {{'Y'}, "Y"}, {{'x', 3, 'n'}, "N"}, {{'q', 'y'}, "Y"}, {{'x', -1}, "Y"},
    };
    for (const auto &[keys, answer] : cases) {
        fake::reset();
        fake::keys.assign(keys.begin(), keys.end());
        bool r = false;
        EXPECT_EQ(Captured([&] { r = quit_prompt(); }).out,
                  "\n\nDo you wish to QUIT now [y/n]? " + answer + "\n\n");
        EXPECT_EQ(r, answer == "Y");
    }
}

}  // namespace
