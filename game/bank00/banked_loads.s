; Banked tile and map loads (bank 0), all run with the LCD off so that no VBlank puts the
; shadow's bank back while the bank register holds another.

.bank 0
; Event-script command 0x60: a screen with one of seven tile-set pairs. HL points at the
; command's parameter; the position after it stays on the stack for the end of the chain
; (0x265A), which pops it and returns to the script interpreter.
.body $25AF, $2659
.entry func_25af
script_screen_load:
    ld a, [hl+]
    and $0F
    ld [$A22D], a
    push hl
    call $0348
    ld a, $13               ; the block map of bank 0x13 (shadow left alone)
    ld [$A258], a
    ld [$2100], a
    ld a, $03
    ld [$A812], a
.assert $25C6
    call $0361
.assert $25C9
    ld a, $36
    ld hl, $7746
    jp $191A

.org $25D2
; Continuation from bank 0x36 with BC, HL, DE set for a copy from bank 07.
.assert $25D2
.entry func_25d2
tile_set_load:
    ld a, $07
    ld [$A24E], a
    ld [$2100], a
    call $0336
    ld a, [$A22D]           ; the first set's bank
    sla a
    ld e, a
    ld d, $00
    ld hl, $268B
    add hl, de
    ld a, [hl]
    ld [$2100], a
    ld a, [$A22D]           ; the first set's address
    sla a
    sla a
    ld e, a
    ld d, $00
    ld hl, $2699
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld a, [$A269]
    cp $18
    jp nz, .first_normal
    ld bc, $0800
    ld de, $9000
    jr .first_copy
.first_normal:
    ld bc, $0600
    ld de, $9200
.first_copy:
    call $0336
    ld a, [$A22D]           ; the second set's bank
    sla a
    inc a
    ld e, a
    ld d, $00
    ld hl, $268B
    add hl, de
    ld a, [hl]
    ld [$2100], a
    ld a, [$A22D]           ; the second set's address
    sla a
    sla a
    ld e, a
    ld d, $00
    ld hl, $269B
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld a, [$A269]
    cp $18
    jp nz, .second_normal
    ld bc, $0700
    ld de, $8900
    jr .second_copy
.second_normal:
    ld bc, $0400
    ld de, $8B00
.second_copy:
    call $0336
.assert $2652
    ld a, $02
    ld hl, $7500
    jp $191A
.assert $265A
.endbody

; Banks, addresses and work-area blocks of the seven tile-set pairs.
.data $268B, $26C2

; A full-screen picture: tiles from bank 0x11, colours and map finished by bank 0x29.
.body $29DD, $29FB
.entry func_29dd
picture_load:
    call $0348
.assert $29E0
    ld a, $11
    ld [$A24E], a
    ld [$2100], a
    ld bc, $1800
    ld hl, $5800
    ld de, $8000
    call $0336
.assert $29F4
    ld a, $29
    ld hl, $6718
    jp $191A
.assert $29FC
.endbody

; Tiles of a bank-0C screen from bank 05; the caller's bank 0C comes back.
.body $2A63, $2A7F
.entry func_2a63
screen_tiles_load:
    ld a, $05
    ld [$A24E], a
    ld [$2100], a
    ld bc, $1000
    ld hl, $41E5
    ld de, $8800
    call $0336
    ld a, $0C
    ld [$A24E], a
    ld [$2100], a
    ret
.assert $2A80
.endbody
