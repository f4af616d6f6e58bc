; SPDX-License-Identifier: MIT
; dosrec.asm: DOSREC.COM, a DOS program that stands in for the area processor. It does no
; work on any message area: it records what it was given and ends with a chosen code.
; Assembled with -DEXE it is DOSREC.EXE, the same program as an MZ executable, the form most
; DOS area processors have.
;
; Each run appends to DOSREC.LOG in its own directory (DOS text, CR LF):
;   call              a run begins
;   len=N             the length byte of the command tail, in decimal
;   tail=TEXT         the tail's text, byte for byte
;   end=N             the byte after the text (13, a carriage return, from DOS)
;   fcb1=DNNNNNNNNEEE the first file control block at PSP:5Ch: its drive as a letter
;                     (a blank for the default drive), its 8-letter name and extension
;   fcb2=DNNNNNNNNEEE the second one, at PSP:6Ch
;   std=012           which of the handles 0, 1 and 2 were open at its start (a - for one
;                     that was closed)
;   cwd=C:\DIR        the current drive and directory
;   env=NAME=VALUE    one line for each environment string, in order
;   count=N           the word after the strings (1: one name follows)
;   name=C:\DIR\P.COM the program's full name, after that word
;   exit=N            just before it ends (after any wait)
; and writes "DOSREC got:TEXT" to standard output and "DOSREC exit N" to standard error.
;
; Its environment variables:
;   DOSREC_EXIT=n     end with exit code n (default 0)
;   DOSREC_WAIT=n     wait n seconds before ending
;   DOSREC_KEY=1      wait for a key before ending (with no keyboard, for ever)
;   DOSREC_RESIDENT=1 end by staying resident (INT 21h function 31h), as a TSR does
;   DOSREC_COPY=A B   copy file A over file B (both full names) before ending, as an
;                     area processor that rewrites the board's files would
;   DOSREC_HANG=1     after all else (the copy and the exit line included), never end
        cpu 8086
%ifdef EXE
; An MZ header of 64 bytes, without relocations, whose CS and SS (0FFF0h, added to the
; segment the image is loaded at, just past the PSP) are the PSP's own segment: the code runs
; at offset 100h as the .COM does, with DS, ES, CS and SS all the PSP's, in a 64 KB block.
        org 100h - 40h
header: db 'MZ'
        dw (image_end - header) % 512   ; bytes in the last page
        dw (image_end - header + 511) / 512
        dw 0                            ; relocations
        dw 4                            ; header paragraphs
        dw 1000h, 1000h                 ; paragraphs past the image: least, most
        dw 0FFF0h, 0FFFEh               ; SS, SP
        dw 0                            ; checksum
        dw 100h, 0FFF0h                 ; IP, CS
        dw 40h                          ; relocation table (empty)
        dw 0                            ; overlay
        times 3Ch - ($ - header) db 0
        dd 0                            ; no new header: a DOS program
%else
        org 100h
%endif

start:
        ; The tail first, before anything can use the PSP's default transfer area.
        cld
        mov si, 80h
        mov di, tail
        mov cx, 128
        rep movsb
        ; The standard handles, before any file of its own can take one of them.
        mov di, stdtext
        mov bx, 0
.std:   mov ax, 4400h
        int 21h
        mov al, '-'
        jc .shut
        mov al, bl
        add al, '0'
.shut:  mov [di], al
        inc di
        inc bx
        cmp bx, 3
        jb .std

        ; The log's name: this program's full name, from the end of its environment, with
        ; DOSREC.LOG in place of its last component.
        mov es, [2Ch]
        xor di, di
.skip:  cmp byte [es:di], 0
        je .names
.str:   inc di
        cmp byte [es:di], 0
        jne .str
        inc di
        jmp .skip
.names: add di, 3                       ; the zero that ends the strings, the word 1
        mov si, logname
        mov bx, si                      ; just past the last backslash
.name:  mov al, [es:di]
        inc di
        mov [si], al
        inc si
        cmp al, '\'
        jne .nosep
        mov bx, si
.nosep: or al, al
        jnz .name
        mov di, bx
        push ds
        pop es
        mov si, logfile
        mov cx, logfile_len
        rep movsb

        mov si, v_exit
        call getenv
        jc .noexit
        call atoi
        mov [code], al
