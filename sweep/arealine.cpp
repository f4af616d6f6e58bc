// SPDX-License-Identifier: MIT
// Reading the area list file: DOS text pieces, and what one line tells about an area
// (its listing line and its directory).
#include <cstdio>
#include <cstring>

#include "sweep.h"

using ascii::is_alnum;
using ascii::is_space;

char MLEVEL[level_size];
char MDIR[line_size];

bool text_open(text_file *f, const char *dosname, size_t hostlen, bool watch)
{
    f->end = f->error = f->changed = f->cont = f->open = false;
    f->watch = watch;
    f->line = 0;
    f->pos = f->len = 0;
    f->h = -1;
    return os::open_file({dosname, hostlen}, &f->h);
}

// Makes the buffer hold at least one unread byte; false at the end of the file, after a
// read error, or when a watched file has changed since it was last looked at.
static bool fill(text_file *f)
{
    if (f->pos < f->len) return true;
    if (f->end) return false;
    if (f->watch && f->len > 0 && !text_same(f)) return false;
    size_t got = 0;
    bool ok = os::read_file(f->h, f->buf, sizeof f->buf, &got);
    if (!ok || got == 0) {
        f->end = true;
        if (!ok) f->error = true;
        return false;
    }
    f->pos = 0;
    f->len = got;
    return true;
}

// Carriage returns vanish wherever they stand; a Ctrl-Z ends the file, the text before it
// still forming a line; a read error ends the file too, dropping the piece it cut short.
// With size 80: a line of up to 78 characters arrives whole with its newline; one of 79
// arrives without it, and the newline follows as an empty line; a longer one arrives as
// pieces of 79 and a last piece with the newline. A NUL is stored like any character.
bool text_line(text_file *f, char *s, size_t size)
{
    size_t n = 0;
    while (n + 1 < size) {
        if (!fill(f)) {
            if (f->error) n = 0;
            break;
        }
        char c = f->buf[f->pos++];
        if (c == '\r') continue;
        if (c == 0x1A) {
            f->end = true;
            f->pos = f->len;
            break;
        }
        s[n++] = c;
        if (c == '\n') break;
    }
    if (size > 0) s[n] = 0;
    if (n == 0) return false;
    f->cont = f->open;
    if (!f->cont) f->line++;
    f->open = s[n - 1] != '\n';
    return true;
}

// Carriage returns before the byte are passed over here already, as text_line would drop
// them; a Ctrl-Z is the end of the file.
int text_peek(text_file *f)
{
    while (fill(f)) {
        unsigned char c = (unsigned char)f->buf[f->pos];
        if (c == 0x1A) return peek_end;
        if (c != '\r') return c;
        f->pos++;
    }
    return f->error ? peek_error : peek_end;
}

// A change ends the file as a read error does: the text in the buffer came from what the
// file held before, and what follows it on disk belongs to another text.
bool text_same(text_file *f)
{
    if (f->changed) return false;
    if (f->h < 0 || !os::file_changed(f->h)) return true;
    f->end = f->error = f->changed = true;
    f->pos = f->len = 0;
    return false;
}

void text_close(text_file *f)
{
    if (f->h >= 0) os::close_file(f->h);
    f->h = -1;
}

void STRLFT(char *s)
{
    memmove(s, s + 1, strlen(s));
}

// Takes the next token of *pos delimited by any of delims, as strtok does: leading
// delimiters skipped, the delimiter after the token overwritten with a terminator.
// nullptr when only delimiters are left.
static char *token(char **pos, const char *delims)
{
    char *p = *pos;
    while (*p && strchr(delims, *p)) p++;
    if (!*p) {
        *pos = p;
        return nullptr;
    }
    char *t = p;
    while (*p && !strchr(delims, *p)) p++;
    if (*p) *p++ = 0;
    *pos = p;
    return t;
}

// The description is what follows the line's second run of spaces, up to the newline,
// less its leading blanks. Tabs do not separate here, so they can shift the words:
//   "10 C:\MAIL\GENERAL General discussion\n"  -> "General discussion"
//   "10 C:\MAIL\HELP\n"                        -> none
//   "10 C:\MAIL\NEWS  \n"                      -> ""
//   "10\tC:\MAIL\TECH\tTechnical talk\n"       -> none
//   "20 C:\MAIL\ADS\tBuy and sell\n"           -> "and sell"
static const char *describe(char *line)
{
    char *pos = line;
    if (!token(&pos, " ")) return nullptr;
    if (!token(&pos, " ")) return nullptr;
    char *d = token(&pos, "\n");
    if (!d) return nullptr;
    while (is_space((unsigned char)*d)) d++;
    return d;
}

// Fields are split at blanks of any kind: the first is MLEVEL (cut to 19 characters, but
// read whole), the second the directory, stripped of leading characters that are not
// letters or digits.
//   "10 C:\MAIL\GENERAL x"  -> "C:\MAIL\GENERAL\"
//   "20 \MAIL\LOCAL x"      -> "MAIL\LOCAL\"
//   "10 ..\NET\ECHO01 x"    -> "NET\ECHO01\"
//   "90 D: x"               -> "D:\"
//   "10" or "10 \\ x"       -> no directory
// A directory that reaches the last character of a full line piece is whole only when the
// byte after it ends it (a blank, a NUL, the end of the file):
//   "...\LANG\AREA1" + next '0'   -> cut     "...\LANG\AREA1" + next ' ' or -1 -> whole
area_result area_line(char *line, long num, int next)
{
    area_result r{area_kind::ignored, ""};
    char *AREADIR = r.AREADIR;
    unsigned char c0 = (unsigned char)line[0];
    if (c0 < 0x21 || c0 > 0x7E) return r;

    const char *p = line;
    size_t n = 0;
    for (; *p && !is_space((unsigned char)*p); p++)
        if (n + 1 < level_size) MLEVEL[n++] = *p;
    MLEVEL[n] = 0;
    while (is_space((unsigned char)*p)) p++;
    n = 0;
    for (; *p && !is_space((unsigned char)*p) && n + 1 < line_size; p++) MDIR[n++] = *p;
    MDIR[n] = 0;
    bool cut = n > 0 && !*p && (size_t)(p - line) == line_size - 1 && next != peek_end &&
               next != 0 && !is_space(next);
    while (MDIR[0] && !is_alnum((unsigned char)MDIR[0])) STRLFT(MDIR);

    const char *desc = describe(line);
    out("  %3ld:  %s\n", num, desc ? desc : "(null)");
    if (cut) {
        r.kind = area_kind::cut;
        return r;
    }

    n = strlen(MDIR);
    memcpy(AREADIR, MDIR, n + 1);
    if (n > 0 && AREADIR[n - 1] != '\\') {
        AREADIR[n] = '\\';
        AREADIR[n + 1] = 0;
    }
    r.kind = AREADIR[0] ? area_kind::area : area_kind::no_dir;
    return r;
}
