// SPDX-License-Identifier: MIT
// The DOS build's tiny C runtime: string and memory functions, standard output and error
// over DOS handles (text mode: "\n" is written as CR LF), and a printf-family formatter.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "crt.h"
#include "int21.h"

// ---- Strings and memory ------------------------------------------------------------------

extern "C" {

size_t strlen(const char *s)
{
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

int strcmp(const char *a, const char *b)
{
    while (*a && *a == *b) a++, b++;
    return (unsigned char)*a - (unsigned char)*b;
}

char *strchr(const char *s, int c)
{
    for (;; s++) {
        if (*s == (char)c) return (char *)s;
        if (!*s) return nullptr;
    }
}

void *memchr(const void *s, int c, size_t n)
{
    const unsigned char *p = (const unsigned char *)s;
    for (; n; n--, p++)
        if (*p == (unsigned char)c) return (void *)p;
    return nullptr;
}

size_t strcspn(const char *s, const char *reject)
{
    size_t n = 0;
    while (s[n] && !strchr(reject, s[n])) n++;
    return n;
}

void *memcpy(void *d, const void *s, size_t n)
{
    char *p = (char *)d;
    const char *q = (const char *)s;
    while (n--) *p++ = *q++;
    return d;
}

void *memmove(void *d, const void *s, size_t n)
{
    char *p = (char *)d;
    const char *q = (const char *)s;
    if (p < q) {
        while (n--) *p++ = *q++;
    } else {
        while (n--) p[n] = q[n];
    }
    return d;
}

void *memset(void *d, int c, size_t n)
{
    char *p = (char *)d;
    while (n--) *p++ = (char)c;
    return d;
}

int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    for (; n; n--, p++, q++)
        if (*p != *q) return *p - *q;
    return 0;
}

}  // extern "C"

// ---- Errors ------------------------------------------------------------------------------

extern "C" {

int errno;

// The texts of the few errno values this runtime sets.
char *strerror(int e)
{
    switch (e) {
    case EBADF: return (char *)"Bad file descriptor";
    case EACCES: return (char *)"Permission denied";
    case ENOSPC: return (char *)"No space left on device";
    case EIO: return (char *)"Input/output error";
    default: return (char *)"Unknown error";
    }
}

}  // extern "C"

// ---- Standard output and error -----------------------------------------------------------

static FILE out_file = {1, nullptr, 0, 0, 0};
static FILE err_file = {2, nullptr, 0, 0, 0};
FILE *stdout = &out_file;
FILE *stderr = &err_file;

static bool writing;  // a write to DOS is under way

bool crt_busy() { return writing; }

// The errno value of a DOS error code of a write.
//   5 -> EACCES   6 -> EBADF   (a short count: the disk is full) -> ENOSPC
static int write_errno(int code)
{
    switch (code) {
    case 5: return EACCES;
    case 6: return EBADF;
    default: return EIO;
    }
}

// Writes n bytes to the handle; a short count (a full disk) is an error as well.
static void write_out(FILE *f, const char *s, size_t n)
{
    writing = true;
    while (n > 0) {
        unsigned k = n > 0x8000 ? 0x8000 : (unsigned)n;
        int r = int21::write(f->handle, s, k);
        if (r != (int)k) {
            f->error = -1;
            errno = r < 0 ? write_errno(-r) : ENOSPC;
            break;
        }
        s += k;
        n -= k;
    }
    writing = false;
}

static void put_byte(FILE *f, char c)
{
    if (f->size == 0) {
        write_out(f, &c, 1);
        return;
    }
    if (f->used == f->size) fflush(f);
    f->buf[f->used++] = c;
}

extern "C" {

int fflush(FILE *f)
{
    if (f->used) write_out(f, f->buf, f->used);
    f->used = 0;
    return f->error ? -1 : 0;
}

int ferror(FILE *f) { return f->error; }

int fputc(int c, FILE *f)
{
    if (c == '\n') put_byte(f, '\r');
    put_byte(f, (char)c);
    return (unsigned char)c;
}

int fputs(const char *s, FILE *f)
{
    while (*s) fputc((unsigned char)*s++, f);
    return 0;
}

}  // extern "C"

// ---- The formatter -----------------------------------------------------------------------

// Where formatted text goes: a stream, or a buffer that keeps what fits.
struct sink {
    FILE *f;
    char *s;
    size_t size;
    size_t n;  // characters produced so far
};

static void emit(sink *k, char c)
{
    if (k->f)
        fputc((unsigned char)c, k->f);
    else if (k->n + 1 < k->size)
        k->s[k->n] = c;
    k->n++;
}

static void pad(sink *k, char c, int count)
{
    while (count-- > 0) emit(k, c);
}

