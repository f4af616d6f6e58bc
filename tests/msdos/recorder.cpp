// A DOS area processor for the tests: records how it was called and ends with status 1,
// which the sweep must not care about. Built as a .COM image and installed as RARUDU.EXE:
// DOS loads a program by its contents, not by its extension.
//
// It prints "recorder:" and its command tail's text on standard output, then appends to
// C:\CALLS.TXT one record per call, each line ended by CR LF:
//   tail 32 [ /D C:\MAIL\GENERAL\ 100 /D30 /RX] 0D   length byte, text, byte after it
//   fcb1 [ /D        ] fcb2 [C:MAIL    GEN]          drive byte as a letter, 8+3 name
//   cwd C:\BBS                                        current drive and directory
//   env PATH=C:\BIN;C:\TOOLS                          each environment string, in order
//   name C:\BIN\RARUDU.EXE                            the name after the strings
//   end
#include <cstdio>
#include <cstring>

#include "int21.h"

using namespace int21;

constexpr size_t RECSIZE = 4096;

static char REC[RECSIZE];
static size_t USED;

static void ADD(const char *s)
{
    size_t n = strlen(s);
    if (USED + n < RECSIZE) {
        memcpy(REC + USED, s, n);
        USED += n;
    }
}

static void ADDBYTE(char c)
{
    char s[2] = {c, 0};
    ADD(s);
}

static void FCB(const char *label, uint16_t psp, uint16_t at)
{
    ADD(label);
    ADD(" [");
    uint8_t drive = peek(psp, at);
    ADDBYTE(drive ? (char)('@' + drive) : ' ');
    for (int i = 1; i <= 11; i++) ADDBYTE((char)peek(psp, (uint16_t)(at + i)));
    ADD("]");
}

extern "C" [[noreturn]] void dos_start()
{
    uint16_t psp = own_segment();
    char line[160];

    unsigned len = peek(psp, 0x80);
    char text[128];
    for (unsigned i = 0; i < len && i < 127; i++) text[i] = (char)peek(psp, (uint16_t)(0x81 + i));
    text[len < 127 ? len : 127] = 0;
    printf("recorder:%s\n", text);

    snprintf(line, sizeof line, "tail %u [%s] %02x\r\n", len, text,
             peek(psp, (uint16_t)(0x81 + len)));
    ADD(line);
    FCB("fcb1", psp, 0x5C);
    ADD(" ");
    FCB("fcb2", psp, 0x6C);
    ADD("\r\n");

    char dir[64];
    int drive = get_drive();
    if (!get_dir(drive, dir)) dir[0] = 0;
    snprintf(line, sizeof line, "cwd %c:\\%s\r\n", 'A' + drive, dir);
    ADD(line);

    uint16_t env = (uint16_t)(peek(psp, 0x2C) | peek(psp, 0x2D) << 8);
    uint16_t off = 0;
    while (peek(env, off)) {
        ADD("env ");
        while (peek(env, off)) ADDBYTE((char)peek(env, off++));
        off++;
        ADD("\r\n");
    }
    off++;
    snprintf(line, sizeof line, "count %u\r\nname ",
             peek(env, off) | peek(env, (uint16_t)(off + 1)) << 8);
    ADD(line);
    off = (uint16_t)(off + 2);
    while (peek(env, off)) ADDBYTE((char)peek(env, off++));
    ADD("\r\nend\r\n");

    int h = open("C:\\CALLS.TXT", 1);
    if (h < 0) h = create("C:\\CALLS.TXT");
    if (h >= 0) {
        seek(h, 2, 0);
        write(h, REC, (unsigned)USED);
        close(h);
    }
    fflush(stdout);
    exit(1);
}
