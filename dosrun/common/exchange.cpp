// SPDX-License-Identifier: MIT
// The records of the exchange with the resident launcher, and the emulator's configuration.
#include "exchange.h"

#include <cstdio>
#include <cstring>

#include "doserror.h"
#include "platform.h"

namespace dosrun::exchange {

// The whole size is checked before the first byte is written, so a request that does not fit
// leaves req untouched. The header's example takes 4 + 3 + 18 + 7 + 4 + 1 = 37 bytes.
size_t request(char *req, size_t size, unsigned seq, const unsigned char *tail,
               const char *prog, const char *dir, const char *env, size_t envlen)
{
    size_t tn = os::tail_length(tail[0]);
    // Both lengths count the closing zero byte, so the copies below end the strings themselves.
    size_t pn = strlen(prog) + 1, dn = strlen(dir) + 1;
    if (4 + tn + pn + dn + envlen + 1 > size) return 0;
    size_t n = 0;
    req[n++] = 'Q';
    req[n++] = (char)(seq & 0xFF);
    req[n++] = (char)(seq >> 8 & 0xFF);
    req[n++] = (char)tn;
    memcpy(req + n, tail + 1, tn);
    n += tn;
    memcpy(req + n, prog, pn);
    n += pn;
    memcpy(req + n, dir, dn);
    n += dn;
    // Copied by length, since env holds zero bytes between its strings.
    memcpy(req + n, env, envlen);
    n += envlen;
    req[n++] = 0;
    return n;
}

bool ready(const unsigned char *a) { return memcmp(a, "A\0\0H\0\0\0\0", answer_size) == 0; }

// seq is compared whole with a 16-bit number, so one above 65535 never matches. The ready answer
// fails here too: its 'H' is neither 'R' nor 'E'.
bool answer_of(const unsigned char *a, unsigned seq)
{
    unsigned got = a[1] | a[2] << 8;
    // a[4] is tested before strchr, which would find a zero byte at the end of "PVODX".
    return a[0] == 'A' && got == seq && a[6] == 0 && a[7] == 0 &&
           ((a[3] == 'R' && a[5] <= 3) || (a[3] == 'E' && a[4] && strchr("PVODX", a[4])));
}

void describe_refusal(int stage, int code, const char *prog, const char *cwd, char *err,
                      size_t errsize)
{
    const char *what = "the launcher failed";
    switch (stage) {
    case 'D': what = "cannot change to the directory"; break;
    case 'X': what = "cannot start"; break;
    case 'V': what = "the environment strings do not fit"; break;
    case 'O': what = "cannot create the output file"; break;
    case 'P': what = "the launcher could not read the request"; break;
    }
    const char *why = dos::error_text(code);
    const char *which = stage == 'D' ? cwd : stage == 'X' ? prog : "";
    char num[24] = "";
    // With no text and code 0, num stays empty and the line ends without a colon.
    if (!why && code) snprintf(num, sizeof num, "DOS error %d", code);
    snprintf(err, errsize, "%s%s%s%s%s", what, *which ? " " : "", which,
             why || *num ? ": " : "", why ? why : num);
}

char private_letter(const dos::drive_map &drives)
{
    // Starts at 24, Y:, passing over Z:. With Y: mapped and X: free the result is 'X'.
    for (int d = 24; d >= 0; d--)
        if (!drives.root[d]) return (char)('A' + d);
    return 0;
}

size_t configuration(char *conf, size_t size, const char *core, const char *cycles,
                     const dos::drive_map &drives, const char *const *mounts, char letter,
                     const char *drive_dir)
{
    size_t n = 0;
    // snprintf returns the length it needed, so r >= size - n means the text was cut. n = size
    // then marks the buffer as full, which skips the later pieces and makes the result 0.
    auto add = [&](int r) {
        if (r < 0 || (size_t)r >= size - n) n = size;
        else n += (size_t)r;
    };
    add(snprintf(conf, size, "%s\n[cpu]\ncore=%s\ncycles=%s\n[autoexec]\n", headless_conf, core,
                 cycles));
    for (int d = 0; n < size && d < dos::drive_count; d++)
        if (drives.root[d]) add(snprintf(conf + n, size - n, "mount %c \"%s/\"\n", 'A' + d, mounts[d]));
    // Secure mode comes after every mount line, as it disables further mounting.
    if (n < size)
        add(snprintf(conf + n, size - n, "mount %c \"%s/\"\nconfig -securemode\n%c:\nLAUNCH.COM\nexit\n",
                     letter, drive_dir, letter));
    return n < size ? n : 0;
}

}  // namespace dosrun::exchange
