/* SPDX-License-Identifier: MIT */
// The register-level INT 21h call behind the DOS services.
    .code16gcc
    .text

// void int21_call(int21_regs *r): ax, bx, cx, dx, si, di, es from *r; INT 21h; the same
// registers and the carry flag back into *r. The stack pointer is kept in the code segment
// and set again afterwards: DOS 2 load-and-execute returns with SS:SP changed. Not
// reentrant: the one call made while another is under way is the break handler's last
// flush, on the way to ending the program (break.S).
    .globl int21_call
int21_call:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %es
    movl 22(%esp), %ebp
    pushl %ebp
    movl %esp, %cs:saved_sp
    movw 0(%ebp), %ax
    movw 2(%ebp), %bx
    movw 4(%ebp), %cx
    movw 6(%ebp), %dx
    movw 8(%ebp), %si
    movw 10(%ebp), %di
    movw 12(%ebp), %es
    int $0x21
    movw %ax, %cs:result+0
    sbbw %ax, %ax
    movw %ax, %cs:result+14
    movw %bx, %cs:result+2
    movw %cx, %cs:result+4
    movw %dx, %cs:result+6
    movw %si, %cs:result+8
    movw %di, %cs:result+10
    movw %es, %cs:result+12
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %ss
    movl %cs:saved_sp, %esp
    cld
    popl %ebp
    movl $result, %esi
    movl %ebp, %edi
    movw %ds, %ax
    movw %ax, %es
    movl $8, %ecx
1:  movw (%esi), %ax
    movw %ax, (%edi)
    addl $2, %esi
    addl $2, %edi
    decl %ecx
    jnz 1b
    popw %es
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .data
    .balign 4
saved_sp:
    .long 0
result:
    .fill 16, 1, 0

    .section .note.GNU-stack, "", @progbits
