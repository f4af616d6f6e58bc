// SPDX-License-Identifier: MIT
// The clone3 entry of x86-64: system call 435, then, in the child only, fn(arg) called on the
// child's new stack; the parent returns at once. The syscall instruction leaves every
// register but rax, rcx and r11 alone in both processes, so fn and arg ride in r8 and r9.
#include "clone3.h"

asm(R"(
    .text
    .globl  msgsweep_clone3
    .type   msgsweep_clone3, @function
msgsweep_clone3:
    .cfi_startproc
    endbr64
    mov     %rdx, %r8
    mov     %rcx, %r9
    mov     $435, %eax
    syscall
    test    %rax, %rax
    jz      1f
    ret
1:
    .cfi_undefined rip
    xor     %ebp, %ebp
    mov     %r9, %rdi
    call    *%r8
    hlt
    .cfi_endproc
    .size   msgsweep_clone3, . - msgsweep_clone3
)");
