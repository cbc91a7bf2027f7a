; The far jump and the bank-select entries of the home bank.
.bank 0

; A = bank, HL = target: the bank through the shadow and the register, then on to HL with BC,
; DE and the flags untouched and A still the bank.
.body $191a, $191d
.entry func_191a
    call $2b0c
.assert $191d
.entry func_191d
    jp hl
.assert $191e
.endbody

; Game state 0x0B: bank 01's handler.
.body $2ce9, $2cf3
.entry func_2ce9
    ld a, $01
    ld [$a24e], a
    ld [$2100], a
    jp $5579
.assert $2cf4
.endbody

; Called from bank 02: on through 24:7C44, which chooses the bank of 0x3A1C.
.body $3a14, $3a1b
.entry func_3a14
    ld a, $24
    ld hl, $7c44
    jp $191a
.assert $3a1c
.endbody
