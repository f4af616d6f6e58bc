// The DOS services the backend uses, each an INT 21h function of its own: small wrappers
// over one register-level call, so that the backend reads in DOS terms.
#pragma once

#include <cstddef>
#include <cstdint>

// The registers of one INT 21h call, in and out; carry is -1 when DOS set the carry flag
// (an error, whose code is then in ax).
struct DOSREGS {
    uint16_t ax, bx, cx, dx, si, di, es;
    int16_t carry;
};

extern "C" {
// Makes the call with ds as it is (the program's one segment). Saves and restores the
// stack itself, which load-and-execute may leave changed on old DOS versions.
void DOSCALL(DOSREGS *r);

// The sweep's INT 23h entry (break.S), and the vector it passes a break on to.
void BREAKSTUB();
extern uint32_t OLDBREAK;
}

// The program's own segment: code, data and stack, after its program segment prefix.
uint16_t DOSSEG();

// Offset of a near pointer within the program's segment.
inline uint16_t NEAR(const void *p) { return (uint16_t)(uintptr_t)p; }

// Bytes of another segment: read one, write one.
uint8_t PEEKB(uint16_t seg, uint16_t off);
void POKEB(uint16_t seg, uint16_t off, uint8_t v);

// 2Ah, 2Ch: the clock.
void DOSDATE(int *year, int *month, int *day);
void DOSTIME(int *hour, int *minute, int *seconds, int *hundredths);

// 3Dh open (mode 0x80: read, not inherited), 3Ch create, 3Fh read, 40h write, 3Eh close,
// 42h seek.
// Results below 0 are the DOS error code negated.
int DOSOPEN(const char *name, int mode);
int DOSCREATE(const char *name);
int DOSREAD(int h, void *buf, unsigned n);
int DOSWRITE(int h, const void *buf, unsigned n);
void DOSCLOSE(int h);
long DOSSEEK(int h, int whence, long pos);

// 44h/00h: the device information word of a handle, -1 when the handle is not open.
// Bit 7 set: a character device.
int DOSDEVINFO(int h);
constexpr int DEVICEBIT = 0x80;

// 1Ah and 4Eh: find-first into the program's own disk transfer area. -1 when an entry
// matches name and attrs.
int DOSFINDFIRST(const char *name, int attrs);

// 19h: the current drive (0 = A:). 47h: the current directory of a drive (0 = A:) into
// buf[64], without drive and leading backslash; 0 when the drive is not valid.
int DOSGETDRIVE();
int DOSGETDIR(int drive, char buf[64]);

// 0Bh: -1 when a byte waits on standard input (this call checks for a break).
// 07h: one byte of standard input, no echo, no break check.
int DOSKEYWAITING();
int DOSKEYREAD();

// 4Ah: sets the size of the program's own memory block (from its program segment prefix)
// to paragraphs. -1 when DOS gave it that much.
int DOSRESIZE(unsigned paragraphs);

// 48h, 49h: a block of conventional memory, paragraph-aligned; 0 when none is left.
uint16_t DOSALLOC(unsigned paragraphs);
void DOSFREE(uint16_t seg);

// 29h with "skip leading separators": parses the file name at offset off of the program's
// segment into the file control block fcb. Returns the offset where parsing stopped.
uint16_t DOSPARSEFCB(uint16_t off, void *fcb);

// 4Bh/00h: loads and runs a program. The parameter block's segments are filled in here.
// Returns 0 when it ran, else the DOS error code.
struct EXECBLOCK {
    uint16_t envseg;
    uint16_t tailoff, tailseg;
    uint16_t fcb1off, fcb1seg;
    uint16_t fcb2off, fcb2seg;
} __attribute__((packed));
int DOSEXEC(const char *name, EXECBLOCK *pb);

// 4Dh: the return code of the program that ended last (low byte code, high byte kind).
int DOSRETCODE();

// 62h: the segment of the current process's program segment prefix.
uint16_t DOSCURPSP();

// 35h: an interrupt vector (segment in the high word). 25h: points one at a handler of
// the program's own segment.
uint32_t DOSGETVECT(int n);
void DOSSETVECT(int n, uint16_t off);

// 4Ch: ends the process.
[[noreturn]] void DOSEXIT(int status);
