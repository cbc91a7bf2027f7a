; Far calls that lie outside the trampoline run: each maps the target's bank, calls it and maps
; a fixed bank of its callers again, whatever bank was mapped before.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The save-record check and the map screen's attributes (25:4234) for the menu-screen set-up of
; bank 0C.
.body $28D9, $28EB
.entry func_28d9
    ld a, $25
.assert $28DB
    call func_2b0c
    call func_25_4234
.assert $28E1
    ld a, $0C
.assert $28E3
    call func_2b0c
    ret
.assert $28E7
; Bytes that no path reaches.
.unreached $28E7, $28EB
.endbody

; A sprite group of 18:509B for bank 0F's screens, from the group table at 0x62E6 (B, C, E for
; the target). The caller's A and flags come back.
.body $3F75, $3F8D
.entry func_3f75
    push af
    ld a, $18
    ld [sA24E], a
    ld [MBC_BANK], a
    ld hl, $62E6
    call func_18_509b
.assert $3F84
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    pop af
    ret
.assert $3F8E
.endbody

; The tile-block list at sA7D0 drawn by 18:5147 for bank 0F's screens; A and flags kept.
.body $3F8E, $3FA3
.entry func_3f8e
    push af
    ld a, $18
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_18_5147
.assert $3F9A
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    pop af
    ret
.assert $3FA4
.endbody
