// Reading the area list file: DOS text pieces, and what one line tells about an area
// (its listing line and its directory).
#include <cstdio>
#include <cstring>

#include "sweep.h"

char LINE[LINESIZE];
char MLEVEL[LEVELSIZE];
char MDIR[LINESIZE];
char AREADIR[LINESIZE];

int TXTOPEN(TEXTIN *f, const char *dosname, size_t hostlen)
{
    f->h = OSOPEN(dosname, hostlen);
    f->end = f->error = f->changed = f->cont = f->open = 0;
    f->line = 0;
    f->pos = f->len = 0;
    return f->h >= 0 ? -1 : 0;
}

// Makes the buffer hold at least one unread byte; 0 at the end of the file or after a
// read error.
static int FILL(TEXTIN *f)
{
    if (f->pos < f->len) return -1;
    if (f->end) return 0;
    long r = OSREAD(f->h, f->buf, sizeof f->buf);
    if (r <= 0) {
        f->end = -1;
        if (r < 0) f->error = -1;
        return 0;
    }
    f->pos = 0;
    f->len = (size_t)r;
    return -1;
}

// Carriage returns vanish wherever they stand; a Ctrl-Z ends the file, the text before it
// still forming a line; a read error ends the file too, dropping the piece it cut short.
// With size 80: a line of up to 78 characters arrives whole with its newline; one of 79
// arrives without it, and the newline follows as an empty line; a longer one arrives as
// pieces of 79 and a last piece with the newline. A NUL is stored like any character.
int TXTLINE(TEXTIN *f, char *s, size_t size)
{
    size_t n = 0;
    while (n + 1 < size) {
        if (!FILL(f)) {
            if (f->error) n = 0;
            break;
        }
        char c = f->buf[f->pos++];
        if (c == '\r') continue;
        if (c == 0x1A) {
            f->end = -1;
            f->pos = f->len;
            break;
        }
        s[n++] = c;
        if (c == '\n') break;
    }
    if (size > 0) s[n] = 0;
    if (n == 0) return 0;
    f->cont = f->open;
    if (!f->cont) f->line++;
    f->open = s[n - 1] == '\n' ? 0 : -1;
    return -1;
}

// Carriage returns before the byte are passed over here already, as TXTLINE would drop
// them; a Ctrl-Z is the end of the file.
int TXTPEEK(TEXTIN *f)
{
    while (FILL(f)) {
        unsigned char c = (unsigned char)f->buf[f->pos];
        if (c == 0x1A) return -1;
        if (c != '\r') return c;
        f->pos++;
    }
    return f->error ? -2 : -1;
}

// A change ends the file as a read error does: the text in the buffer came from what the
// file held before, and what follows it on disk belongs to another text.
int TXTSAME(TEXTIN *f)
{
    if (f->changed) return 0;
    if (f->h < 0 || !OSCHANGED(f->h)) return -1;
    f->end = f->error = f->changed = -1;
    f->pos = f->len = 0;
    return 0;
}

void TXTCLOSE(TEXTIN *f)
{
    if (f->h >= 0) OSCLOSE(f->h);
    f->h = -1;
}

void STRLFT(char *s)
{
    memmove(s, s + 1, strlen(s));
}

// Takes the next token of *pos delimited by any of delims, as strtok does: leading
// delimiters skipped, the delimiter after the token overwritten with a terminator.
// nullptr when only delimiters are left.
static char *TOKEN(char **pos, const char *delims)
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
static const char *DESCRIBE(char *line)
{
    char *pos = line;
    if (!TOKEN(&pos, " ")) return nullptr;
    if (!TOKEN(&pos, " ")) return nullptr;
    char *d = TOKEN(&pos, "\n");
    if (!d) return nullptr;
    while (SPACE((unsigned char)*d)) d++;
    return d;
}

// Fields are split at blanks of any kind: the first is MLEVEL (cut to 19 characters, but
// read whole), the second the directory, stripped of leading characters that are not
// letters or digits.
//   "10 C:\MAIL\GENERAL x"  -> "C:\MAIL\GENERAL\"
//   "20 \MAIL\LOCAL x"      -> "MAIL\LOCAL\"
//   "10 ..\NET\ECHO01 x"    -> "NET\ECHO01\"
//   "90 D: x"               -> "D:\"
//   "10" or "10 \\ x"       -> no directory (AREADIR empty)
// A directory that reaches the last character of a full LINE is whole only when the byte
// after it ends it (a blank, a NUL, the end of the file):
//   "...\LANG\AREA1" + next '0'   -> cut     "...\LANG\AREA1" + next ' ' or -1 -> whole
int AREALINE(long *num, int next)
{
    unsigned char c0 = (unsigned char)LINE[0];
    if (c0 < 0x21 || c0 > 0x7E) return 0;

    const char *p = LINE;
    size_t n = 0;
    for (; *p && !SPACE((unsigned char)*p); p++)
        if (n + 1 < LEVELSIZE) MLEVEL[n++] = *p;
    MLEVEL[n] = 0;
    while (SPACE((unsigned char)*p)) p++;
    n = 0;
    for (; *p && !SPACE((unsigned char)*p) && n + 1 < LINESIZE; p++) MDIR[n++] = *p;
    MDIR[n] = 0;
    int cut = n > 0 && !*p && (size_t)(p - LINE) == LINESIZE - 1 && next != -1 && next != 0 &&
              !SPACE(next);
    while (MDIR[0] && !ALNUM((unsigned char)MDIR[0])) STRLFT(MDIR);

    const char *desc = DESCRIBE(LINE);
    OUT("  %3ld:  %s\n", *num, desc ? desc : "(null)");
    (*num)++;
    if (cut) {
        AREADIR[0] = 0;
        return CUTAREA;
    }

    n = strlen(MDIR);
    memcpy(AREADIR, MDIR, n + 1);
    if (n > 0 && AREADIR[n - 1] != '\\') {
        AREADIR[n] = '\\';
        AREADIR[n + 1] = 0;
    }
    return -1;
}
