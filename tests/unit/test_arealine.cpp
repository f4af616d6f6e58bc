// SPDX-License-Identifier: MIT
// Reading the area list file in DOS text pieces, and what each line gives: the listing
// line and the area directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "fakeos.h"
#include "sweep.h"

namespace {

// Opens data as a file of the fake backend, read chunk bytes at a time, failing past
// failafter (-1: never).
void Open(text_file *f, const std::string &data, size_t chunk, long failafter = -1)
{
    fake::reset();
    fake::files["F"] = data;
    fake::read_chunk = chunk;
    fake::fail_read_after = failafter;
    EXPECT_TRUE(text_open(f, "F", 0));
}

// Reads every piece of a file through the fake backend.
std::vector<std::string> Pieces(const std::string &data, size_t chunk = 4096)
{
    text_file f;
    Open(&f, data, chunk);
    std::vector<std::string> out;
    char buf[line_size];
    while (text_line(&f, buf, sizeof buf)) out.emplace_back(buf);
    text_close(&f);
    return out;
}

TEST(TextRead, DosTextRulesAtEveryReadSize)
{
    const std::string l79(79, 'a'), l100(100, 'b');
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a\r\nb\r\n", {"a\n", "b\n"}},
        {"a\nb", {"a\n", "b"}},
        {"x\ry\n", {"xy\n"}},
        {"a\n\x1A", {"a\n"}},
        {"a\nbc\x1A" "d\ne\n", {"a\n", "bc"}},
        {"\x1A", {}},
        {"", {}},
        {std::string(78, 'c') + "\n", {std::string(78, 'c') + "\n"}},
        {l79 + "\n", {l79, "\n"}},
        {l100 + "\n", {l100.substr(0, 79), l100.substr(79) + "\n"}},
        {std::string("a\0b\n", 4) + "c\n", {"a", "c\n"}},
    };
    for (size_t chunk : {1, 3, 4096}) {
        for (const auto &[data, want] : cases) EXPECT_EQ(Pieces(data, chunk), want) << chunk;
    }
}

TEST(TextRead, PiecesKnowTheirLineAndWhetherTheyContinueIt)
{
    fake::reset();
    fake::files["F"] = std::string(79, 'a') + "\n" + std::string(100, 'b') + "\nc\n" + std::string(160, 'd');
    text_file f;
    ASSERT_TRUE(text_open(&f, "F", 0));
    char buf[line_size];
    std::vector<std::pair<long, bool>> got;
    while (text_line(&f, buf, sizeof buf)) got.push_back({f.line, f.cont});
    const std::vector<std::pair<long, bool>> want = {
        {1, false}, {1, true}, {2, false}, {2, true}, {3, false}, {4, false}, {4, true}, {4, true},
    };
    EXPECT_EQ(got, want);
}

TEST(TextRead, ReadErrorEndsFileAndDropsCutPiece)
{
    text_file f;
    Open(&f, "one\ntwo\nthree\n", 1, 6);
    char buf[line_size];
    ASSERT_TRUE(text_line(&f, buf, sizeof buf));
    EXPECT_STREQ(buf, "one\n");
    EXPECT_FALSE(f.error);
    EXPECT_FALSE(text_line(&f, buf, sizeof buf));
    EXPECT_TRUE(f.error);
    EXPECT_FALSE(text_line(&f, buf, sizeof buf));
}

// A file that changed under the reader ends where the change was seen: the lines still in
// the buffer came from the old text and are not handed out.
TEST(TextRead, ChangeEndsTheFileBufferIncluded)
{
    text_file f;
    Open(&f, "one\ntwo\nthree\n", 4096);
    char buf[line_size];
    ASSERT_TRUE(text_line(&f, buf, sizeof buf));
    EXPECT_TRUE(text_same(&f));  // nothing changed yet
    fake::changed_after = 0;
    EXPECT_FALSE(text_same(&f));
    EXPECT_FALSE(text_line(&f, buf, sizeof buf));
    EXPECT_TRUE(f.error);
    EXPECT_TRUE(f.changed);
    EXPECT_FALSE(text_same(&f));
}

// A watched file is looked at again before each further read: a change seen there drops
// the piece that the buffer's end cut short, whose rest would come from the new text.
// An unwatched one (a test run's) reads on without looking.
TEST(TextRead, WatchedFileIsLookedAtBeforeEachFurtherRead)
{
    for (bool watch : {true, false}) {
        fake::reset();
        fake::files["F"] = "one\ntwo\nthree\n";
        fake::read_chunk = 6;     // "one\ntw", then the rest
        fake::changed_after = 6;  // changed once the first read was made
        text_file f;
        ASSERT_TRUE(text_open(&f, "F", 0, watch));
        char buf[line_size];
        std::vector<std::string> got;
        while (text_line(&f, buf, sizeof buf)) got.emplace_back(buf);
        if (watch) {
            EXPECT_EQ(got, std::vector<std::string>{"one\n"});
            EXPECT_TRUE(f.changed);
        } else {
            EXPECT_EQ(got, (std::vector<std::string>{"one\n", "two\n", "three\n"}));
            EXPECT_FALSE(f.changed);
        }
    }
}

