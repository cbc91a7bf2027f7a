; Banked tile and map loads (bank 0), all run with the LCD off so that no VBlank puts the
; shadow's bank back while the bank register holds another.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
; Event-script command 0x60: a screen with one of seven tile-set pairs. HL points at the
; command's parameter; the position after it stays on the stack for the end of the chain
; (0x265A), which pops it and returns to the script interpreter.
.body $25AF, $2659
.entry func_25af
    ld a, [hl+]
    and $0F
    ld [sA22D], a
    push hl
    call func_0348
    ld a, $13               ; the block map of bank 0x13 (shadow left alone)
    ld [sA258], a
    ld [MBC_BANK], a
    ld a, $03
    ld [sA812], a
.assert $25C6
    call func_0361
.assert $25C9
    ld a, $36
    ld hl, $7746
    jp func_191a
.assert $25D1
; Nothing reaches the byte after the far jump.
.unreached $25D1, $25D1

.org $25D2
; Continuation from bank 0x36 with BC, HL, DE set for a copy from bank 07.
.assert $25D2
.entry func_25d2
    ld a, $07
    ld [sA24E], a
    ld [MBC_BANK], a
    call func_0336
    ld a, [sA22D]           ; the first set's bank
    sla a
    ld e, a
    ld d, $00
    ld hl, $268B
    add hl, de
    ld a, [hl]
    ld [MBC_BANK], a
    ld a, [sA22D]           ; the first set's address
    sla a
    sla a
    ld e, a
    ld d, $00
    ld hl, $2699
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld a, [sA269]
    cp $18
    jp nz, .first_normal
    ld bc, $0800
    ld de, $9000
    jr .first_copy
.first_normal:
    ld bc, $0600
    ld de, $9200
.first_copy:
    call func_0336
    ld a, [sA22D]           ; the second set's bank
    sla a
    inc a
    ld e, a
    ld d, $00
    ld hl, $268B
    add hl, de
    ld a, [hl]
    ld [MBC_BANK], a
    ld a, [sA22D]           ; the second set's address
    sla a
    sla a
    ld e, a
    ld d, $00
    ld hl, $269B
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld a, [sA269]
    cp $18
    jp nz, .second_normal
    ld bc, $0700
    ld de, $8900
    jr .second_copy
.second_normal:
    ld bc, $0400
    ld de, $8B00
.second_copy:
    call func_0336
.assert $2652
    ld a, $02
    ld hl, $7500
    jp func_191a
.assert $265A
.endbody

; Banks, addresses and work-area blocks of the seven tile-set pairs.
.data $268B, $26C2

; A full-screen picture: tiles from bank 0x11, colours and map finished by bank 0x29.
.body $29DD, $29FB
.entry func_29dd
    call func_0348
.assert $29E0
    ld a, $11
    ld [sA24E], a
    ld [MBC_BANK], a
    ld bc, $1800
    ld hl, $5800
    ld de, $8000
    call func_0336
.assert $29F4
    ld a, $29
    ld hl, $6718
    jp func_191a
.assert $29FC
.endbody

; Tiles of a bank-0C screen from bank 05; the caller's bank 0C comes back.
.body $2A63, $2A7F
.entry func_2a63
    ld a, $05
    ld [sA24E], a
    ld [MBC_BANK], a
    ld bc, $1000
    ld hl, $41E5
    ld de, $8800
    call func_0336
    ld a, $0C
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $2A80
.endbody
