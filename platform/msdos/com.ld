/* SPDX-License-Identifier: MIT */
/* Layout of MSGSWEEP.COM: the tiny model, code, data, BSS and a 4 KB stack in one 64 KB
   segment after the 256-byte program segment prefix. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    .text : { *(.text.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*) .init_array .ctors .ctors.*))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    . = ALIGN(16);
    __stack_bottom = .;
    . += 4096;
    __stack_top = .;
    __paragraphs = __stack_top / 16;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) }
}

/* The stack top must stay below 64 KB: push and pop move SP alone, while the compiled
   code addresses the stack through ESP. */
ASSERT(__stack_top <= 0xFFF0, "MSGSWEEP.COM: code, data and stack pass the 64 KB segment")
