; SPDX-License-Identifier: MIT
; launch.asm: the resident launcher of a DOS session under DOSBox. Started once by the
; emulator's start-up commands, it runs one DOS program for each request the host makes,
; in the same DOS session, until the emulator is ended. Each program gets every byte of its
; command tail as given, so that nothing of it goes through the emulator's shell (which
; would expand %, cut at |, redirect at < and >).
;
; All its files lie in the root of the drive it is started from (the session's private
; drive). The host writes REQ so that the launcher never reads a part of it (under another
; name renamed into place, or shared with nobody until it is whole); the launcher reads REQ,
; deletes it, runs the program, and answers by writing ANS, its eight bytes in one write:
; the host takes a shorter ANS for no answer yet. (No ANS.TMP renamed into place: a rename
; costs the emulator a fresh read of the drive's directory at its next look.)
;   REQ   'Q', the request's number (a word), the tail's length (a byte) and its text, then
;         zero-ended strings: the program's full DOS name, the drive and directory to run it
;         in (C:\BBS), then environment strings to give the program before the emulator's
;         own, then an empty string
;   OUT   created for each request: the program's standard output and error (handles 1, 2)
;   ANS   eight bytes:
;           'A', number (word), 'R', exit code, kind of end (function 4Dh's AH), 0, 0
;                                                                     the program ran
;           'A', number (word), 'E', stage, DOS error code (0: none), 0, 0   it did not
;           'A', 0, 0, 'H', 0, 0, 0, 0     once, at the start: the launcher is ready
;         stages: 'P' REQ unreadable or malformed, 'V' environment too large, 'O' OUT,
;         'D' drive or directory, 'X' the program could not be loaded
; The host checks every answer (its size, number and fields) and trusts nothing else of
; the DOS side.
;
; Waiting for a request: after each answer the launcher looks for REQ SPIN times without a
; pause, so that the next request of a sweep is taken at once; then once per timer tick,
; halted in between, so that an idle session costs the host next to nothing. The timer is
; left at its rate: the DOS clock must keep time.
;
; What a program may leave behind is put back after each call, so that it cannot spoil
; the next call or the idle wait: the interrupt vectors as they were before it (a hook of
; the timer tick among them), the timer at its default rate, the interrupt controllers'
; masks, the memory strategy and the upper memory link as at the launcher's start, and
; what stayed resident: every memory block past the launcher's own freed, the handles of
; every program block among them closed first. Before each call the DOS date and time are
; set from the real-time clock, which is the host's.
        cpu 8086
        org 100h

PARAMSIZE equ 8192              ; the largest REQ
ENVSIZE   equ 8192              ; the environment block handed to the program
STACKSIZE equ 512
SPIN      equ 2000              ; looks without a pause after an answer

start:
        mov sp, stack_top
        ; Keep only this program's memory, so that the rest is free for the ones it runs.
        mov bx, image_end + 15
        mov cl, 4
        shr bx, cl
        mov ah, 4Ah
        int 21h
        jc quit

        ; The interrupt masks, the memory strategy and the upper memory link, put back
        ; after every call.
        in al, 21h
        mov [picm1], al
        in al, 0A1h
        mov [picm2], al
        mov ax, 5800h
        int 21h
        mov [strategy], ax
        mov ax, 5802h
        int 21h
        mov [umblink], al

        ; The file names are on the drive this program was started from.
        mov ah, 19h
        int 21h
        add al, 'A'
        mov [reqname], al
        mov [outname], al
        mov [ansname], al

        ; Ready: the first answer.
        mov byte [status], 'H'
        mov word [status + 1], 0
        mov word [seq], 0
        call answer
        mov word [spin], SPIN

; ---- Waiting for a request -----------------------------------------------------------------

idle:   mov ax, 3D00h
        mov dx, reqname
        int 21h
        jnc request
        cmp word [spin], 0
        je .tick
        dec word [spin]
        jmp idle
.tick:  sti
        hlt
        jmp idle

request:
        ; Read REQ whole; one byte more than fits means it is too large.
        mov bx, ax
        mov ah, 3Fh
        mov cx, PARAMSIZE + 1
        mov dx, params
        int 21h
        pushf
        push ax
        mov ah, 3Eh
        int 21h
        mov ah, 41h
        mov dx, reqname
        int 21h
        pop ax
        popf
        mov byte [stage], 'P'
        mov word [seq], 0
        jc fail
        xor dx, dx
        cmp ax, 4
        jb fail_nocode
        cmp ax, PARAMSIZE
        ja fail_nocode
        mov bp, params
        add bp, ax                      ; bp: end of what was read
        cmp byte [params], 'Q'
        jne fail_nocode
        mov ax, [params + 1]
        mov [seq], ax

        ; The command tail: its length, the text, a carriage return.
        mov cl, [params + 3]
        xor ch, ch
        cmp cx, 126
        ja fail_nocode
        mov si, params + 4
        mov ax, si
        add ax, cx
        cmp ax, bp
        jae fail_nocode
        mov di, tail
        mov [di], cl
        inc di
        push ds
        pop es
        cld
        rep movsb
        mov byte [di], 13

        ; The two names and the environment strings, each ended by a zero within it.
        mov [progp], si
        call skipz
        jc fail_nocode
        mov [dirp], si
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

        ; Standard output and error into OUT, the launcher's own kept to be put back.
        mov byte [stage], 'O'
        mov ah, 3Ch
        xor cx, cx
        mov dx, outname
        int 21h
        jc fail
        mov [outh], ax
        mov bx, 1
        mov ah, 45h
        int 21h
        jc .outfail
        mov [save1], ax
        mov bx, 2
        mov ah, 45h
        int 21h
        jc .outfail1
        mov [save2], ax
        mov bx, [outh]
        mov cx, 1
        mov ah, 46h
        int 21h
        mov bx, [outh]
        mov cx, 2
        mov ah, 46h
        int 21h
        mov bx, [outh]
        mov ah, 3Eh
        int 21h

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

        ; The date and time from the host, the vector table kept to be put back.
        call setclock
        push ds
        pop es
        xor si, si
        mov di, ivtsave
        mov cx, 512
        cli
        push ds
        mov ds, si
        rep movsw
        pop ds
        sti

        ; Run it and fetch how it ended.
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
        cld
        pushf
        push ax
        call putback
        call restore
        pop ax
        popf
        mov byte [stage], 'X'
        jc fail
        mov ah, 4Dh
        int 21h
        mov byte [status], 'R'
        mov [status + 1], al
        mov [status + 2], ah
        jmp done

.outfail1:
        push ax
        mov bx, [save1]
        mov ah, 3Eh
        int 21h
        pop ax
.outfail:
        push ax
        mov bx, [outh]
        mov ah, 3Eh
        int 21h
        pop ax
        jmp fail

fail_nocode:
        xor ax, ax
fail:   mov byte [status], 'E'
        mov bl, [stage]
        mov [status + 1], bl
        mov [status + 2], al
done:   call answer
        mov word [spin], SPIN
        jmp idle

quit:   mov ax, 4C01h
        int 21h

; restore: the launcher's own standard output and error back (which closes OUT).
restore:
        mov bx, [save1]
        mov cx, 1
        mov ah, 46h
        int 21h
        mov bx, [save2]
        mov cx, 2
        mov ah, 46h
        int 21h
        mov bx, [save1]
        mov ah, 3Eh
        int 21h
        mov bx, [save2]
        mov ah, 3Eh
        int 21h
        ret

; putback: what the program may have left behind put back: the vectors, the timer, the
; interrupt controllers, and the memory and handles of anything resident.
putback:
        cli
        xor di, di
        mov es, di
        mov si, ivtsave
        mov cx, 512
        cld
        rep movsw
        ; timer channel 0: both bytes, mode 3, divisor 0 (65536: 18.2 ticks a second)
        mov al, 36h
        out 43h, al
        xor al, al
        out 40h, al
        out 40h, al
        ; any interrupt left in service ended, the masks as at the start
        mov cx, 8
.eoi:   mov al, 20h
        out 0A0h, al
        out 20h, al
        loop .eoi
        mov al, [picm1]
        out 21h, al
        mov al, [picm2]
        out 0A1h, al
        sti
        mov ax, 5803h
        mov bl, [umblink]
        xor bh, bh
        int 21h
        mov ax, 5801h
        mov bx, [strategy]
        int 21h
        ; Every block past the launcher's own that is neither free nor DOS's own (owner 8,
        ; the link to upper memory among them) is a leftover: freed, a program's own block
        ; (its owner itself) with its handles closed first. Each free starts the walk
        ; again, as freeing may join blocks; a chain that is not whole (or runs past the
        ; top of memory) ends the walk.
.walk:  mov ah, 52h
        int 21h
        mov ax, [es:bx - 2]
.block: mov es, ax
        mov dl, [es:0]
        cmp dl, 'M'
        je .valid
        cmp dl, 'Z'
        jne .done
.valid: mov bx, cs
        cmp ax, bx
        jbe .skip
        mov dx, [es:1]
        or dx, dx
        jz .skip
        cmp dx, 8
        je .skip
        inc ax
        cmp dx, ax
        jne .free
        call closeall
.free:  mov es, ax
        mov ah, 49h
        int 21h
        jnc .walk
        mov ax, es
        dec ax
        mov es, ax
        mov word [es:1], 0              ; refused: marked free by hand
        jmp .walk
.skip:  cmp byte [es:0], 'Z'
        je .done
        add ax, [es:3]
        jc .done
        inc ax
        jz .done
        jmp .block
.done:  push cs
        pop es
        ret

; closeall: every handle of the program whose PSP is dx closed, as its end would have.
closeall:
        push ax
        mov bx, dx
        mov ah, 50h
        int 21h
        mov es, dx
        mov cx, [es:32h]
        cmp cx, 255
        jbe .count
        mov cx, 20
.count: xor bx, bx
        jcxz .back
.close: mov ah, 3Eh
        int 21h
        inc bx
        loop .close
.back:  mov bx, cs
        mov ah, 50h
        int 21h
        pop ax
        ret

; setclock: the DOS date and time set from the real-time clock (BCD), which the emulator
; reads from the host's clock.
setclock:
        mov ah, 04h
        int 1Ah
        jc .time
        mov al, ch
        call frombcd
        mov bl, 100
        mul bl
        push ax
        mov al, cl
        call frombcd
        xor ah, ah
        pop cx
        add cx, ax
        mov al, dh
        call frombcd
        mov dh, al
        mov al, dl
        call frombcd
        mov dl, al
        mov ah, 2Bh
        int 21h
.time:  mov ah, 02h
        int 1Ah
        jc .done
        mov al, ch
        call frombcd
        mov ch, al
        mov al, cl
        call frombcd
        mov cl, al
        mov al, dh
        call frombcd
        mov dh, al
        xor dl, dl
        mov ah, 2Dh
        int 21h
.done:  ret

; frombcd: al from two BCD digits to its value.
frombcd:
        mov ah, al
        and al, 0Fh
        push cx
        mov cl, 4
        shr ah, cl
        pop cx
        aad
        ret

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

; answer: the record of status (its first byte the kind) for request seq, written to ANS
; in one write (any ANS left is made empty first).
answer: mov al, 'A'
        mov [record], al
        mov ax, [seq]
        mov [record + 1], ax
        mov al, [status]
        mov [record + 3], al
        mov ax, [status + 1]
        mov [record + 4], ax
        mov word [record + 6], 0
        mov ah, 3Ch
        xor cx, cx
        mov dx, ansname
        int 21h
        jc .done
        mov bx, ax
        mov ah, 40h
        mov cx, 8
        mov dx, record
        int 21h
        mov ah, 3Eh
        int 21h
.done:  ret

reqname db '?:\REQ', 0
outname db '?:\OUT', 0
ansname db '?:\ANS', 0

        section .bss
stage   resb 1
status  resb 3
record  resb 8
seq     resw 1
picm1   resb 1
picm2   resb 1
umblink resb 1
strategy resw 1
spin    resw 1
outh    resw 1
save1   resw 1
save2   resw 1
progp   resw 1
dirp    resw 1
envp    resw 1
enve    resw 1
savesp  resw 1
pblock  resw 7                          ; environment, tail, first and second FCB
tail    resb 128
fcb1    resb 37
fcb2    resb 37
params  resb PARAMSIZE + 1
        alignb 2
ivtsave resb 1024                       ; the vector table before the call
        alignb 16
envbuf  resb ENVSIZE
        alignb 2
        resb STACKSIZE
stack_top:
image_end:
