/* SPDX-License-Identifier: MIT */
// The sweep's INT 23h (break) entry, installed by the backend's os::console_init.
// INT 23h, a break (Ctrl-C or Ctrl-Break) that DOS noticed. A break in another process
// (the area processor) goes to the handler found at start, which ends that process. One in
// the sweep itself asks on_break: 0 ignores the break, else the sweep ends the same way.
    .code16
    .globl break_entry
break_entry:
    pushw %ax
    pushw %bx
    movb $0x62, %ah
    int $0x21
    movw %cs, %ax
    cmpw %ax, %bx
    popw %bx
    popw %ax
    jne 2f
    pushal
    pushw %ds
    pushw %es
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    calll on_break
    movb %al, %cs:chain
    popw %es
    popw %ds
    popal
    cmpb $0, %cs:chain
    jne 2f
    iret
2:  ljmp *%cs:old_break

    .data
    .globl old_break
    .balign 4
old_break:
    .long 0
chain:
    .byte 0

    .section .note.GNU-stack, "", @progbits
