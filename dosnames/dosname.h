// SPDX-License-Identifier: MIT
// Mapping of DOS-style names (drive, backslashes, any letter case) onto a host's files, for
// the POSIX backend. It calls no host itself: the backend supplies its drive map and the two
// directory questions, so that the tests run it over a tree of their own on every host.
#pragma once

#include <cstddef>

namespace dos {

// A host's answer to a question about its files.
enum class answer {
    yes,      // it exists (or: the directory was listed)
    no,       // it does not exist (or: there is no such directory)
    unknown,  // it cannot be told: no permission, no descriptor left, an I/O error; the
              // backend keeps the reason
};

// What the mapping may ask the host about its files.
struct host_dir {
    // Does the host path name an existing entry of any kind?
    answer (*exists)(const char *host, void *ctx);
    // Calls fn once for every entry name of the host directory.
    answer (*list)(const char *host, void (*fn)(const char *name, void *arg), void *arg,
                   void *ctx);
    void *ctx;
};

// Which host directory each DOS drive stands for: root[0] for A: to root[25] for Z:,
// nullptr for a drive the host does not have. The roots are host paths in the host's own
// spelling; a root of "/" makes the drive the whole host tree. Names without a drive letter
// are on the current drive, and relative ones below the process's working directory. The
// current drive's current directory is that working directory when `working` is set, its
// root when it is not (the working directory lies on no drive); every other drive's current
// directory is its root. `depth` is how many directories the working directory lies below
// the current drive's root when `working` is set, so that ".." in a name relative to it
// stops at that root; any_depth leaves such ".." to the host (right for a drive that is the
// whole host tree: the host's own ".." does not leave its root).
constexpr int drive_count = 26;
constexpr int any_depth = -1;
struct drive_map {
    const char *root[drive_count];
    // The order the drives were named in (0 first): of two drives with the same host
    // directory, the one named first holds its paths. All 0: the lowest letter.
    unsigned char rank[drive_count];
    int current = 2;
    bool working = true;
    int depth = 0;
};

// The drive map of a host that only has C:, standing for its whole file tree.
drive_map whole_tree_as_c();

// Does the host directory root hold the host path p (p itself, or a path below it)?
//   /srv/dos holds /srv/dos and /srv/dos/bbs, not /srv/dosx     / holds every path
bool holds(const char *root, const char *p);

// The drive whose host directory is the longest that holds the host path p; of two with
// the same directory, the one named first (the drive the sweep's own names are on, and the
// session's too). -1 when no drive holds p.
//   C=/srv/dos;D=/srv/dos/cd: /srv/dos/cd/x -> D:     D=/srv/dos;C=/srv/dos: /srv/dos -> D:
int holding_drive(const drive_map &drives, const char *p);

enum class map_result {
    found,       // every component was found: host holds the host path
    absent,      // the drive is not mapped, a component does not exist, or it does not fit
    unanswered,  // a directory on the way could not be searched: host holds the path whose
                 // question went unanswered
};

// Maps a DOS name to a host path in host[size]. The first hostlen bytes of the name came
// from the host in its own spelling (a working directory, a host PATH entry, a base
// directory in host form); the rest is DOS text. A name with a drive letter, or without
// one and without host-spelled bytes, goes through the drive map (no letter: the current
// drive). A name without a drive letter that begins with host-spelled bytes is a host
// path: from the host's root when it begins with a slash, else from the working directory,
// and never through the map.
//
// The host-spelled bytes are the host's own name: only a slash separates their components
// (a backslash there is part of a name), and their ".." is the host's. (A drive letter and
// the separator after it are the name's own, even among those bytes.) In the DOS text both
// slashes separate components, each component drops its trailing blanks and dots as DOS
// does, and ".." takes back the component before it, as written. A DOS ".." never leaves
// a drive's root: at the root it stays there, as DOS does. A DOS name always lies on a drive
// of the map: with the working directory on none (drive_map::working false), a name
// without a drive letter is on the current drive, from its root (its current directory),
// never below the working directory; only host-spelled bytes name the working directory.
map_result map_name(const char *dosname, size_t hostlen, const drive_map &drives, char *host,
                    size_t size, const host_dir &dir);

// The DOS name of a physical host path (no link, no "." or ".."), the other way from
// map_name: through holding_drive's drive, each component upper-cased, in out[size]. Every
// component must be a DOS name (8.3, of letters, digits and !#$%&'()-@^_`{}~) without a
// twin in its directory that differs only in letter case (dir lists the directories; one
// that cannot be listed is taken to have none). False with what is wrong in why.
//   C=/srv/dos: /srv/dos/bbs/Mail -> C:\BBS\MAIL, /srv/dos -> C:\, /srv/dosx -> (no drive)
//   C=/srv/dos: /srv/dos/long-name -> (not a DOS name), with bbs and BBS -> (a case twin)
bool dos_path(const drive_map &drives, const char *path, char *out, size_t size, char *why,
              size_t whysize, const host_dir &dir);

}  // namespace dos
