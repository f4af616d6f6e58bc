// SPDX-License-Identifier: MIT
// The host-independent half of the DOS session: the emulator's settings read once, the
// records of the exchange with the launcher, and the emulator's configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "exchange.h"
#include "progfile.h"
#include "settings.h"

namespace {

// Sets (or, for nullptr, unsets) each MSGSWEEP_DOS_* variable for one case.
void set_env(const char *timeout, const char *cycles, const char *env, const char *dosbox)
{
    const std::pair<const char *, const char *> vars[] = {{"MSGSWEEP_DOS_TIMEOUT", timeout},
        {"MSGSWEEP_DOS_CYCLES", cycles}, {"MSGSWEEP_DOS_ENV", env}, {"MSGSWEEP_DOSBOX", dosbox}};
    for (const auto &v : vars) {
        if (v.second) setenv(v.first, v.second, 1);
        else unsetenv(v.first);
    }
}

TEST(DosSettings, ReadOnceWithTheirDefaultsAndRefusals)
{
    struct Case {
        const char *timeout, *cycles, *env, *dosbox;
        const char *refused;  // nullptr: read
        long want_timeout;
        const char *want_cycles, *want_emulator;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, 300, "fixed 300000", "dosbox"},
        {"0", "max 90%", "VORIZA TZ", "/opt/dosbox", nullptr, 0, "max 90%", "/opt/dosbox"},
        {"1000000", nullptr, "", "", nullptr, 1000000, "fixed 300000", "dosbox"},
        {"abc", nullptr, nullptr, nullptr, "MSGSWEEP_DOS_TIMEOUT: 'abc' is no number", 0, 0, 0},
        {"1000001", nullptr, nullptr, nullptr, "MSGSWEEP_DOS_TIMEOUT: '1000001'", 0, 0, 0},
        {"", nullptr, nullptr, nullptr, "MSGSWEEP_DOS_TIMEOUT: ''", 0, 0, 0},
        {"-1", nullptr, nullptr, nullptr, "MSGSWEEP_DOS_TIMEOUT: '-1'", 0, 0, 0},
        {nullptr, "a;b", nullptr, nullptr, "MSGSWEEP_DOS_CYCLES: 'a;b'", 0, 0, 0},
        {nullptr, "", nullptr, nullptr, "MSGSWEEP_DOS_CYCLES: ''", 0, 0, 0},
        {nullptr, nullptr, "*", nullptr, "MSGSWEEP_DOS_ENV: '*' is no name", 0, 0, 0},
        {nullptr, nullptr, "A voriza", nullptr, "MSGSWEEP_DOS_ENV: 'voriza'", 0, 0, 0},
        {nullptr, nullptr, "1A", nullptr, "MSGSWEEP_DOS_ENV: '1A'", 0, 0, 0},
    };
    for (const Case &c : cases) {
        set_env(c.timeout, c.cycles, c.env, c.dosbox);
        char err[256] = "";
        bool ok = dosrun::read_emulator_settings(err, sizeof err);
        const dosrun::settings &s = dosrun::emulator_settings();
        std::string name = c.timeout ? c.timeout : "-";
        if (c.refused) {
            EXPECT_FALSE(ok) << name;
            EXPECT_NE(std::string(err).find(c.refused), std::string::npos) << err;
            EXPECT_EQ(s.timeout, 300) << name << ": the defaults stand after a refusal";
            continue;
        }
        ASSERT_TRUE(ok) << name << ": " << err;
        EXPECT_EQ(s.timeout, c.want_timeout) << name;
        EXPECT_STREQ(s.cycles, c.want_cycles) << name;
        EXPECT_STREQ(s.emulator, c.want_emulator) << name;
    }
    set_env(nullptr, nullptr, nullptr, nullptr);
}

