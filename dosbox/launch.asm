; SPDX-License-Identifier: MIT
; launch.asm: the launcher .COM of msgsweep-dosbox. It starts one DOS program as the area
; processor, with every byte of its command tail as given, so that nothing of it goes
; through the emulator's shell (which would expand %, cut at |, redirect at < and >).
;
; All its files lie in the root of the drive it is started from:
;   CALL.DAT    read: zero-ended strings: the program's full DOS name, the drive and
;               directory to run it in (C:\BBS), the text of the tail, then environment
;               strings to give the program before the emulator's own, then an empty string
;   OUTPUT.TXT  created: the program's standard output and error (handles 1 and 2)
;   STATUS.DAT  written at the end, three bytes:
;                 'R', exit code, kind of end (the answer of function 4Dh)   the program ran
;                 'E', stage, DOS error code (0 when DOS gave none)          it did not
;               stages: 'M' memory, 'P' CALL.DAT unreadable or malformed, 'T' tail over
;               126 characters, 'V' environment too large, 'O' OUTPUT.TXT, 'D' drive or
;               directory, 'X' the program could not be loaded
        cpu 8086
        org 100h

PARAMSIZE equ 8192              ; the largest CALL.DAT
ENVSIZE   equ 8192              ; the environment block handed to the program
TAILMAX   equ 126               ; the longest text of a command tail
STACKSIZE equ 512

start:
        mov sp, stack_top
        ; Keep only this program's memory, so that the rest is free for the one it runs.
        mov bx, image_end + 15
        mov cl, 4
        shr bx, cl
        mov ah, 4Ah
        int 21h
        mov byte [stage], 'M'
        jc fail

        ; The three file names are on the drive this program was started from.
        mov ah, 19h
        int 21h
        add al, 'A'
        mov [callname], al
        mov [outname], al
        mov [statname], al

        ; Read CALL.DAT whole; one byte more than fits means it is too large.
        mov byte [stage], 'P'
        mov ax, 3D00h
        mov dx, callname
        int 21h
        jc fail
        mov bx, ax
        mov ah, 3Fh
        mov cx, PARAMSIZE + 1
        mov dx, params
        int 21h
        pushf
        push ax
        mov ah, 3Eh
        int 21h
        pop ax
        popf
        jc fail
        xor dx, dx                      ; from here on "malformed" has no DOS code
        cmp ax, PARAMSIZE
        ja fail_nocode
        mov bp, params
        add bp, ax                      ; bp: end of what was read

        ; The three names and the environment strings, each ended by a zero within it.
        mov si, params
        mov [progp], si
        call skipz
        jc fail_nocode
        mov [dirp], si
        call skipz
        jc fail_nocode
        mov [tailp], si
        call skipz
        jc fail_nocode
        mov [envp], si
.env:   cmp si, bp
        jae fail_nocode
        cmp byte [si], 0
        je .envend
        call skipz
        jc fail_nocode
        jmp .env
.envend:
        mov [enve], si

        ; The command tail: its length, the text, a carriage return.
        mov byte [stage], 'T'
        mov si, [tailp]
        mov cx, [envp]
        sub cx, si
        dec cx                          ; the text's length, without its zero
        cmp cx, TAILMAX
        ja fail_nocode
        mov di, tail
        mov [di], cl
        inc di
        push ds
        pop es
        cld
        rep movsb
        mov byte [di], 13

        ; The environment block: the given strings first, then the emulator's own, then
        ; the zero that ends them. DOS adds the program's name when it starts it.
        mov byte [stage], 'V'
        mov di, envbuf
        mov si, [envp]
        mov cx, [enve]
        sub cx, si
        cmp cx, ENVSIZE - 1
        ja fail_nocode
        rep movsb
        mov bx, envbuf + ENVSIZE - 1    ; room left for the final zero
        push ds
        mov ds, [2Ch]                   ; the emulator's environment for this program
        xor si, si
.copy:  cmp byte [si], 0
        je .copied
.str:   cmp di, bx
        jae .toolarge
        lodsb
        stosb
        or al, al
        jnz .str
        jmp .copy
.toolarge:
        pop ds
        jmp fail_nocode
.copied:
        pop ds
        mov byte [di], 0
        mov ax, envbuf
        mov cl, 4
        shr ax, cl
        mov bx, cs
        add ax, bx
        mov [pblock], ax
        mov word [pblock + 2], tail
        mov [pblock + 4], cs
        mov word [pblock + 6], fcb1
        mov [pblock + 8], cs
        mov word [pblock + 10], fcb2
        mov [pblock + 12], cs

        ; Standard output and error into OUTPUT.TXT.
        mov byte [stage], 'O'
        mov ah, 3Ch
        xor cx, cx
        mov dx, outname
        int 21h
        jc fail
        mov bx, ax
        mov ah, 46h
        mov cx, 1
        int 21h
        jc fail
        mov ah, 46h
        mov cx, 2
        int 21h
        jc fail
        mov ah, 3Eh
        int 21h

        ; The program's drive and directory.
        mov byte [stage], 'D'
        mov si, [dirp]
        mov dl, [si]
        sub dl, 'A'
        mov ah, 0Eh
        int 21h
        mov ah, 19h
        int 21h
        add al, 'A'
        cmp al, [si]
        mov ax, 15                      ; invalid drive
        jne fail
        mov ah, 3Bh
        mov dx, si
        int 21h
        jc fail

        ; The two file control blocks, parsed from the tail as DOS does for a program.
        push ds
        pop es
        mov si, tail + 1
        mov di, fcb1
        mov ax, 2901h
        int 21h
        mov di, fcb2
        mov ax, 2901h
        int 21h

        ; Run it and fetch how it ended.
        mov byte [stage], 'X'
        mov [savesp], sp
        mov dx, [progp]
        mov bx, pblock
        mov ax, 4B00h
        int 21h
        mov bx, cs
        cli
        mov ss, bx
        mov sp, [cs:savesp]
        sti
        mov ds, bx
        mov es, bx
        jc fail
        mov ah, 4Dh
        int 21h
        mov byte [status], 'R'
        mov [status + 1], al
        mov [status + 2], ah
        call writestatus
        mov ax, 4C00h
        int 21h

fail_nocode:
        xor ax, ax
fail:   mov byte [status], 'E'
        mov bl, [stage]
        mov [status + 1], bl
        mov [status + 2], al
        call writestatus
        mov ax, 4C01h
        int 21h

; skipz: si past the next zero byte before bp; carry set when there is none.
skipz:  cmp si, bp
        jae .none
        lodsb
        or al, al
        jnz skipz
        clc
        ret
.none:  stc
        ret

writestatus:
        mov ah, 3Ch
        xor cx, cx
        mov dx, statname
        int 21h
        jc .done
        mov bx, ax
        mov ah, 40h
        mov cx, 3
        mov dx, status
        int 21h
        mov ah, 3Eh
        int 21h
.done:  ret

callname db '?:\CALL.DAT', 0
outname  db '?:\OUTPUT.TXT', 0
statname db '?:\STATUS.DAT', 0

        section .bss
stage   resb 1
status  resb 3
progp   resw 1
dirp    resw 1
tailp   resw 1
envp    resw 1
enve    resw 1
savesp  resw 1
pblock  resw 7                          ; environment, tail, first and second FCB
tail    resb TAILMAX + 2
fcb1    resb 37
fcb2    resb 37
params  resb PARAMSIZE + 1
        alignb 16
envbuf  resb ENVSIZE
        alignb 2
        resb STACKSIZE
stack_top:
image_end:
