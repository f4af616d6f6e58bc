; SPDX-License-Identifier: MIT
; lowmem.asm: LOWMEM.COM, a DOS parent that runs a program with little memory left for it,
; and with its standard error in a file. Its command tail:
;   LOWMEM PARAGRAPHS ERRFILE PROGRAM [TAIL]   e.g. LOWMEM 1600 C:\ERR.TXT C:\MSGSWEEP.COM /N
; PARAGRAPHS (decimal, 16 bytes each) is how much of the largest free block is left for the
; program and its copy of the environment: the rest is taken by this program while the
; child runs. ERRFILE is created and is the child's handle 2. PROGRAM is a full name; the
; rest of the line, from the blank before it, is the program's command tail. The program's
; exit code is this one's; 255 when it could not be run.
%include "start.inc"
        xor bx, bx                      ; the paragraphs to leave
.digit: lodsb
        cmp al, '0'
        jb .counted
        cmp al, '9'
        ja .counted
        sub al, '0'
        movzx ax, al
        imul bx, bx, 10
        add bx, ax
        jmp .digit
.counted:
        mov [keep], bx
        dec si
        call blanks
        mov di, errname
        call getname
        mov dx, errname                 ; standard error to the file
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc failed
        mov bx, ax
        mov cx, 2
        mov ah, 46h
        int 21h
        jc failed
        mov ah, 3Eh
        int 21h

        call blanks
        mov di, progname
        call getname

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

        ; Take all of the largest free block but the paragraphs to leave.
        mov bx, 0FFFFh
        mov ah, 48h
        int 21h                         ; fails, with the largest block's size in bx
        sub bx, [keep]
        jbe .exec
        mov ah, 48h
        int 21h
        jc failed

.exec:
%include "exec.inc"

; getname: copies the word at si, up to a blank or the carriage return, to di as a name
; ended by a zero byte (79 characters at most); si is left on the byte that ended it.
getname:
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
        ret

        section .bss
keep     resw 1
errname  resb 80
progname resb 80
tail     resb 128
         resb 512
stack_top:
