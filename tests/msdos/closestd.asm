; SPDX-License-Identifier: MIT
; closestd.asm: CLOSESTD.COM, a DOS parent that runs a program with some of its standard
; handles closed, as a careless parent might. Its command tail:
;   CLOSESTD HANDLES PROGRAM [TAIL]     e.g. CLOSESTD 0 C:\MSGSWEEP.COM /N
; HANDLES are digits, each a handle (0, 1 or 2) to close; PROGRAM is a full name; the rest
; of the line, from the blank before it, is the program's command tail. The program's exit
; code is this one's; 255 when it could not be run.
%include "start.inc"
.handle:
        lodsb
        cmp al, '0'
        jb .name
        cmp al, '9'
        ja .name
        sub al, '0'
        xor ah, ah
        mov bx, ax
        mov ah, 3Eh
        int 21h
        jmp .handle
.name:  dec si
        call blanks
        mov di, progname
        mov cx, 79
.copy:  lodsb
        cmp al, ' '
        je .named
        cmp al, 13
        je .named
        stosb
        loop .copy
        jmp failed
.named: dec si
        mov byte [di], 0

        ; The rest of the line, up to the carriage return, is the child's tail.
        mov di, tail + 1
        xor cx, cx
.rest:  lodsb
        cmp al, 13
        je .ended
        stosb
        inc cx
        jmp .rest
.ended: mov byte [di], 13
        mov [tail], cl

%include "exec.inc"

        section .bss
progname resb 80
tail     resb 128
         resb 512
stack_top:
