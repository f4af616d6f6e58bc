// The DOS services of int21.h, one INT 21h function each.
#include "int21.h"

uint16_t DOSSEG()
{
    uint16_t s;
    asm volatile("movw %%cs, %0" : "=r"(s));
    return s;
}

uint8_t PEEKB(uint16_t seg, uint16_t off)
{
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(v)
                 : "r"(seg), "r"((uint32_t)off)
                 : "memory");
    return v;
}

void POKEB(uint16_t seg, uint16_t off, uint8_t v)
{
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(seg), "r"((uint32_t)off), "q"(v)
                 : "memory");
}

static DOSREGS CALL(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    DOSREGS r = {ax, bx, cx, dx, 0, 0, DOSSEG(), 0};
    DOSCALL(&r);
    return r;
}

void DOSDATE(int *year, int *month, int *day)
{
    DOSREGS r = CALL(0x2A00);
    *year = r.cx;
    *month = r.dx >> 8;
    *day = r.dx & 0xFF;
}

void DOSTIME(int *hour, int *minute, int *seconds, int *hundredths)
{
    DOSREGS r = CALL(0x2C00);
    *hour = r.cx >> 8;
    *minute = r.cx & 0xFF;
    *seconds = r.dx >> 8;
    *hundredths = r.dx & 0xFF;
}

int DOSOPEN(const char *name, int mode)
{
    DOSREGS r = CALL((uint16_t)(0x3D00 | (mode & 0xFF)), 0, 0, NEAR(name));
    return r.carry ? -(int)r.ax : r.ax;
}

int DOSCREATE(const char *name)
{
    DOSREGS r = CALL(0x3C00, 0, 0, NEAR(name));
    return r.carry ? -(int)r.ax : r.ax;
}

int DOSREAD(int h, void *buf, unsigned n)
{
    DOSREGS r = CALL(0x3F00, (uint16_t)h, (uint16_t)n, NEAR(buf));
    return r.carry ? -(int)r.ax : r.ax;
}

int DOSWRITE(int h, const void *buf, unsigned n)
{
    DOSREGS r = CALL(0x4000, (uint16_t)h, (uint16_t)n, NEAR(buf));
    return r.carry ? -(int)r.ax : r.ax;
}

void DOSCLOSE(int h) { CALL(0x3E00, (uint16_t)h); }

long DOSSEEK(int h, int whence, long pos)
{
    DOSREGS r = CALL((uint16_t)(0x4200 | whence), (uint16_t)h, (uint16_t)(pos >> 16),
                     (uint16_t)pos);
    if (r.carry) return -1;
    return (long)(((uint32_t)r.dx << 16) | r.ax);
}

int DOSDEVINFO(int h)
{
    DOSREGS r = CALL(0x4400, (uint16_t)h);
    return r.carry ? -1 : r.dx;
}

// The disk transfer area of find-first: 21 reserved bytes, attribute, time, date, size,
// name. The default one in the program segment prefix holds the command tail; this one
// keeps it intact.
static unsigned char DTA[43];

int DOSFINDFIRST(const char *name, int attrs)
{
    CALL(0x1A00, 0, 0, NEAR(DTA));
    DOSREGS r = CALL(0x4E00, 0, (uint16_t)attrs, NEAR(name));
    return r.carry ? 0 : -1;
}

int DOSGETDRIVE() { return CALL(0x1900).ax & 0xFF; }

int DOSGETDIR(int drive, char buf[64])
{
    DOSREGS r = {0x4700, 0, 0, (uint16_t)(drive + 1), NEAR(buf), 0, DOSSEG(), 0};
    DOSCALL(&r);
    return r.carry ? 0 : -1;
}

int DOSKEYWAITING() { return (CALL(0x0B00).ax & 0xFF) ? -1 : 0; }

int DOSKEYREAD() { return CALL(0x0700).ax & 0xFF; }

int DOSRESIZE(unsigned paragraphs)
{
    DOSREGS r = {0x4A00, (uint16_t)paragraphs, 0, 0, 0, 0, DOSSEG(), 0};
    DOSCALL(&r);
    return r.carry ? 0 : -1;
}

uint16_t DOSALLOC(unsigned paragraphs)
{
    DOSREGS r = CALL(0x4800, (uint16_t)paragraphs);
    return r.carry ? 0 : r.ax;
}

void DOSFREE(uint16_t seg)
{
    DOSREGS r = {0x4900, 0, 0, 0, 0, 0, seg, 0};
    DOSCALL(&r);
}

uint16_t DOSPARSEFCB(uint16_t off, void *fcb)
{
    DOSREGS r = {0x2901, 0, 0, 0, off, NEAR(fcb), DOSSEG(), 0};
    DOSCALL(&r);
    return r.si;
}

int DOSEXEC(const char *name, EXECBLOCK *pb)
{
    DOSREGS r = {0x4B00, NEAR(pb), 0, NEAR(name), 0, 0, DOSSEG(), 0};
    DOSCALL(&r);
    return r.carry ? r.ax : 0;
}

int DOSRETCODE() { return CALL(0x4D00).ax; }

uint16_t DOSCURPSP() { return CALL(0x6200).bx; }

uint32_t DOSGETVECT(int n)
{
    DOSREGS r = CALL((uint16_t)(0x3500 | n));
    return ((uint32_t)r.es << 16) | r.bx;
}

// 25h takes the handler in DS:DX, and DS is the program's own segment.
void DOSSETVECT(int n, uint16_t off) { CALL((uint16_t)(0x2500 | n), 0, 0, off); }

void DOSEXIT(int status)
{
    CALL((uint16_t)(0x4C00 | (status & 0xFF)));
    for (;;) {
    }
}
