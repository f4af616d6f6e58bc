// SPDX-License-Identifier: MIT
// The DOS services the backend uses, each an INT 21h function of its own: small wrappers
// over one register-level call, so that the backend reads in DOS terms.
#pragma once

#include <cstddef>
#include <cstdint>

// The registers of one INT 21h call, in and out; carry is -1 when DOS set the carry flag
// (an error, whose code is then in ax).
struct int21_regs {
    uint16_t ax, bx, cx, dx, si, di, es;
    int16_t carry;
};

extern "C" {
// Makes the call with ds as it is (the program's one segment). Saves and restores the
// stack itself, which load-and-execute may leave changed on old DOS versions.
void int21_call(int21_regs *r);

// The sweep's INT 23h entry (break.S), and the vector it passes a break on to.
void break_entry();
extern uint32_t old_break;
}

namespace int21 {

// The program's own segment: code, data and stack, after its program segment prefix.
uint16_t own_segment();

// Offset of a near pointer within the program's segment.
inline uint16_t near(const void *p) { return (uint16_t)(uintptr_t)p; }

// Bytes of another segment: read one, write one.
uint8_t peek(uint16_t seg, uint16_t off);
void poke(uint16_t seg, uint16_t off, uint8_t v);

// 2Ah, 2Ch: the clock.
void get_date(int *year, int *month, int *day);
void get_time(int *hour, int *minute, int *seconds, int *hundredths);

// 3Dh open (mode 0x80: read, not inherited; 2: read and write), 3Ch create, 3Fh read, 40h
// write, 3Eh close, 42h seek. Results below 0 are the DOS error code negated.
int open(const char *name, int mode);
int create(const char *name);
int read(int h, void *buf, unsigned n);
int write(int h, const void *buf, unsigned n);
void close(int h);
long seek(int h, int whence, long pos);

// 44h/00h: the device information word of a handle, -1 when the handle is not open.
int device_info(int h);
constexpr int device_bit = 0x80;    // a character device, not a file
constexpr int console_in = 0x01;    // of a device: the console's input side
constexpr int nul_device = 0x04;    // of a device: the NUL device

// What find-first tells of the entry it found (its directory entry's own words).
struct found_entry {
    uint16_t time, date;  // DOS time and date words of the last write
    uint32_t size;
};

// 1Ah and 4Eh: find-first into the program's own disk transfer area. 0 when an entry
// matches name and attrs, with what its entry says in *e (when e is given); else the DOS
// error code (2 file not found, 3 path not found, 18 no more files, ...).
int find_first(const char *name, int attrs, found_entry *e = nullptr);

// 60h: the full name (drive, directory from the root, upper case) of name into buf[128].
bool true_name(const char *name, char buf[128]);

// 19h: the current drive (0 = A:). 47h: the current directory of a drive (0 = A:) into
// buf[64], without drive and leading backslash; false when the drive is not valid.
int get_drive();
bool get_dir(int drive, char buf[64]);

// 0Bh: true when a byte waits on standard input (this call checks for a break).
// 07h: one byte of standard input, no echo, no break check.
bool key_waiting();
int key_read();

// 4Ah: sets the size of the program's own memory block (from its program segment prefix)
// to paragraphs. True when DOS gave it that much.
bool resize(unsigned paragraphs);

// 48h, 49h: a block of conventional memory, paragraph-aligned; 0 when none is left.
uint16_t alloc(unsigned paragraphs);
void free(uint16_t seg);

// 29h with "skip leading separators": parses the file name at offset off of the program's
// segment into the file control block fcb. Returns the offset where parsing stopped.
uint16_t parse_fcb(uint16_t off, void *fcb);

// 4Bh/00h: loads and runs a program. Returns 0 when it ran, else the DOS error code.
struct exec_block {
    uint16_t envseg;
    uint16_t tailoff, tailseg;
    uint16_t fcb1off, fcb1seg;
    uint16_t fcb2off, fcb2seg;
} __attribute__((packed));
int exec(const char *name, exec_block *pb);

// 4Dh: the return code of the program that ended last (low byte code, high byte how it
// ended: 0 by itself, 1 Ctrl-C, 2 a critical error, 3 staying resident).
int return_code();

// 62h: the segment of the current process's program segment prefix.
uint16_t current_psp();

// 35h: an interrupt vector (segment in the high word). 25h: points one at a handler of
// the program's own segment.
uint32_t get_vector(int n);
void set_vector(int n, uint16_t off);

// 4Ch: ends the process.
[[noreturn]] void exit(int status);

}  // namespace int21
