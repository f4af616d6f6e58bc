// SPDX-License-Identifier: MIT
// DOSBox's DOS names for long host names, step by step as its directory cache makes them
// when it reads a directory: the sorted list of every entry's DOS name, and the sorted list
// of the numbered ones that the next number is looked up in.
#include "shortname.h"

#include <cstring>

namespace win32::dos_short {

namespace {

constexpr size_t long_max = 511;  // DOSBox's CROSS_LEN less its zero byte

char upper(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }
// As the C library's tolower in the "C" locale: bytes past ASCII stay as they are (as
// negative values where char is signed, as in DOSBox's build).
int lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : (int)c; }

// A dot at the end goes, unless the name is "." or "..".
//   "ABC." -> ABC   "." -> .   ".." -> ..
void drop_trailing_dot(char *s)
{
    size_t len = strlen(s);
    if (!len || s[len - 1] != '.') return;
    if (len == 1 || (len == 2 && s[0] == '.')) return;
    s[len - 1] = 0;
}

// Compares a candidate name with a numbered DOS name over the letters the number left of
// the candidate: the letters before '~', or as many as the candidate has before its dot
// (at most 8) less the number's length with its '~', whichever is more.
//   "PROGRAMFILES" ~ "PROGRA~1": 0      "PROGRAMS" ~ "PROGRA~1": 0    "PROGRESS" ~ "PROGRA~1": > 0
int compare_numbered(const char *name, const char *shortname)
{
    const char *tilde = strchr(shortname, '~');
    if (!tilde) return strcmp(name, shortname);
    size_t count1 = strcspn(shortname, "~");
    size_t number_size = strcspn(tilde, ".");
    size_t count2 = strcspn(name, ".");
    if (count2 > 8) count2 = 8;
    if (count2 > count1 + number_size) count1 = count2 - number_size;
    return strncmp(name, shortname, count1);
}

}  // namespace

void wine_short(const char *name, char out[name_size])
{
    static const char hash_chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    static const char invalid[] = "*?<>|\"+=,;[] ~.";
    size_t len = strlen(name);
    const char *end = name + len;
    if (!len) {
        out[0] = 0;
        return;
    }
    unsigned short hash = 0xbeef;
    const char *p = name;
    for (; p < end - 1; p++)
        hash = (unsigned short)((hash << 3) ^ (hash >> 5) ^ lower(*p) ^ (lower(p[1]) * 256));
    hash = (unsigned short)((hash << 3) ^ (hash >> 5) ^ lower(*p));
    // The last dot past the first character and before the last starts the extension.
    const char *ext = nullptr;
    for (p = name + 1; p < end - 1; p++)
        if (*p == '.') ext = p;
    auto fix = [&](char c) {
        return ((signed char)c < 0 || strchr(invalid, c) || c == '\345') ? '_' : upper(c);
    };
    char *dst = out;
    int i = 4;
    for (p = name; i > 0; i--, p++) {
        if (p == end || p == ext) break;
        *dst++ = fix(*p);
    }
    while (i-- >= 0) *dst++ = '~';
    *dst++ = hash_chars[(hash >> 10) & 0x1f];
    *dst++ = hash_chars[(hash >> 5) & 0x1f];
    *dst++ = hash_chars[hash & 0x1f];
    if (ext) {
        *dst++ = '.';
        for (i = 3, ext++; i > 0 && ext < end; i--, ext++) *dst++ = fix(*ext);
    }
    *dst = 0;
}

// The place of shortname in the sorted names (DOSBox's binary search), or -1; also a name
// in the Wine form of one of the long names counts as taken.
long namer::find(const char *shortname) const
{
    if (n == 0) return -1;
    long low = 0, high = (long)n - 1;
    while (low <= high) {
        long mid = (low + high) / 2;
        int res = strcmp(shortname, s[s[mid].by_name].shortname);
        if (res > 0)
            low = mid + 1;
        else if (res < 0)
            high = mid - 1;
        else
            return mid;
    }
    if (strlen(shortname) < 8 || shortname[4] != '~' || shortname[5] == '.' ||
        shortname[6] == '.' || shortname[7] == '.')
        return -1;
    for (size_t i = 0; i < n; i++)
        if (strcmp(shortname, s[i].wine) == 0) return (long)i;
    return -1;
}