// After each piece, text_peek shows the byte the next one begins with, wherever the read
// buffer ends: carriage returns passed over, -1 at a Ctrl-Z or the end, -2 after a read
// error. Peeking takes nothing: the pieces are the same as without it.
TEST(TextRead, PeekShowsTheNextByteWithoutTakingIt)
{
    const std::string l79(79, 'a');
    const std::pair<std::string, std::vector<int>> cases[] = {
        {l79 + "0rest\n", {'0', -1}},
        {l79 + "\r\r\nx\n", {'\n', 'x', -1}},
        {l79 + " d\n", {' ', -1}},
        {l79, {-1}},
        {l79 + "\x1A" "more", {-1}},
    };
    for (size_t chunk : {1, 3, 79, 80, 4096}) {
        for (const auto &[data, want] : cases) {
            text_file f;
            Open(&f, data, chunk);
            char buf[line_size];
            std::vector<int> got;
            while (text_line(&f, buf, sizeof buf)) {
                got.push_back(text_peek(&f));
                EXPECT_EQ(text_peek(&f), got.back());
            }
            EXPECT_EQ(got, want) << chunk << " " << data;
            EXPECT_EQ(Pieces(data, chunk).size(), want.size());
        }
    }
    text_file f;
    Open(&f, l79 + "more\n", 79, 79);
    char buf[line_size];
    ASSERT_TRUE(text_line(&f, buf, sizeof buf));
    EXPECT_EQ(text_peek(&f), -2);
    EXPECT_FALSE(text_line(&f, buf, sizeof buf));
    EXPECT_TRUE(f.error);
}

TEST(TextRead, MissingFileDoesNotOpen)
{
    fake::reset();
    text_file f;
    EXPECT_FALSE(text_open(&f, "NOPE", 0));
}

struct Expect {
    const char *listing;  // nullptr: ignored line
    const char *areadir;
};

// Feeds each line to the reader and checks what it printed and the AREADIR it gave.
void RunLines(const std::vector<std::string> &lines, const std::vector<Expect> &want)
{
    ASSERT_EQ(lines.size(), want.size());
    long num = 1;
    for (size_t i = 0; i < lines.size(); i++) {
        char line[line_size];
        snprintf(line, sizeof line, "%s", lines[i].c_str());
        area_result r{};
        std::string out = Captured([&] { r = area_line(line, num, '\n'); }).out;
        if (!want[i].listing) {
            EXPECT_EQ(r.kind, area_kind::ignored) << lines[i];
            EXPECT_EQ(out, "") << lines[i];
            EXPECT_STREQ(r.AREADIR, "") << lines[i];
        } else {
            num++;
            EXPECT_EQ(r.kind, *want[i].areadir ? area_kind::area : area_kind::no_dir) << lines[i];
            EXPECT_EQ(out, std::string(want[i].listing) + "\n") << lines[i];
            EXPECT_STREQ(r.AREADIR, want[i].areadir) << lines[i];
        }
    }
}

TEST(AreaLine, ExampleFileListingAndDirectories)
{
    const std::vector<std::string> lines = {
        "10 C:\\MAIL\\GENERAL General discussion\n",
        "\n",
        "10  C:\\MAIL\\SALES\\  Sales and wanted\n",
        "20 \\MAIL\\LOCAL Local chat\n",
        "  30 C:\\MAIL\\OLD Old area\n",
        "10 ..\\NET\\ECHO01   Echo area one  \n",
        "90 D: Whole drive\n",
        "10 C:\\MAIL\\HELP\n",
        "10 C:\\MAIL\\NEWS  \n",
        "10\tC:\\MAIL\\TECH\tTechnical talk\n",
        "20 C:\\MAIL\\ADS\tBuy and sell\n",
        "10\tC:\\MAIL\\GAMES Games and puzzles\n",
        "; C:\\OLD\\AREA retired\n",
        "\tC:\\MAIL\\X Not listed\n",
        "10 C:\\MAIL\\LAST Last area",
    };
    const std::vector<Expect> want = {
        {"    1:  General discussion", "C:\\MAIL\\GENERAL\\"},
        {nullptr, nullptr},
        {"    2:  Sales and wanted", "C:\\MAIL\\SALES\\"},
        {"    3:  Local chat", "MAIL\\LOCAL\\"},
        {nullptr, nullptr},
        {"    4:  Echo area one  ", "NET\\ECHO01\\"},
        {"    5:  Whole drive", "D:\\"},
        {"    6:  (null)", "C:\\MAIL\\HELP\\"},
        {"    7:  ", "C:\\MAIL\\NEWS\\"},
        {"    8:  (null)", "C:\\MAIL\\TECH\\"},
        {"    9:  and sell", "C:\\MAIL\\ADS\\"},
        {"   10:  and puzzles", "C:\\MAIL\\GAMES\\"},
        {"   11:  retired", "C:\\OLD\\AREA\\"},
        {nullptr, nullptr},
        {"   12:  Last area", "C:\\MAIL\\LAST\\"},
    };
    RunLines(lines, want);
}

