; The colour side of a level start: the status-bar row of the window map with its per-level
; attributes, the palette variant record reset, the colour variant and the request for its
; tile blocks, and the level's tile set for VRAM bank 1. It runs with the LCD off (the level
; start switches it on afterwards), so nothing waits for the LCD mode.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $24

.body $7912, $79B4
; The level start's colour set-up: status row and attributes, colour variant, request 7.
.entry func_24_7912
    ld hl, $7C24
    ld de, $9C00
    ld bc, $0020
.assert $791B
    call func_0336      ; the status-bar tiles, VRAM bank 0
.assert $791E
    ld hl, rVBK
    set 0, [hl]
    ; The level's attribute row through the pointer table; the index wraps within its page.
    ld a, [sA269]
    add a
    ld e, a
    ld d, $00
    ld hl, $6000
    add hl, de
    ld e, [hl]
    inc hl
    ld d, [hl]
    ld h, d
    ld l, e
    ld de, $9C00
    ld bc, $0014
.assert $7939
    call func_0336
.assert $793C
    xor a
    ldh [hFFAD], a
    ; The colour variant: 0xFF keeps the current one and asks for nothing.
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $7D00
    add hl, de
    ld a, [hl]
    cp $FF
    jr z, .tiles
    and a
    jr z, .variant_0
    ld a, $01
    ldh [hFFF6], a
    jr .request
.variant_0:
    xor a
    ldh [hFFF6], a
.request:
    ld a, $07
    ldh [hFFF8], a
.tiles:
.assert $795E
    ld a, [sA269]
    cp $09
    jr z, .tiles_09
    cp $0C
    jr z, .tiles_0c
    cp $0D
    jr z, .tiles_0d
    ld hl, $4000
    ld de, $8B00
    ld bc, $0D00
.assert $7976
    call func_0336
.assert $7979
    ld hl, rVBK
    res 0, [hl]
    ret
.tiles_09:
    ld hl, $4D00
    ld de, $8B00
    ld bc, $0D00
.assert $7988
    call func_0336
.assert $798B
    ld hl, rVBK
    res 0, [hl]
    ret
.tiles_0c:
    ld hl, $5A00
    ld de, $8B00
    ld bc, $0D00
.assert $799A
    call func_0336
.assert $799D
    ld hl, rVBK
    res 0, [hl]
    ret
.tiles_0d:
    ld hl, $6700
    ld de, $8B00
    ld bc, $0D00
.assert $79AC
    call func_0336
.assert $79AF
    ld hl, rVBK
    res 0, [hl]
    ret
.assert $79B5
.endbody

; The level tile sets for VRAM bank 1 (0xD00 bytes each at 0x4000, 0x4D00, 0x5A00 and 0x6700)
; with the attribute-row pointers at 0x6000 inside the third; the status-bar tiles; one
; colour-variant flag per level (0xFF: none), also copied to 0xA540 by the start-up.
.data $4000, $73FF
.data $7C24, $7C43
.data $7D00, $7D5F
