/* SPDX-License-Identifier: MIT */
/* The test firmware's memory on the MPS2 AN385 as QEMU emulates it: code
   and constants in the 4 MB at 0 (where the vector table must be), data and
   the stack in the 4 MB at 0x20000000. */
MEMORY
{
  CODE (rx) : ORIGIN = 0x00000000, LENGTH = 4M
  RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
}

ENTRY(board_reset)

SECTIONS
{
  .text :
  {
    KEEP(*(.vectors))
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > CODE

  .ARM.exidx : { *(.ARM.exidx .ARM.exidx.*) } > CODE

  /* Nothing in the firmware needs running before main(). */
  .init_array : { *(.init_array .init_array.*) } > CODE
  ASSERT(SIZEOF(.init_array) == 0, "the firmware has constructors to run, which its start doesn't")

  .data :
  {
    __data_start = .;
    *(.data .data.*)
    . = ALIGN(4);
    __data_end = .;
  } > RAM AT > CODE
  __data_load = LOADADDR(.data);

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > RAM

  /* Where newlib's heap starts, for the program of the size report that
     links newlib's own zone code: that takes memory, the library none. */
  PROVIDE(end = __bss_end);

  __stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
