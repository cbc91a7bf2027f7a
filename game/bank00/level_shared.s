; Small routines that the level code shares (bank 0): the objects' frame, the bank of the
; level's object handlers, the lives read of game state 9 and a running maximum.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; One frame of the objects in bank 2: the normal object update, or, while the high nibble of the
; level mode is set, the alternative pass (which returns to our caller itself).
.body $0652, $0668
.entry func_0652
    ld a, [sA28B]
    and $F0
    jr nz, .alternative
    ld a, $02
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_02_4000
    ret
.alternative:
.assert $0665
    call func_3c9f
    ret
.assert $0669
.endbody

; A = the bank of the level's object handlers: 0x28 for levels 0x0F and 0x0B, 0x3A for 0x0D,
; 0x23 for every other level.
.body $07EA, $0801
.entry func_07ea
    ld a, [sA269]
    cp $0F
    jr z, .bank_28
    cp $0B
    jr z, .bank_28
    cp $0D
    jr z, .bank_3a
    ld a, $23
    ret
.bank_28:
    ld a, $28
    ret
.bank_3a:
    ld a, $3A
    ret
.assert $0802
.endbody

; The sprite set back to 0; A = the lives (BCD).
.body $0802, $0809
.entry func_0802
    xor a
    ld [sA21A], a
    ld a, [sA22C]
    ret
.assert $080A
.endbody

; sA21F = the larger of itself and A; returns A = the new sA21F, B = the candidate.
.body $080A, $0815
.entry func_080a
    nop
    ld b, a
    ld a, [sA21F]
    cp b
    ret nc
    ld a, b
    ld [sA21F], a
    ret
.assert $0816
.endbody
