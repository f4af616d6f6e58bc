// Fuzzes the search's place builder over random PATH values and current directories,
// and maps every full name it builds through the DOS-name mapping.
#include <cstdint>
#include <cstring>
#include <set>

#include "dosname.h"
#include "fuzz.h"
#include "sweep.h"

static std::string CWD;

static int CurDir(int drive, char *buf, size_t size)
{
    if (drive < 0 || drive > 25 || CWD.size() >= size) return 0;
    memcpy(buf, CWD.c_str(), CWD.size() + 1);
    return -1;
}

static const std::set<std::string> TREE = {"/usr", "/usr/bin", "/usr/bin/rarudu.exe", "bin",
                                           "bin/RARUDU.EXE", "/Mixed", "/Mixed/x"};

static int Exists(const char *host, void *)
{
    return TREE.count(host) || !strcmp(host, "/") || !strcmp(host, ".") ? -1 : 0;
}

static int List(const char *host, void (*fn)(const char *, void *), void *arg, void *)
{
    std::string prefix = !strcmp(host, "/") ? "/" : !strcmp(host, ".") ? "" : std::string(host) + "/";
    for (const auto &e : TREE)
        if (e.compare(0, prefix.size(), prefix) == 0 && e.find('/', prefix.size()) == std::string::npos)
            fn(e.c_str() + prefix.size(), arg);
    return -1;
}

static size_t HOSTSIZE;

static int Try(const char *full, size_t hostlen, void *)
{
    size_t len = strnlen(full, OSPATHSIZE);
    CHECK(len < OSPATHSIZE && len >= 3 && full[1] == ':' && hostlen <= len);
    for (size_t i = hostlen; i < len; i++) CHECK(!(full[i] >= 'a' && full[i] <= 'z'));
    DOSDIR dir = {Exists, List, nullptr};
    std::vector<char> host(HOSTSIZE);
    int r = DOSMAP(full, hostlen, host.data(), HOSTSIZE, &dir);
    CHECK(r == -1 || r == 0);
    if (r) CHECK(strnlen(host.data(), HOSTSIZE) < HOSTSIZE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    if (n < 2) return 0;
    HOSTSIZE = 2 + d[0] % 40;
    int drive = d[1] % 26;
    std::vector<std::string> parts = Split(d + 2, n - 2, 2);
    CWD = parts[0];
    const char *path = parts.size() > 1 ? parts[1].c_str() : nullptr;
    CHECK(PLACES(path, "rarudu.exe", drive, CurDir, Try, nullptr) == 0);
    return 0;
}
