// The sweep's INT 23h (break) entry, installed by the backend's OSCONINIT.
// INT 23h, a break (Ctrl-C or Ctrl-Break) that DOS noticed. A break in another process
// (the area processor) goes to the handler found at start, which ends that process. One in
// the sweep itself asks ONBREAK: 0 ignores the break, else the sweep ends the same way.
    .code16
    .globl BREAKSTUB
BREAKSTUB:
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
    calll ONBREAK
    movb %al, %cs:CHAIN
    popw %es
    popw %ds
    popal
    cmpb $0, %cs:CHAIN
    jne 2f
    iret
2:  ljmp *%cs:OLDBREAK

    .data
    .globl OLDBREAK
    .balign 4
OLDBREAK:
    .long 0
CHAIN:
    .byte 0

    .section .note.GNU-stack, "", @progbits
