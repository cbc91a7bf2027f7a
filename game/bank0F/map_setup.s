; The map screen's set-up. It runs with the LCD off and interrupts disabled: the block map from
; four quarters of bank 0x0D, the view, the marker, the tiles and the strip buffers; then a far
; jump through the colour hooks (26:77EC, then 29:67E9), which come back at 0x71DC with nothing
; pushed; there the background map, the edges, the status sprites and the window row are drawn,
; the LCD comes on, and the RET returns to whoever entered at 0x7156.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $7156, $7202
; The overview's set-up (sub-mode 0): LCD off, music off, block map and tiles, then the colour hook.
.entry func_0f_7156
    di
    xor a
    ld [sA27E], a
    call func_0348
.assert $715E
    ld a, $FF
    ld [sA468], a
    call $2AAA          ; one sound-driver frame
.assert $7166
    di
    ld a, [hFFB7]       ; absolute, as the load below
    ld [sA2B0], a
    ld a, [hFFB9]
    ld [sA2B1], a
    ld a, $00
    ld [sA690], a
    ld [sA789], a
    ld [sA68B], a
    ; The block map's four quarters: top left 0D:7000, top right 0D:7400, bottom left 0D:7800,
    ; bottom right 0D:7C00.
    ld de, $2020
    ld hl, $7800
    ld bc, sB800
    call func_0f_6ae5
.assert $718A
    ld de, $2020
    ld hl, $7C00
    ld bc, sB820
    call func_0f_6ae5
.assert $7196
    ld de, $2020
    ld hl, $7000
    ld bc, sB000
    call func_0f_6ae5
.assert $71A2
    ld de, $2020
    ld hl, $7400
    ld bc, sB020
    call func_0f_6ae5
.assert $71AE
    call func_0f_6d4c
.assert $71B1
    call func_3e46
.assert $71B4
    ; No marker on the nodes 0x17 and 0x18.
    ld a, [sA840]
    cp $17
    jr z, .tiles
    cp $18
    jr z, .tiles
    call func_0f_4901
.assert $71C2
.tiles:
    ld a, $0D
    ld bc, $1800
    ld hl, $4000
    ld de, $8000
.assert $71CD
    di
    call func_0f_791a
.assert $71D1
    call func_0f_67be
.assert $71D4
    ld a, $26
    ld hl, $77EC
    jp func_191a
.assert $71DC
; Back from the colour hooks: BG map, status sprites and window row, LCD on, return.
.entry func_0f_71dc
    call func_0f_7275
.assert $71DF
    call func_0f_6bc8
.assert $71E2
    call func_0f_7203
.assert $71E5
    ld a, $E3
.assert $71E7
    ld [rLCDC], a       ; absolute
    call func_0f_4be7
.assert $71ED
    call func_0f_4e43
.assert $71F0
    ld a, $00
    ld [sA7A0], a
    ld [sA7A9], a
    ld [sA878], a
    ld hl, sA468
    ld a, $06
    ld [hl], a
.assert $7201
    ei
.assert $7202
    ret
.endbody

; The status sprites (shadow-OAM entries 5-13 from the template at 0x7251) with the digits of
; the counters, and tile 0xE1 over window rows 0 and 1.
.body $7203, $7250
.entry func_0f_7203
    ld de, $7251
    ld hl, sA114
    ld c, $24
.copy:
    ld a, [de]
    ld [hl+], a
    inc de
    dec c
    jr nz, .copy
    ld a, [sA22C]
    ld b, a
    swap a
    and $0F
    or $70
    ld [sA11E], a
    ld a, b
    and $0F
    or $70
    ld [sA122], a
    ld a, [sA263]
    and $0F
    or $70
    ld [sA12E], a
    ld a, [sA262]
    ld b, a
    swap a
    and $0F
    or $70
    ld [sA132], a
    ld a, b
    and $0F
    or $70
    ld [sA136], a
    ld hl, $9C00
    ld b, $40
    ld a, $E1
.fill:
    ld [hl+], a
    dec b
    jr nz, .fill
    ret
.endbody

.data $7251, $7274

; The background map from the block map around the view: 32 rows of 32 cells, the source
; wrapping within each 64-cell map row and within sB000-sBFFF, the destination within each
; 32-tile row and within 0x9800-0x9BFF. Each cell's attribute comes with it (0x3E10). The LCD
; is off, so nothing waits.
.body $7275, $7304
.entry func_0f_7275
    ld a, [sA680]       ; E = the view's column in the background map
    srl a
    srl a
    srl a
    ld e, a
    ld a, [sA682]       ; BC = 0x9800 + 32 x row + column
    and $F8
    rlca
    rlca
    ld b, a
    and $E0
    or e
    ld c, a
    ld a, b
    and $03
    or $98
    ld b, a
    ld a, [sA682]       ; H = 0xB0 | (Y >> 5)
    srl a
    srl a
    srl a
    srl a
    srl a
    ld d, a
    ld a, [sA683]
    sla a
    sla a
    sla a
    or d
    or $B0
    ld h, a
    ld a, [sA681]       ; L = (Y and 0x18) << 3 | the view's map column
    and $01
    swap a
    add a
    or e
    ld e, a
    ld a, [sA682]
    and $18
    add a
    add a
    add a
    or e
    ld l, a
    ld d, $20
.row:
    push bc
    ld e, $00
.cell:
    push hl
    push de
    ld a, l
    and $C0
    ld d, a
    ld a, l
    add e
    and $3F
    or d
    ld l, a
    ld a, $0D
    call func_3e10
.assert $72D6
    ld a, c
    and $E0
    ld d, a
    ld a, c
    inc a
    and $1F
    or d
    ld c, a
    pop de
    pop hl
    inc e
    ld a, e
    cp $20
    jr nz, .cell
    ld a, l
    add $40
    ld l, a
    ld a, h
    adc $00
    and $0F
    or $B0
    ld h, a
    pop bc
    ld a, c
    add $20
    ld c, a
    ld a, b
    adc $00
    and $03
    or $98
    ld b, a
    dec d
    jr nz, .row
    ret
.endbody

.unreached $7305, $7306

; A = 0x24, HL = the 0x200-byte tile block of the colour variant.
.body $7909, $7917
.entry func_0f_7909
    ld hl, $7400
    ldh a, [hFFF6]
    cp $01
    jr nz, .bank
    ld hl, $7600
.bank:
    ld a, $24
    ret
.endbody

.unreached $7918, $7919

; A banked copy (A, HL, BC, DE), then the colour variant's tile block over 0x8000-0x81FF.
.body $791A, $7929
.entry func_0f_791a
    call $2BFB
.assert $791D
    ld bc, $0200
    ld de, $8000
    call func_0f_7909
.assert $7926
    call $2BFB
.assert $7929
    ret
.endbody
