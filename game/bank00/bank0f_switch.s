; Bank-switching routines for the screen code of bank 0F and the tile animation of banks 18
; and 38: each maps a source bank, reads or copies a few bytes and maps the caller's bank
; again. They write the bank register at 0x2000 (0x2100 for 0x3F30), the shadow 0xA24E first.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Data in front of the routines.
.data $3D42, $3DFF

.body $3E00, $3F43

; A = bank, HL = target: the bank-0F form of the far jump.
.entry func_3e00
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    jp hl
.assert $3E07
; Bank 0x0F again (with the shadow) and return: the way back of the bank-18 machines.
.entry func_3e07
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ret

; One map byte from bank A at HL to BC, then its colour attribute through 29:6440, which ends
; through 0x3E2B.
.assert $3E10
.entry func_3e10
    di
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld a, [hl]
    ld [bc], a
    ld a, $29
.assert $3E1B
    call func_2b0c
    call func_29_6440
.assert $3E21
    ret

.assert $3E22
; One byte from bank A at HL to BC, HL advanced, with interrupts off; then back to bank 0x0F.
.entry func_3e22
    di
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld a, [hl+]
    ld [bc], a
.assert $3E2B           ; runs on into the return to bank 0F
; Bank 0x0F again and return (A = 0x0F): the exit of the bank-29 drawers.
.entry func_3e2b
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ret

.assert $3E34
; One byte from bank A at HL to DE, neither advanced, with interrupts off; then back to bank 0x0F.
.entry func_3e34
    di
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld a, [hl]
    ld [de], a
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ret

; The sprite buffer 0xA100-0xA19F cleared; no bank change.
.assert $3E46
.entry func_3e46
    ld hl, sA100
.loop:
    xor a
    ld [hl+], a
    ld a, l
    cp $A0
    jr c, .loop
    ret

; Six bytes from bank 0x10; BC is advanced after the first five only.
.assert $3E51
.entry func_3e51
    ld a, $10
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld a, [hl+]
    ld [bc], a
    inc bc
    ld a, [hl+]
    ld [bc], a
    inc bc
    ld a, [hl+]
    ld [bc], a
    inc bc
    ld a, [hl+]
    ld [bc], a
    inc bc
    ld a, [hl+]
    ld [bc], a
    inc bc
    ld a, [hl+]
    ld [bc], a
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ret

; Reached from the VBlank handler in state 0x0C with bank 0F mapped.
.assert $3E73
.entry func_3e73
    ld a, $01
    ld [sA785], a
    jp func_0f_6aff

; A = the byte at HL of bank A; BC kept.
.assert $3E7B
.entry func_3e7b
    di
    push bc
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld b, [hl]
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld a, b
    pop bc
    ret

; A = the byte at BC of bank A; DE kept.
.assert $3E8F
.entry func_3e8f
    di
    push de
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld a, [bc]
    ld d, a
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld a, d
    pop de
    ret

; 0x20 bytes from bank 0x10 to 0x88E0 and the next 0x20 to 0x89E0.
.assert $3EA4
.entry func_3ea4
    ld a, $10
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld de, $88E0
    ld c, $20
.first:
    ld a, [hl+]
    ld [de], a
    inc de
    dec c
    jr nz, .first
    ld de, $89E0
    ld c, $20
.second:
    ld a, [hl+]
    ld [de], a
    inc de
    dec c
    jr nz, .second
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ret

; 0x20 bytes from bank 0x0E to 0x8820 and the next 0x20 to 0x8920.
.assert $3ECB
.entry func_3ecb
    ld a, $0E
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld de, $8820
    ld c, $20
.first:
    ld a, [hl+]
    ld [de], a
    inc de
    dec c
    jr nz, .first
    ld de, $8920
    ld c, $20
.second:
    ld a, [hl+]
    ld [de], a
    inc de
    dec c
    jr nz, .second
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ret

; 0x20 bytes from bank 0x0E to 0x9000.
.assert $3EF2
.entry func_3ef2
    ld a, $0E
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld de, $9000
    ld c, $20
.loop:
    ld a, [hl+]
    ld [de], a
    inc de
    dec c
    jr nz, .loop
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ret

; 16 bytes from bank 0x19 at HL to VRAM at DE, each written once the LCD is out of modes 2
; and 3; the caller's bank is taken to be 0x18 (banks 18 and 38 hold the same code here).
.assert $3F0E
.entry func_3f0e
    ld a, $19
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ld b, $10
.loop:
    ld a, [hl+]
    push hl
    ld hl, rSTAT
.wait:
    bit 1, [hl]
    jr nz, .wait
    pop hl
    ld [de], a
    inc de
    dec b
    jr nz, .loop
    ld a, $18
    ld [sA24E], a
    ld [MBC_BANK_2000], a
    ret

; The metasprite drawer of bank 01, through the bank register at 0x2100.
.assert $3F30
.entry func_3f30
    ld a, $01
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_01_5297
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3F44
.endbody