// The number the next numbered form of name gets: one more than that of the last numbered
// name it matches after DOSBox's binary search lands on one, else 1.
unsigned namer::next_number(const char *name) const
{
    if (numbered == 0) return 1;
    unsigned found = 0;
    long low = 0, high = (long)numbered - 1;
    while (low <= high) {
        long mid = (low + high) / 2;
        int res = compare_numbered(name, s[s[mid].by_number].shortname);
        if (res > 0) {
            low = mid + 1;
        } else if (res < 0) {
            high = mid - 1;
        } else {
            do {
                found = s[s[mid].by_number].number;
                mid++;
            } while ((size_t)mid < numbered &&
                     compare_numbered(name, s[s[mid].by_number].shortname) == 0);
            break;
        }
    }
    return found + 1;
}

// Puts slot k at its place in the order held in the field of slots [0, count): after every
// name that does not sort after its own.
static void insert_sorted(slot *s, size_t count, uint32_t k, uint32_t slot::*order)
{
    size_t at = count;
    if (count > 0 && strcmp(s[k].shortname, s[s[count - 1].*order].shortname) < 0)
        for (at = 0; at < count; at++)
            if (strcmp(s[k].shortname, s[s[at].*order].shortname) < 0) break;
    for (size_t i = count; i > at; i--) s[i].*order = s[i - 1].*order;
    s[at].*order = k;
}

bool namer::add(const char *longname, char out[name_size])
{
    out[0] = 0;
    size_t len0 = strlen(longname);
    // The numbers must stay below 7 digits for the name to keep a letter.
    if (n >= cap || n >= 999999 || len0 > long_max) return false;
    slot &e = s[n];
    char buf[long_max + 1];
    // Upper case, without spaces.
    size_t m = 0;
    bool make = false;
    for (size_t i = 0; i < len0; i++) {
        if (longname[i] == ' ')
            make = true;
        else
            buf[m++] = upper(longname[i]);
    }
    buf[m] = 0;
    char *name = buf;
    size_t len;
    const char *dot = strchr(name, '.');
    if (dot) {
        // Leading dots go when the part from the first dot is longer than an extension.
        if (strlen(dot) > 4) {
            while (*name == '.') name++;
            make = true;
        }
        dot = strchr(name, '.');
        len = dot ? (size_t)(dot - name) : strlen(name);
    } else {
        len = strlen(name);
    }
    make = make || len > 8;
    if (!make) {
        char probe[long_max + 1];
        memcpy(probe, name, strlen(name) + 1);
        drop_trailing_dot(probe);
        make = find(probe) >= 0;
    }
    e.number = 0;
    if (make) {
        e.number = next_number(name);
        char digits[12];
        size_t dl = 0;
        for (unsigned v = e.number; v; v /= 10) digits[dl++] = (char)('0' + v % 10);
        size_t keep = len + dl + 1 > 8 ? 8 - dl - 1 : len;
        size_t k = 0;
        for (size_t i = 0; i < keep; i++) e.shortname[k++] = name[i];
        e.shortname[k++] = '~';
        while (dl) e.shortname[k++] = digits[--dl];
        if (dot) {
            const char *ext = strrchr(name, '.');
            for (size_t i = 0; i < 4 && ext[i]; i++) e.shortname[k++] = ext[i];
        }
        e.shortname[k < name_size - 1 ? k : name_size - 1] = 0;
        insert_sorted(s, numbered, (uint32_t)n, &slot::by_number);
        numbered++;
    } else {
        memcpy(e.shortname, name, strlen(name) + 1);  // at most 8 + 4 letters here
    }
    drop_trailing_dot(e.shortname);
    wine_short(longname, e.wine);
    insert_sorted(s, n, (uint32_t)n, &slot::by_name);
    n++;
    memcpy(out, e.shortname, strlen(e.shortname) + 1);
    return true;
}

}  // namespace win32::dos_short