// MSGSWEEP_DOS_CORE names the emulator's CPU core: dynamic (the default) or normal, for a
// host that forbids memory both writable and executable; anything else is refused.
TEST(DosSettings, CpuCore)
{
    const char *const cases[][2] = {{nullptr, "dynamic"}, {"dynamic", "dynamic"},
                                    {"normal", "normal"}, {"auto", nullptr},
                                    {"", nullptr},        {"Normal", nullptr}};
    for (const auto &c : cases) {
        if (c[0]) setenv("MSGSWEEP_DOS_CORE", c[0], 1);
        else unsetenv("MSGSWEEP_DOS_CORE");
        char err[256] = "";
        bool ok = dosrun::read_emulator_settings(err, sizeof err);
        EXPECT_EQ(ok, c[1] != nullptr) << (c[0] ? c[0] : "-");
        EXPECT_STREQ(dosrun::emulator_settings().core, c[1] ? c[1] : "dynamic");
        if (!c[1]) {
            EXPECT_EQ(std::string(err), "MSGSWEEP_DOS_CORE: '" + std::string(c[0]) +
                                            "' is neither dynamic nor normal");
        }
    }
    unsetenv("MSGSWEEP_DOS_CORE");
}

// The strings given are picked from each call's environment, by the names read at the
// start; too many bytes of them refuse the call.
TEST(DosSettings, EnvironmentStringsPickedPerCall)
{
    set_env(nullptr, nullptr, " VORIZA\tTZ  UNSET ", nullptr);
    char err[256];
    ASSERT_TRUE(dosrun::read_emulator_settings(err, sizeof err)) << err;
    char voriza[] = "VORIZA=C:\\BBS", tz[] = "TZ=UTC", other[] = "VORIZAX=1";
    char *env[] = {other, tz, voriza, nullptr};
    static char out[dosrun::env_max + 1];
    size_t len = 0;
    ASSERT_TRUE(dosrun::env_strings(env, out, &len, err, sizeof err)) << err;
    EXPECT_EQ(std::string(out, len), std::string("VORIZA=C:\\BBS\0TZ=UTC\0", 21));
    static std::string big = "VORIZA=" + std::string(dosrun::env_max, 'x');
    char *huge[] = {big.data(), nullptr};
    EXPECT_FALSE(dosrun::env_strings(huge, out, &len, err, sizeof err));
    EXPECT_NE(std::string(err).find("more than 4096 bytes"), std::string::npos) << err;
    set_env(nullptr, nullptr, nullptr, nullptr);
}

// REQ carries the call's number, the tail's text (clamped to 126), both names and the
// strings; ANS is taken only for the call it answers and with a kind the launcher has.
TEST(DosExchange, RequestAndAnswerRecords)
{
    unsigned char tail[128] = {3, ' ', '/', 'D', '\r'};
    char req[512];
    size_t n = dosrun::exchange::request(req, sizeof req, 0x1234, tail, "C:\\BBS\\RARUDU.EXE",
                                         "C:\\BBS", "A=1\0", 4);
    const char want[] = "Q\x34\x12\x03 /DC:\\BBS\\RARUDU.EXE\0C:\\BBS\0A=1\0";
    EXPECT_EQ(std::string(req, n), std::string(want, sizeof want));
    EXPECT_EQ(dosrun::exchange::request(req, 20, 1, tail, "C:\\BBS\\RARUDU.EXE", "C:\\", "", 0),
              0u);
    unsigned char longtail[128] = {200};
    n = dosrun::exchange::request(req, sizeof req, 1, longtail, "P", "D", "", 0);
    EXPECT_EQ((unsigned char)req[3], 126);

    struct Case {
        const char *a;
        unsigned seq;
        bool taken;
    };
    const Case answers[] = {
        {"A\x05\0R\x07\0\0\0", 5, true},    // ran, exit code 7
        {"A\x05\0R\0\x03\0\0", 5, true},    // stayed resident
        {"A\x05\0R\0\x04\0\0", 5, false},   // no such kind of end
        {"A\x04\0R\0\0\0\0", 5, false},     // another call's answer
        {"A\x05\0E" "X\x02\0\0", 5, true},  // the start refused: file not found
        {"A\x05\0E" "Z\x02\0\0", 5, false}, // no such stage
        {"A\x05\0E\0\x02\0\0", 5, false},
        {"A\x05\0R\0\0\x01\0", 5, false},   // not zero at the end
        {"B\x05\0R\0\0\0\0", 5, false},
    };
    for (const Case &c : answers)
        EXPECT_EQ(dosrun::exchange::answer_of((const unsigned char *)c.a, c.seq), c.taken)
            << (int)c.a[1] << c.a[3] << (int)c.a[4] << (int)c.a[5];
    EXPECT_TRUE(dosrun::exchange::ready((const unsigned char *)"A\0\0H\0\0\0\0"));
    EXPECT_FALSE(dosrun::exchange::ready((const unsigned char *)"A\x01\0H\0\0\0\0"));

    char err[200];
    dosrun::exchange::describe_refusal('X', 2, "C:\\BBS\\RARUDU.EXE", "C:\\BBS", err, sizeof err);
    EXPECT_STREQ(err, "cannot start C:\\BBS\\RARUDU.EXE: File not found");
    dosrun::exchange::describe_refusal('D', 99, "P", "C:\\GONE", err, sizeof err);
    EXPECT_STREQ(err, "cannot change to the directory C:\\GONE: DOS error 99");
    dosrun::exchange::describe_refusal('V', 0, "P", "D", err, sizeof err);
    EXPECT_STREQ(err, "the environment strings do not fit");
}

