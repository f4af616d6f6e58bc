/* SPDX-License-Identifier: MIT */
// Start-up of MSGSWEEP.COM. DOS enters at 100h with CS = DS = ES = SS = the program
// segment prefix. Checks that the segment is whole, sets the stack, zeroes the BSS, gives
// back all memory beyond the program (INT 21h 4Ah) for the area processor, runs static
// constructors, and hands over to dos_start.
    .code16gcc
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    cld
    movw %cs, %ax
    movw 2, %dx               // PSP:2 is the segment just past the memory DOS gave us
    subw %ax, %dx
    cmpw $__paragraphs, %dx
    jb nomemory
    movl $__stack_top, %esp   // upper half zero: the compiled code addresses through ESP
    xorl %ebp, %ebp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw $__paragraphs, %bx
    movb $0x4A, %ah
    int $0x21
    movl $__init_array_start, %esi
1:  cmpl $__init_array_end, %esi
    jae 2f
    call *(%esi)
    addl $4, %esi
    jmp 1b
2:  call dos_start
// Too little memory for the segment: the reason goes to standard error (a redirected
// standard output, a log, must not get it), and the exit status is 1.
nomemory:
    movw $memmsg, %dx
    movw $memmsg_end - memmsg, %cx
    movw $2, %bx
    movb $0x40, %ah
    int $0x21
    movw $0x4C01, %ax
    int $0x21

memmsg:
    .ascii "msgsweep: not enough memory\r\n"
memmsg_end:

    .section .note.GNU-stack, "", @progbits
