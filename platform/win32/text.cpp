// SPDX-License-Identifier: MIT
// The Windows backend's text: conversions between the system's UTF-16 and the OEM code
// page that DOS text is written in, and the system's own error texts.
#include "backend.h"

#include <cstdio>

namespace win32 {

bool to_oem(const wchar_t *in, int n, char *out, size_t size)
{
    if (size == 0) return false;
    out[0] = 0;
    if (n == 0) return true;
    int cap = size - 1 < 0x7fffffff ? (int)(size - 1) : 0x7fffffff;
    int k = WideCharToMultiByte(CP_OEMCP, 0, in, n, out, cap, nullptr, nullptr);
    if (k <= 0) {
        out[0] = 0;
        return false;
    }
    if (n < 0) k--;  // the terminator was converted too
    out[k] = 0;
    return true;
}

bool from_oem(const char *in, int n, wchar_t *out, size_t size)
{
    if (size == 0) return false;
    out[0] = 0;
    if (n == 0) return true;
    int cap = size - 1 < 0x7fffffff ? (int)(size - 1) : 0x7fffffff;
    int k = MultiByteToWideChar(CP_OEMCP, 0, in, n, out, cap);
    if (k <= 0) {
        out[0] = 0;
        return false;
    }
    if (n < 0) k--;
    out[k] = 0;
    return true;
}

//   193 -> "the program is not a valid Win32 application"
//   2   -> "The system cannot find the file specified"
void error_text(DWORD code, char *buf, size_t size)
{
    static wchar_t wide[512];
    static char text[1024];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, wide, (DWORD)(sizeof wide / sizeof *wide),
                             nullptr);
    while (n > 0 && (wide[n - 1] == L'\r' || wide[n - 1] == L'\n' || wide[n - 1] == L'.' ||
                     wide[n - 1] == L' '))
        n--;
    if (n == 0 || !to_oem(wide, (int)n, text, sizeof text)) {
        snprintf(buf, size, "error %lu", (unsigned long)code);
        return;
    }
    size_t k = 0;
    for (const char *p = text; *p && k + 1 < size; p++) {
        if (p[0] == '%' && p[1] == '1') {
            int w = snprintf(buf + k, size - k, "the program");
            k = w > 0 && (size_t)w < size - k ? k + (size_t)w : size - 1;
            p++;
        } else {
            buf[k++] = *p;
        }
    }
    buf[k] = 0;
}

}  // namespace win32
