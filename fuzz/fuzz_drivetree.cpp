// SPDX-License-Identifier: MIT
// Fuzzes the DOS-name mapping over drive maps of a real tree of this host (case twins, names
// with blanks and trailing dots, links inward, to the root, out of a drive and in a loop),
// asked through the host's own directory questions. A name found lies inside its drive's
// directory once its links are followed, unless a link of the tree itself leads out.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz.h"
#include "dosname.h"

namespace {

std::string top;  // the tree's physical path

void Make(const std::string &path, bool dir)
{
    std::string p = top + "/" + path;
    if (dir) {
        CHECK(mkdir(p.c_str(), 0755) == 0);
    } else {
        FILE *f = fopen(p.c_str(), "w");
        CHECK(f != nullptr);
        fclose(f);
    }
}

void Link(const std::string &target, const std::string &path)
{
    CHECK(symlink(target.c_str(), (top + "/" + path).c_str()) == 0);
}

// The tree, made once in a directory of its own that is removed at the end of the run.
//   c/                      drive C:         d/ drive D:          out/ on no drive
//   c/BBS c/bbs c/Bbs       case twins       c/BBS/RARUDU.EXE c/bbs/rarudu.exe
//   "c/A B" "c/DOT." c/MAIL/ONE/x            c/in -> BBS (inward)  c/root -> /
//   c/out -> ../out (out of the drive)       c/loop -> loop, c/l1 -> l2 -> l1
//   d/up -> ../c (into another drive)        out/secret
void MakeTree()
{
    char t[] = "/tmp/msgsweep-fuzz-tree.XXXXXX";
    CHECK(mkdtemp(t) != nullptr);
    char real[PATH_MAX];
    CHECK(realpath(t, real) != nullptr);
    top = real;
    for (const char *d : {"c", "d", "out", "c/BBS", "c/bbs", "c/Bbs", "c/A B", "c/DOT.",
                          "c/MAIL", "c/MAIL/ONE", "d/BIN"})
        Make(d, true);
    for (const char *f : {"c/BBS/RARUDU.EXE", "c/bbs/rarudu.exe", "c/MAIL/ONE/x",
                          "out/secret", "d/BIN/rarudu.exe", "c/A B/f"})
        Make(f, false);
    Link("BBS", "c/in");
    Link("/", "c/root");
    Link("../out", "c/out");
    Link("loop", "c/loop");
    Link("l2", "c/l1");
    Link("l1", "c/l2");
    Link("../c", "d/up");
    atexit([] { CHECK(system(("rm -rf '" + top + "'").c_str()) == 0); });
}

dos::answer Exists(const char *host, void *)
{
    struct stat st;
    if (stat(host, &st) == 0) return dos::answer::yes;
    return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG ? dos::answer::no
                                                                        : dos::answer::unknown;
}

dos::answer List(const char *host, void (*fn)(const char *, void *), void *arg, void *)
{
    DIR *d = opendir(host);
    if (!d) return errno == ENOENT || errno == ENOTDIR ? dos::answer::no : dos::answer::unknown;
    while (struct dirent *e = readdir(d)) fn(e->d_name, arg);
    closedir(d);
    return dos::answer::yes;
}

bool Holds(const std::string &root, const std::string &p)
{
    return root == "/" || p == root || p.compare(0, root.size() + 1, root + "/") == 0;
}

// Is any prefix of the absolute path p below root a symbolic link (one of the tree's own)?
bool LinkOnTheWay(const std::string &root, const std::string &p)
{
    for (size_t at = root.size() + 1; at <= p.size(); at++) {
        if (at < p.size() && p[at] != '/') continue;
        struct stat st;
        if (lstat(p.substr(0, at).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

// The working directories a case may have: a drive's root, below one, on no drive.
const char *const places[] = {"c", "c/BBS", "c/MAIL/ONE", "d", "d/BIN", "out", "c/A B"};

}  // namespace

// Input: a byte of which drives the map has (C:, D:, and D: as c/BBS instead of d), a byte
// of the current drive and working directory, then the DOS name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    static bool made = (MakeTree(), true);
    (void)made;
    if (n < 2) return 0;
    static std::string roots[dos::drive_count];
    dos::drive_map map{};
    roots[2] = top + "/c";
    roots[3] = top + (d[0] & 2 ? "/c/BBS" : "/d");
    map.root[2] = roots[2].c_str();
    if (d[0] & 1) map.root[3] = roots[3].c_str();
    const char *place = places[(d[1] >> 1) % (sizeof places / sizeof *places)];
    std::string cwd = top + "/" + place;
    CHECK(chdir(cwd.c_str()) == 0);
    // The current drive holds the working directory, the deepest that does; none holds it
    // when the map has no drive there (C: current then, from its root).
    map.current = 2;
    map.working = false;
    map.depth = dos::any_depth;
    for (int drive : {2, 3}) {
        if (!map.root[drive] || !Holds(roots[drive], cwd)) continue;
        if (map.working && roots[drive].size() < roots[map.current].size()) continue;
        map.current = drive;
        map.working = true;
        map.depth = 0;
        for (size_t i = roots[drive].size(); i < cwd.size(); i++) map.depth += cwd[i] == '/';
    }
    if (d[1] & 1 && map.root[3] && !map.working) map.current = 3;
    std::string name((const char *)d + 2, n - 2);
    if (name.find('\0') != std::string::npos || name.size() >= 512) return 0;

    static char host[1024];
    dos::host_dir dir{Exists, List, nullptr};
    dos::map_result r = dos::map_name(name.c_str(), 0, map, host, sizeof host, dir);
    if (r != dos::map_result::found) return 0;
    CHECK(strnlen(host, sizeof host) < sizeof host);
    // The drive the name is on: its letter, else the current one.
    int drive = name.size() >= 2 && name[1] == ':'
                    ? (name[0] | 0x20) - 'a'
                    : map.current;
    CHECK(drive >= 0 && drive < dos::drive_count && map.root[drive]);
    std::string root = roots[drive];
    std::string path = host[0] == '/' ? std::string(host) : cwd + "/" + host;
    // As written, the path stays inside the drive: ".." never leaves its root.
    std::string lexical;
    for (size_t at = 0; at < path.size();) {
        size_t next = path.find('/', at);
        if (next == std::string::npos) next = path.size();
        std::string c = path.substr(at, next - at);
        if (c == "..") {
            size_t slash = lexical.rfind('/');
            lexical.erase(slash == std::string::npos ? 0 : slash);
        } else if (!c.empty() && c != ".") {
            lexical += "/" + c;
        }
        at = next + 1;
    }
    if (lexical.empty()) lexical = "/";
    // A ".." after a link of the tree may climb from the link's target: such a name is the
    // tree's own way out, as is any link on the way.
    bool linked = LinkOnTheWay(root, path);
    CHECK(linked || Holds(root, lexical));
    char real[PATH_MAX];
    if (realpath(path.c_str(), real)) CHECK(Holds(root, real) || linked);
    return 0;
}
