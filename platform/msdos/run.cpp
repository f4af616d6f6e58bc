// SPDX-License-Identifier: MIT
// The DOS backend's program execution: the area processor run with load-and-execute from
// the DOS tail and block.
#include <cstdio>
#include <cstring>

#include "backend.h"
#include "dosend.h"
#include "doserror.h"
#include "int21.h"
#include "platform.h"

using namespace int21;

namespace os {

constexpr size_t fcb_size = 37;

static unsigned char fcb1[fcb_size], fcb2[fcb_size];
static exec_block params;

static const char *exec_error(int code)
{
    const char *text = dos::error_text(code);
    return text ? text : "DOS could not load it";
}

// How the program ended, from the high byte of 4Dh's return code:
//   0 by itself -> ran   1 Ctrl-C -> interrupt   2 critical error -> killed
//   3 stayed resident -> ran (its exit code is its own affair, as ever)
static void ended(int how, ending *end)
{
    end->killed = dos::end_killed(how);
    end->interrupt = how == dos::end_ctrl_c;
    end->number = end->killed ? how : 0;
    snprintf(end->cause, sizeof end->cause, "%s",
             how == dos::end_ctrl_c ? "Ctrl-C" : how == dos::end_critical ? "a critical error (Abort)" : "");
}

// The tail goes to DOS as it is; the block is copied into memory of its own, as DOS wants
// it on a paragraph boundary.
run_result run_program(const program &p, ending *end, char *err, size_t errsize)
{
    err[0] = 0;
    ended(0, end);
    uint16_t seg = alloc((unsigned)((p.envlen + 15) / 16));
    if (!seg) {
        snprintf(err, errsize, "cannot run %s: %s", p.fullname.text, exec_error(8));
        return run_result::failed;
    }
    for (size_t i = 0; i < p.envlen; i++) poke(seg, (uint16_t)i, (uint8_t)p.env[i]);

    // The two default file control blocks, parsed from the tail's text in turn.
    uint16_t next = parse_fcb(near(p.tail + 1), fcb1);
    parse_fcb(next, fcb2);
    uint16_t ds = own_segment();
    params = {seg, near(p.tail), ds, near(fcb1), ds, near(fcb2), ds};

    msdos::child_starting();
    int rc = exec(p.fullname.text, &params);
    msdos::child_ended();
    if (rc == 0) ended(return_code() >> 8 & 0xFF, end);
    int21::free(seg);
    if (rc != 0) {
        snprintf(err, errsize, "cannot run %s: %s", p.fullname.text, exec_error(rc));
        return run_result::failed;
    }
    return run_result::ran;
}

}  // namespace os