TEST(AreaLine, EdgesOfAcceptanceFieldsAndDirectory)
{
    const std::vector<std::string> lines = {
        "\x7F" "10 C:\\X x\n",
        "\xB0" "10 C:\\X x\n",
        "10 C:\\A x\n",
        "lonely\n",                                      // no second field: no directory
        "10 \\\\..\\ desc here\n",                       // stripped to nothing
        "12345678901234567890123 C:\\LONGLEVEL  d\n",   // first field cut, still skipped whole
        "10 \xE4MAIL\\X y z\n",
        "10 C:\\MAIL/ slash\n",
        "10 C:\\MAIL\\SUB\\ a  b\n",
    };
    const std::vector<Expect> want = {
        {nullptr, nullptr},
        {nullptr, nullptr},
        {"    1:  x", "C:\\A\\"},
        {"    2:  (null)", ""},
        {"    3:  desc here", ""},
        {"    4:  d", "C:\\LONGLEVEL\\"},
        {"    5:  y z", "MAIL\\X\\"},
        {"    6:  slash", "C:\\MAIL/\\"},
        {"    7:  a  b", "C:\\MAIL\\SUB\\"},
    };
    RunLines(lines, want);
    EXPECT_STREQ(MLEVEL, "10");
}

// A directory that reaches column 79 is whole only when the next byte of the file ends it;
// a cut one is listed, but leaves no directory to call with.
TEST(AreaLine, DirectoryAtColumn79IsJudgedByTheNextByte)
{
    const std::string dir = "C:\\" + std::string(68, 'L') + "\\AREA1";  // ends at column 79
    const std::string line = "2 " + dir;
    ASSERT_EQ(line.size(), line_size - 1);
    const area_kind whole = area_kind::area, cut = area_kind::cut;
    const std::pair<int, area_kind> cases[] = {
        {' ', whole}, {'\t', whole}, {'\n', whole}, {-1, whole}, {0, whole},
        {'0', cut}, {'\\', cut}, {-2, cut},  // cut (or cannot be known)
    };
    char buf[line_size];
    for (const auto &[next, want] : cases) {
        snprintf(buf, sizeof buf, "%s", line.c_str());
        area_result r{};
        EXPECT_EQ(Captured([&] { r = area_line(buf, 1, next); }).out, "    1:  (null)\n");
        EXPECT_EQ(r.kind, want) << next;
        EXPECT_EQ(r.AREADIR, want == cut ? "" : dir + "\\") << next;
    }
    // Ending earlier, the directory is whole whatever follows the piece.
    snprintf(buf, sizeof buf, "%s", ("2 " + dir.substr(0, 60) + " " + std::string(16, 'd')).c_str());
    area_result r{};
    Captured([&] { r = area_line(buf, 1, 'x'); });
    EXPECT_EQ(r.kind, area_kind::area);
    EXPECT_EQ(r.AREADIR, dir.substr(0, 60) + "\\");
}

TEST(AreaLine, FirstFieldIsCutTo19Characters)
{
    char buf[line_size] = "12345678901234567890123 C:\\X d\n";
    area_result r{};
    Captured([&] { r = area_line(buf, 1, '\n'); });
    EXPECT_STREQ(MLEVEL, "1234567890123456789");
    EXPECT_STREQ(r.AREADIR, "C:\\X\\");
}

TEST(AreaLine, ListingNumberTakesTheRoomItNeeds)
{
    const std::pair<long, const char *> cases[] = {
        {9, "    9:  d\n"}, {10, "   10:  d\n"}, {999, "  999:  d\n"}, {1000, "  1000:  d\n"},
        {40000, "  40000:  d\n"},
    };
    for (const auto &[n, want] : cases) {
        char buf[line_size] = "1 C:\\X d\n";
        EXPECT_EQ(Captured([&, n = n] { area_line(buf, n, '\n'); }).out, want);
    }
}

TEST(Strlft, DropsFirstCharacter)
{
    char s[80] = "\\MAIL";
    STRLFT(s);
    EXPECT_STREQ(s, "MAIL");
    char e[80] = "";
    STRLFT(e);
    EXPECT_STREQ(e, "");
    char one[80] = "x";
    STRLFT(one);
    EXPECT_STREQ(one, "");
}

}  // namespace