.noexit:

        ; The record of the call.
        call openlog
        mov dx, s_call
        call putz
        mov dx, s_len
        call putz
        mov al, [tail]
        call putnum
        mov dx, s_tail
        call putz
        mov dx, tail + 1
        mov cl, [tail]
        xor ch, ch
        call put
        mov dx, s_end
        call putz
        mov bl, [tail]
        xor bh, bh
        mov al, [tail + 1 + bx]
        call putnum
        mov dx, s_fcb1
        call putz
        mov si, 5Ch
        call putfcb
        mov dx, s_fcb2
        call putz
        mov si, 6Ch
        call putfcb
        mov dx, s_std
        call putz
        mov dx, stdtext
        mov cx, 3
        call put
        call crlf
        mov dx, s_cwd
        call putz
        mov ah, 19h
        int 21h
        add al, 'A'
        mov [curdir], al
        mov byte [curdir + 1], ':'
        mov byte [curdir + 2], '\'
        mov si, curdir + 3
        xor dl, dl
        mov ah, 47h
        int 21h
        mov dx, curdir
        call putz
        call crlf
        ; the environment strings
        mov ax, [2Ch]
        mov [envseg], ax
        xor si, si
.env:   push ds
        mov ds, [cs:envseg]
        cmp byte [si], 0
        pop ds
        je .envdone
        push si
        mov dx, s_env
        call putz
        pop dx
        push ds
        mov ds, [envseg]
        call putz                       ; the string itself
        pop ds
        call crlf
        mov si, [endp]
        jmp .env
.envdone:
        ; the word after the empty string, and the full name after it
        push si
        mov dx, s_count
        call putz
        pop si
        push si
        push ds
        mov ds, [cs:envseg]
        mov ax, [si + 1]
        pop ds
        call putword
        mov dx, s_name
        call putz
        pop dx
        add dx, 3
        push ds
        mov ds, [envseg]
        call putz
        pop ds
        call crlf
        call closelog

        ; What it shows: one line on standard output, one on standard error.
        mov word [handle], 1
        mov dx, s_got
        call putz
        mov dx, tail + 1
        mov cl, [tail]
        xor ch, ch
        call put
        call crlf
        mov word [handle], 2
        mov dx, s_exitmsg
        call putz
        mov al, [code]
        call putnum

        mov si, v_key
        call getenv
        jc .nokey
        xor ah, ah
        int 16h
.nokey:
        mov si, v_wait
        call getenv
        jc .nowait
        call atoi
        mov cx, 18                      ; about 18.2 ticks a second
        mul cx
        mov cx, ax
        sti
.tick:  jcxz .nowait
        push ds
        xor ax, ax
        mov ds, ax
        mov ax, [46Ch]
.same:  hlt
        cmp ax, [46Ch]
        je .same
        pop ds
        dec cx
        jmp .tick
.nowait:
        mov si, v_copy
        call getenv
        jc .nocopy
        call copyfile
.nocopy:
        call openlog
        mov dx, s_exit
        call putz
        mov al, [code]
        call putnum
        call closelog
        mov si, v_hang
        call getenv
        jc .nohang
        sti
.hang:  hlt
        jmp .hang
.nohang:
        mov si, v_resident
        call getenv
        jc .leave
        mov dx, progend + 15            ; the whole program stays in memory
        mov cl, 4
        shr dx, cl
        mov ah, 31h
        mov al, [code]
        int 21h
.leave: mov ah, 4Ch
        mov al, [code]
        int 21h

; openlog: opens DOSREC.LOG for appending (creating it), its handle in [handle].
openlog:
        mov ax, 3D01h
        mov dx, logname
        int 21h
        jnc .open
        mov ah, 3Ch
        xor cx, cx
        int 21h
        jc .fail
.open:  mov [handle], ax
        mov bx, ax
        mov ax, 4202h
        xor cx, cx
        xor dx, dx
        int 21h
        ret
.fail:  mov word [handle], 0FFFFh          ; nothing is written
        ret

closelog:
        mov bx, [handle]
        mov ah, 3Eh
        int 21h
        ret

; put: writes cx bytes from ds:dx to handle [cs:handle].
put:    mov bx, [cs:handle]
        mov ah, 40h
        int 21h
        ret

; putz: writes the zero-ended string at ds:dx; leaves [cs:endp] just past its zero.
putz:   mov si, dx
.len:   lodsb
        or al, al
        jnz .len
        mov [cs:endp], si
        mov cx, si
        sub cx, dx
        dec cx
        jmp put

crlf:   mov dx, s_crlf
        mov cx, 2
        jmp put