// The conversions the sweep uses: %d %i %u %x, each also with l or z, %s %c %%, with the
// flags - and 0, a field width and a precision, each also * (taken from the arguments: a
// negative width is the - flag and its size, a negative precision none). The precision is
// the most characters of a string, and the fewest digits of a number (the 0 flag does not
// count then, and precision 0 writes the number 0 as no digits).
//   "%3ld" 7 -> "  7"   "%02d" 5 -> "05"   "%04d" 1990 -> "1990"   "%d" -32768 -> "-32768"
//   "%-4s|" "ab" -> "ab  |"   "%c" 'Y' -> "Y"   "%.*s" 3 "abcdef" -> "abc"
//   "%*d|" -3 5 -> "5  |"   "%5.3d" -7 -> " -007"   "%.0d" 0 -> ""
static int format(sink *k, const char *fmt, va_list ap)
{
    for (const char *p = fmt; *p; p++) {
        if (*p != '%') {
            emit(k, *p);
            continue;
        }
        p++;
        int left = 0, zero = 0, width = 0, islong = 0, prec = -1;
        for (;; p++) {
            if (*p == '-') left = 1;
            else if (*p == '0') zero = 1;
            else break;
        }
        if (*p == '*') {
            int w = va_arg(ap, int);
            if (w < 0) left = 1;
            width = w < 0 ? (int)(0u - (unsigned)w) : w;  // INT_MIN stays negative: no fill
            p++;
        }
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        if (*p == '.') {
            p++;
            prec = 0;
            if (*p == '*') {
                prec = va_arg(ap, int);
                if (prec < 0) prec = -1;
                p++;
            } else {
                while (*p >= '0' && *p <= '9') prec = prec * 10 + (*p++ - '0');
            }
        }
        while (*p == 'l' || *p == 'z') islong = 1, p++;
        char tmp[12];
        const char *text = tmp;
        int len = 0;
        int neg = 0;
        int zeros = 0;  // the digits a precision adds before a number's own
        switch (*p) {
        case 'd':
        case 'i':
        case 'u':
        case 'x': {
            unsigned long v;
            if (*p == 'd' || *p == 'i') {
                long s = islong ? va_arg(ap, long) : va_arg(ap, int);
                neg = s < 0;
                v = neg ? 0ul - (unsigned long)s : (unsigned long)s;
            } else {
                v = islong ? va_arg(ap, unsigned long) : va_arg(ap, unsigned);
            }
            unsigned base = *p == 'x' ? 16 : 10;
            int i = (int)sizeof tmp;
            while (v || (i == (int)sizeof tmp && prec != 0)) {
                tmp[--i] = "0123456789abcdef"[v % base];
                v /= base;
            }
            text = tmp + i;
            len = (int)sizeof tmp - i;
            if (prec > len) zeros = prec - len;
            if (prec >= 0) zero = 0;
            break;
        }
        case 's':
            text = va_arg(ap, const char *);
            if (!text) text = "(null)";
            // With a precision, no byte past it is read: the text need not end there.
            while ((prec < 0 || len < prec) && text[len]) len++;
            break;
        case 'c':
            tmp[0] = (char)va_arg(ap, int);
            len = 1;
            break;
        case '%':
            tmp[0] = '%';
            len = 1;
            break;
        default:  // an unknown conversion is written as it stands
            emit(k, '%');
            if (!*p) return (int)k->n;
            emit(k, *p);
            continue;
        }
        int fill = width - len - neg - zeros;
        if (!left && !zero) pad(k, ' ', fill);
        if (neg) emit(k, '-');
        if (!left && zero) pad(k, '0', fill);
        pad(k, '0', zeros);
        for (int i = 0; i < len; i++) emit(k, text[i]);
        if (left) pad(k, ' ', fill);
    }
    return (int)k->n;
}

extern "C" {

int vfprintf(FILE *f, const char *fmt, va_list ap)
{
    sink k = {f, nullptr, 0, 0};
    return format(&k, fmt, ap);
}

int vsnprintf(char *s, size_t n, const char *fmt, va_list ap)
{
    sink k = {nullptr, s, n, 0};
    int r = format(&k, fmt, ap);
    if (n > 0) s[k.n < n ? k.n : n - 1] = 0;
    return r;
}

int vprintf(const char *fmt, va_list ap) { return vfprintf(stdout, fmt, ap); }

int printf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vfprintf(stdout, fmt, ap);
    va_end(ap);
    return r;
}

int fprintf(FILE *f, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vfprintf(f, fmt, ap);
    va_end(ap);
    return r;
}

int snprintf(char *s, size_t n, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int r = vsnprintf(s, n, fmt, ap);
    va_end(ap);
    return r;
}

}  // extern "C"

void crt_buffer(FILE *f, char *buf, size_t size)
{
    fflush(f);
    f->buf = buf;
    f->size = size;
    f->used = 0;
}