// The emulator's configuration: every drive of the map mounted through its plain path, the
// private drive on the highest letter the map leaves free, secure mode before the launcher.
TEST(DosExchange, ConfigurationMountsEveryDriveAndThePrivateOne)
{
    dos::drive_map m{};
    m.root[2] = "/srv/dos";
    m.root[3] = "/srv/cd";
    EXPECT_EQ(dosrun::exchange::private_letter(m), 'Y');
    m.root[24] = "/srv/y";
    EXPECT_EQ(dosrun::exchange::private_letter(m), 'X');
    const char *mounts[dos::drive_count] = {};
    mounts[2] = "/tmp/p/mnt/C";
    mounts[3] = "/tmp/p/mnt/D";
    mounts[24] = "/tmp/p/mnt/Y";
    static char conf[16384];
    size_t n = dosrun::exchange::configuration(conf, sizeof conf, "normal", "max", m, mounts,
                                               'X', "/tmp/p/drive");
    ASSERT_GT(n, 0u);
    std::string text(conf, n);
    EXPECT_NE(text.find("[cpu]\ncore=normal\ncycles=max\n[autoexec]\nmount C \"/tmp/p/mnt/C/\"\nmount D \"/tmp/p/mnt/D/\"\n"
                        "mount Y \"/tmp/p/mnt/Y/\"\nmount X \"/tmp/p/drive/\"\nconfig -securemode\n"
                        "X:\nLAUNCH.COM\nexit\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(dosrun::exchange::configuration(conf, 64, "normal", "max", m, mounts, 'X', "/tmp/p/drive"), 0u);
    for (int d = 0; d < 25; d++) m.root[d] = "/";
    EXPECT_EQ(dosrun::exchange::private_letter(m), 0);
}

// What a program file is, by its first bytes.
TEST(DosProgramFile, OneVerdictForEveryHost)
{
    auto kind_of = [](const std::string &bytes) {
        auto read = [](uint32_t at, unsigned char *buf, size_t n, void *ctx) -> size_t {
            const std::string &b = *(const std::string *)ctx;
            if (at >= b.size()) return 0;
            size_t k = b.size() - at < n ? b.size() - at : n;
            memcpy(buf, b.data() + at, k);
            return k;
        };
        return dosrun::program_kind(read, (void *)&bytes);
    };
    std::string mz(64, '\0');
    mz[0] = 'M';
    mz[1] = 'Z';
    std::string pe = mz;
    pe[0x3C] = 0x40;
    pe += std::string("PE\0\0", 4);
    std::string ne = mz;
    ne[0x3C] = 0x40;
    ne += "NE\0\0";
    std::string past = mz;
    past[0x3C] = (char)0xFF;  // the new header would lie past the end
    std::string zm = mz;
    zm[0] = 'Z';
    zm[1] = 'M';
    EXPECT_EQ(kind_of(pe), dosrun::kind::windows);
    EXPECT_EQ(kind_of(ne), dosrun::kind::dos);
    EXPECT_EQ(kind_of(mz), dosrun::kind::dos);  // lfanew 0: within the header, no PE header
    EXPECT_EQ(kind_of(past), dosrun::kind::dos);
    EXPECT_EQ(kind_of(zm), dosrun::kind::dos);
    EXPECT_EQ(kind_of("MZ"), dosrun::kind::dos);  // short
    EXPECT_EQ(kind_of("\x7f" "ELF"), dosrun::kind::host);
    EXPECT_EQ(kind_of("#!/bin/sh\n"), dosrun::kind::host);
    EXPECT_EQ(kind_of(""), dosrun::kind::host);
}

}  // namespace