; putnum: writes al in decimal, then CR LF; putword the same for ax.
putnum: xor ah, ah
putword:
        mov di, num + 5
        mov bx, 10
.digit: xor dx, dx
        div bx
        add dl, '0'
        dec di
        mov [di], dl
        or ax, ax
        jnz .digit
        mov dx, di
        mov cx, num + 7
        sub cx, di
        jmp put

; putfcb: the drive byte at si as a letter (a blank for 0), the 11 name bytes after it,
; then CR LF.
putfcb: mov di, fcbtext
        mov al, [si]
        or al, al
        jz .blank
        add al, '@'
        jmp .drive
.blank: mov al, ' '
.drive: push ds
        pop es
        stosb
        inc si
        mov cx, 11
        rep movsb
        mov dx, fcbtext
        mov cx, 12
        call put
        jmp crlf

; copyfile: es:di holds "A B": the contents of file A are written over file B. Nothing
; is copied when there is no second name or a name is longer than 127 characters.
copyfile:
        mov si, copyfrom
        mov cx, 127
.from:  mov al, [es:di]
        inc di
        cmp al, ' '
        je .to
        or al, al
        jz .done
        mov [si], al
        inc si
        loop .from
        ret
.to:    mov byte [si], 0
        mov si, copyto
        mov cx, 128
.name:  mov al, [es:di]
        inc di
        mov [si], al
        inc si
        or al, al
        jz .open
        loop .name
        ret
.open:
        mov ax, 3D00h
        mov dx, copyfrom
        int 21h
        jc .done
        mov [copyin], ax
        mov ah, 3Ch
        xor cx, cx
        mov dx, copyto
        int 21h
        jc .close
        mov [copyout], ax
.block: mov ah, 3Fh
        mov bx, [copyin]
        mov cx, 128
        mov dx, copybuf
        int 21h
        jc .shut
        or ax, ax
        jz .shut
        mov cx, ax
        mov ah, 40h
        mov bx, [copyout]
        int 21h
        jmp .block
.shut:  mov ah, 3Eh
        mov bx, [copyout]
        int 21h
.close: mov ah, 3Eh
        mov bx, [copyin]
        int 21h
.done:  ret

; getenv: looks up the name at si (ending in '=') in the environment; carry clear and
; es:di at its value when found.
getenv: mov es, [2Ch]
        xor di, di
.next:  cmp byte [es:di], 0
        je .none
        push si
        push di
.cmp:   lodsb
        cmp al, [es:di]
        jne .diff
        inc di
        cmp al, '='
        jne .cmp
        pop ax
        pop si
        clc
        ret
.diff:  pop di
        pop si
.skip:  inc di
        cmp byte [es:di - 1], 0
        jne .skip
        jmp .next
.none:  stc
        ret

; atoi: the decimal number at es:di, as far as it has digits, into ax.
atoi:   xor ax, ax
.digit: mov bl, [es:di]
        sub bl, '0'
        cmp bl, 9
        ja .done
        mov cx, 10
        mul cx
        xor bh, bh
        add ax, bx
        inc di
        jmp .digit
.done:  ret

logfile     db 'DOSREC.LOG', 0
logfile_len equ $ - logfile
v_exit   db 'DOSREC_EXIT=', 0
v_wait   db 'DOSREC_WAIT=', 0
v_key    db 'DOSREC_KEY=', 0
v_copy   db 'DOSREC_COPY=', 0
v_resident db 'DOSREC_RESIDENT=', 0
v_hang   db 'DOSREC_HANG=', 0
s_call   db 'call', 13, 10, 0
s_len    db 'len=', 0
s_tail   db 'tail=', 0
s_end    db 13, 10, 'end=', 0
s_fcb1   db 'fcb1=', 0
s_fcb2   db 'fcb2=', 0
s_count  db 'count=', 0
s_std    db 'std=', 0
s_name   db 'name=', 0
s_cwd    db 'cwd=', 0
s_env    db 'env=', 0
s_exit   db 'exit=', 0
s_got    db 'DOSREC got:', 0
s_exitmsg db 'DOSREC exit ', 0
s_crlf   db 13, 10
num      db '     ', 13, 10
code     db 0
image_end:

        section .bss
curdir   resb 3 + 64
handle   resw 1
envseg   resw 1
endp     resw 1
tail     resb 128
logname  resb 128
fcbtext  resb 12
stdtext  resb 3
copyfrom resb 128
copyto   resb 128
copyin   resw 1
copyout  resw 1
copybuf  resb 128
progend:
