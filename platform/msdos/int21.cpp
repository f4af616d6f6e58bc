// SPDX-License-Identifier: MIT
// The DOS services of int21.h, one INT 21h function each.
#include "int21.h"

namespace int21 {

// CS serves for every segment here because code, data and stack share one; env.cpp also reads the
// program segment prefix through this value.
uint16_t own_segment()
{
    uint16_t s;
    asm volatile("movw %%cs, %0" : "=r"(s));
    return s;
}

uint8_t peek(uint16_t seg, uint16_t off)
{
    uint8_t v;
    // FS carries the foreign segment, so DS stays on the program's own data. The offset is widened
    // to 32 bits because the address register is used whole, and its upper half must be zero.
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(v)
                 : "r"(seg), "r"((uint32_t)off)
                 : "memory");
    return v;
}

void poke(uint16_t seg, uint16_t off, uint8_t v)
{
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(seg), "r"((uint32_t)off), "q"(v)
                 : "memory");
}

static int21_regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    // ES defaults to the program's own segment; a function that needs another ES, or SI and DI,
    // fills the registers itself.
    int21_regs r = {ax, bx, cx, dx, 0, 0, own_segment(), 0};
    int21_call(&r);
    return r;
}

void get_date(int *year, int *month, int *day)
{
    int21_regs r = call(0x2A00);
    *year = r.cx;
    *month = r.dx >> 8;
    *day = r.dx & 0xFF;
}

void get_time(int *hour, int *minute, int *seconds, int *hundredths)
{
    int21_regs r = call(0x2C00);
    *hour = r.cx >> 8;
    *minute = r.cx & 0xFF;
    *seconds = r.dx >> 8;
    *hundredths = r.dx & 0xFF;
}

int open(const char *name, int mode)
{
    int21_regs r = call((uint16_t)(0x3D00 | (mode & 0xFF)), 0, 0, near(name));
    // AX is 16 bits and int is wider, so a handle or count stays non-negative: handle 5 gives 5,
    // error 2 gives -2.
    return r.carry ? -(int)r.ax : r.ax;
}

int create(const char *name)
{
    int21_regs r = call(0x3C00, 0, 0, near(name));
    return r.carry ? -(int)r.ax : r.ax;
}

int read(int h, void *buf, unsigned n)
{
    // The count is cut to 16 bits, so 65536 would ask for 0 bytes; the callers ask for at most
    // 0x8000 at a time.
    int21_regs r = call(0x3F00, (uint16_t)h, (uint16_t)n, near(buf));
    return r.carry ? -(int)r.ax : r.ax;
}

int write(int h, const void *buf, unsigned n)
{
    int21_regs r = call(0x4000, (uint16_t)h, (uint16_t)n, near(buf));
    return r.carry ? -(int)r.ax : r.ax;
}

void close(int h) { call(0x3E00, (uint16_t)h); }

long seek(int h, int whence, long pos)
{
    // The position travels as two words, high in CX and low in DX: 0x12345 goes as 1 and 0x2345.
    // The new position returns in DX:AX.
    int21_regs r = call((uint16_t)(0x4200 | whence), (uint16_t)h, (uint16_t)(pos >> 16),
                     (uint16_t)pos);
    if (r.carry) return -1;
    return (long)(((uint32_t)r.dx << 16) | r.ax);
}

int device_info(int h)
{
    int21_regs r = call(0x4400, (uint16_t)h);
    return r.carry ? -1 : r.dx;
}

// The disk transfer area of find-first: 21 reserved bytes, attribute, time, date, size,
// name. The default one in the program segment prefix holds the command tail; this one
// keeps it intact.
static unsigned char dta[43];

int find_first(const char *name, int attrs, found_entry *e)
{
    // DOS writes the entry to the current transfer area, so this must come before the search.
    call(0x1A00, 0, 0, near(dta));
    int21_regs r = call(0x4E00, 0, (uint16_t)attrs, near(name));
    // An error code of 0 would read as success, so 18 takes its place.
    if (r.carry) return r.ax ? r.ax : 18;
    if (e) {
        // After 21 reserved bytes and the attribute, the time starts at byte 22, each value low
        // byte first.
        e->time = (uint16_t)(dta[22] | dta[23] << 8);
        e->date = (uint16_t)(dta[24] | dta[25] << 8);
        e->size = (uint32_t)dta[26] | (uint32_t)dta[27] << 8 | (uint32_t)dta[28] << 16 |
                  (uint32_t)dta[29] << 24;
    }
    return 0;
}

bool true_name(const char *name, char buf[128])
{
    int21_regs r = {0x6000, 0, 0, 0, near(name), near(buf), own_segment(), 0};
    int21_call(&r);
    return !r.carry;
}

int get_drive() { return call(0x1900).ax & 0xFF; }

bool get_dir(int drive, char buf[64])
{
    // 47h counts drives from 1, with 0 for the current one: C:, which is 2 here, goes as 3.
    int21_regs r = {0x4700, 0, 0, (uint16_t)(drive + 1), near(buf), 0, own_segment(), 0};
    int21_call(&r);
    return !r.carry;
}

bool key_waiting() { return (call(0x0B00).ax & 0xFF) != 0; }

// The result is 0 to 255, never negative, so read_key in console.cpp cannot take a zero byte for
// the end of input.
int key_read() { return call(0x0700).ax & 0xFF; }

bool resize(unsigned paragraphs)
{
    int21_regs r = {0x4A00, (uint16_t)paragraphs, 0, 0, 0, 0, own_segment(), 0};
    int21_call(&r);
    return !r.carry;
}

uint16_t alloc(unsigned paragraphs)
{
    int21_regs r = call(0x4800, (uint16_t)paragraphs);
    return r.carry ? 0 : r.ax;
}

void free(uint16_t seg)
{
    // ES names the block to free, hence no use of call, which would pass the program's own
    // segment.
    int21_regs r = {0x4900, 0, 0, 0, 0, 0, seg, 0};
    int21_call(&r);
}

uint16_t parse_fcb(uint16_t off, void *fcb)
{
    int21_regs r = {0x2901, 0, 0, 0, off, near(fcb), own_segment(), 0};
    int21_call(&r);
    return r.si;
}

int exec(const char *name, exec_block *pb)
{
    // Unlike open, the error code comes back positive, as 0 already means that the program ran.
    int21_regs r = {0x4B00, near(pb), 0, near(name), 0, 0, own_segment(), 0};
    int21_call(&r);
    return r.carry ? r.ax : 0;
}

int return_code() { return call(0x4D00).ax; }

uint16_t current_psp() { return call(0x6200).bx; }

uint32_t get_vector(int n)
{
    int21_regs r = call((uint16_t)(0x3500 | n));
    return ((uint32_t)r.es << 16) | r.bx;
}

// 25h takes the handler in DS:DX, and DS is the program's own segment.
void set_vector(int n, uint16_t off) { call((uint16_t)(0x2500 | n), 0, 0, off); }

void exit(int status)
{
    // DOS takes one byte of status: 256 ends as 0.
    call((uint16_t)(0x4C00 | (status & 0xFF)));
    for (;;) {
    }
}

}  // namespace int21
