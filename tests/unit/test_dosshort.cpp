// SPDX-License-Identifier: MIT
// The DOS names DOSBox gives long host names, over directories fed in the order DOSBox
// reads them. The expected names are what DOSBox 0.74-3 itself showed for the same entries
// read in the same order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "win32/shortname.h"

namespace {

using win32::dos_short::namer;
using win32::dos_short::slot;

// The DOS names of a directory's entries, given in reading order.
std::vector<std::string> names_of(const std::vector<std::string> &entries)
{
    std::vector<slot> slots(entries.size());
    namer nm(slots.data(), slots.size());
    std::vector<std::string> out;
    for (const std::string &e : entries) {
        char s[win32::dos_short::name_size];
        EXPECT_TRUE(nm.add(e.c_str(), s)) << e;
        out.push_back(s);
    }
    return out;
}

struct dir_case {
    const char *what;
    std::vector<std::pair<std::string, std::string>> entries;  // long name, DOS name, in order
};

TEST(DosShortName, NamesAsDosboxDoes)
{
    const dir_case cases[] = {
        {"8.3 names keep their letters, upper-cased; a dot at the end goes",
         {{".", "."}, {"..", ".."}, {"readme.txt", "README.TXT"}, {"Makefile.am", "MAKEFILE.AM"},
          {"abc.", "ABC"}, {"veryl", "VERYL"}, {"aaaa~bcd", "AAAA~BCD"}, {"a.b.c", "A.B.C"},
          {"ab.c.d", "AB.C.D"}}},
        {"long names are numbered in reading order, clashes counted on",
         {{"Program Files (x86)", "PROGRA~1"}, {"Program Files", "PROGRA~2"},
          {"ProgramData", "PROGRA~3"}, {"long name.html", "LONGNA~1.HTM"},
          {"name with.long ext", "NAMEWI~1.LON"}}},
        {"a name that looks numbered takes the next number when it clashes",
         {{"Program Files", "PROGRA~1"}, {"Program Files (x86)", "PROGRA~2"},
          {"PROGRA~1", "PROGRA~3"}, {"progra~3", "PROGRA~4"}, {"abc~1", "ABC~1"}}},
        {"spaces, leading dots, several dots, a dot at the end",
         {{"a b", "AB~1"}, {"ab", "AB"}, {".profile", "PROFIL~1"}, {"....", "..."},
          {"..x", "..X"}, {"abcdefghij.", "ABCDEF~1"}, {"x.tar.gz", "X~1.GZ"},
          {"a.b.cd", "A~1.CD"}}},
        {"the extension is cut to three letters, the stem for the number",
         {{"verylongname.txt", "VERYLO~1.TXT"}, {"verylongname.doc", "VERYLO~2.DOC"},
          {"verylongother.txt", "VERYLO~3.TXT"}, {"12345678901", "123456~1"},
          {"1234567890123", "123456~2"}}},
        // From the tenth on, the stem loses a letter; DOSBox's search for the last number
        // then lands among the shorter stems and numbers again from what it finds there.
        {"two-digit numbers",
         {{"documentation_3.txt", "DOCUME~1.TXT"}, {"documentation_9.txt", "DOCUME~2.TXT"},
          {"documentation_4.txt", "DOCUME~3.TXT"}, {"documentation_12.txt", "DOCUME~4.TXT"},
          {"documentation_8.txt", "DOCUME~5.TXT"}, {"documentation_7.txt", "DOCUME~6.TXT"},
          {"documentation_10.txt", "DOCUME~7.TXT"}, {"documentation_11.txt", "DOCUME~8.TXT"},
          {"documentation_6.txt", "DOCUME~9.TXT"}, {"documentation_5.txt", "DOCUM~10.TXT"},
          {"documentation_2.txt", "DOCUM~11.TXT"}, {"documentation_1.txt", "DOCUM~12.TXT"}}},
    };
    for (const dir_case &c : cases) {
        std::vector<std::string> in, want;
        for (const auto &e : c.entries) {
            in.push_back(e.first);
            want.push_back(e.second);
        }
        EXPECT_EQ(names_of(in), want) << c.what;
    }
}

TEST(DosShortName, TheWineFormOfAnEntryCountsAsTaken)
{
    const std::pair<const char *, const char *> forms[] = {
        {"Program Files", "PROG~FBU"}, {"long name.html", "LONG~M2P.HTM"}, {"x", "X~~~~2XX"}};
    for (const auto &[name, want] : forms) {
        char w[win32::dos_short::name_size];
        win32::dos_short::wine_short(name, w);
        EXPECT_STREQ(w, want) << name;
    }
    // A later entry named as the Wine form of an earlier long name is numbered.
    EXPECT_EQ(names_of({"Program Files", "PROG~FBU", "other"}),
              (std::vector<std::string>{"PROGRA~1", "PROG~F~1", "OTHER"}));
}

TEST(DosShortName, RefusesPastItsStorageAndOverlongNames)
{
    slot slots[2];
    namer nm(slots, 2);
    char s[win32::dos_short::name_size];
    EXPECT_TRUE(nm.add("one", s));
    EXPECT_FALSE(nm.add(std::string(512, 'a').c_str(), s));
    EXPECT_STREQ(s, "");
    EXPECT_TRUE(nm.add("two", s));
    EXPECT_FALSE(nm.add("three", s));
    EXPECT_STREQ(s, "");
    EXPECT_EQ(nm.count(), 2u);
}

}  // namespace
