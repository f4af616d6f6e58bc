// SPDX-License-Identifier: MIT
// The DOS backend's console: standard output's buffer, keys from the keyboard or from
// redirected standard input, the break handler, the end of the process, and the console's
// hand-over to a running area processor.
#include <cstdio>

#include "backend.h"
#include "crt.h"
#include "int21.h"
#include "platform.h"

using namespace int21;

namespace {

constexpr size_t out_buf_size = 512;

char out_buf[out_buf_size];
bool keyboard;      // standard input is the console: keys through 07h
bool input_file;    // standard input is redirected from a file
int pushback = -1;  // a byte read ahead by the key check (a file)
bool input_end;     // redirected standard input has ended
volatile bool child_running;

// One byte of redirected standard input, or -1 at its end (for good).
int next_byte()
{
    unsigned char c;
    if (!input_end && int21::read(0, &c, 1) == 1) return c;
    input_end = true;
    return -1;
}

}  // namespace

namespace msdos {

void child_starting()
{
    fflush(stdout);
    fflush(stderr);
    child_running = true;
}

void child_ended() { child_running = false; }

}  // namespace msdos

namespace os {

void console_init()
{
    int out = device_info(1);
    if (out < 0 || !(out & device_bit)) crt_buffer(stdout, out_buf, sizeof out_buf);
    int in = device_info(0);
    keyboard = in >= 0 && (in & device_bit) && (in & console_in);
    input_file = in >= 0 && !(in & device_bit);
    // NUL gives no key ever (where DOSBox would read it as endless zero bytes).
    input_end = in < 0 || ((in & device_bit) && (in & nul_device));
    old_break = get_vector(0x23);
    set_vector(0x23, near((const void *)break_entry));
}

// Only reading a byte tells whether redirected input holds a key: DOS reports a file as
// ready even at its end.
bool key_waiting()
{
    if (pushback >= 0) return true;
    if (input_end) return false;
    if (keyboard) return int21::key_waiting();
    if (!input_file && !int21::key_waiting()) return false;
    pushback = next_byte();
    return pushback >= 0;
}

bool read_key(unsigned char *key)
{
    fflush(stdout);
    int c = pushback;
    pushback = -1;
    if (c < 0) c = keyboard ? key_read() : next_byte();
    if (c < 0) return false;
    *key = (unsigned char)c;
    return true;
}

// DOS has no hang-up: a console does not go away.
bool hung_up() { return false; }

void exit(int status)
{
    fflush(stdout);
    int21::exit(status);
}

}  // namespace os

// INT 23h in the sweep's own process. Within a call of the area processor (before it
// starts or after it ended) the break is ignored: it belongs to the area processor. Else
// the sweep ends as DOS ends it, after writing out what its output buffer holds.
extern "C" int on_break()
{
    if (child_running) return 0;
    if (!crt_busy()) fflush(stdout);
    return 1;
}
