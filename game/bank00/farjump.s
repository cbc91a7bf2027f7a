; The far jump and the bank-select entries of the home bank.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; A = bank, HL = target: the bank through the shadow and the register, then on to HL with BC,
; DE and the flags untouched and A still the bank.
.body $191A, $191D
.entry func_191a
    call func_2b0c
.assert $191D
; The far jump's last step: JP (HL) into the bank just selected.
.entry func_191d
    jp hl
.assert $191E
.endbody

; Game state 0x0B: bank 01's handler.
.body $2CE9, $2CF3
.entry func_2ce9
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    jp func_01_5579
.assert $2CF4
.endbody

; Called from bank 02: on through 24:7C44, which chooses the bank of 0x3A1C.
.body $3A14, $3A1B
.entry func_3a14
    ld a, $24
    ld hl, $7C44
    jp func_191a
.assert $3A1C
.endbody
