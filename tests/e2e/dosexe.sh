# SPDX-License-Identifier: MIT
# The DOS programs the DOS session tests assemble (the session's own and the Windows one's):
# dos_exe behind an MZ header, and RUNCMD, which both run. Needs nasm and $T.
DOS_EXE_HEADER="        org 100h - 40h
header: db 'MZ'
        dw (image_end - header) % 512, (image_end - header + 511) / 512, 0, 4
        dw 1000h, 1000h, 0FFF0h, 0FFFEh, 0, 100h, 0FFF0h, 40h, 0
        times 3Ch - ($ - header) db 0
        dd 0
"
# dos_exe NAME: assembles the code on standard input, which runs from offset 100h as in a
# .COM, into $T/NAME.EXE behind a 64-byte MZ header (CS = SS = the PSP, no PE header).
dos_exe() {
    { printf '%s' "$DOS_EXE_HEADER"; cat; echo 'image_end:'; } >"$T/$1.asm"
    nasm -f bin -o "$T/$1.EXE" "$T/$1.asm" || fail "$1: nasm"
}

# runcmd_exe: $T/RUNCMD.EXE, a DOS program that runs Z:\COMMAND.COM /C with the text of
# its variable CMD.
runcmd_exe() {
    dos_exe RUNCMD <<'ASM'
        mov es, [2Ch]
        xor di, di
find:   cmp byte [es:di], 0
        je run
        cmp word [es:di], 'CM'
        jne skip
        cmp word [es:di + 2], 'D='
        jne skip
        lea si, [di + 4]
        mov bx, tail + 5
copy:   mov al, [es:si]
        or al, al
        jz copied
        cmp bx, tail + 126
        jae copied
        mov [bx], al
        inc si
        inc bx
        jmp copy
copied: mov byte [bx], 13
        sub bx, tail + 1
        mov [tail], bl
        jmp run
skip:   inc di
        cmp byte [es:di - 1], 0
        jne skip
        jmp find
run:    push cs
        pop es
        mov [pb + 4], cs
        mov [pb + 8], cs
        mov [pb + 12], cs
        mov dx, shell
        mov bx, pb
        mov ax, 4B00h
        int 21h
        mov ax, 4C00h
        int 21h
shell:  db 'Z:\COMMAND.COM', 0
pb:     dw 0, tail, 0, 5Ch, 0, 6Ch, 0
tail:   db 4, ' /C ', 13
        times 130 db 0
ASM
}
