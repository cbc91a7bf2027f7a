; The scene handlers of sub-modes 6 and 7. Sub-mode 6: figures moved by tables that the frame
; counter indexes, and a figure and two tile blocks that grow towards their final state as the
; progress bits allow. Sub-mode 7: a turning figure, a bolt at places and times chosen by
; chance, the palette flashes that follow each bolt (set by colour hooks of bank 0x29, which come
; back into this routine) and one step of the walking figure.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; ---- sub-mode 6 ----------------------------------------------------------------------------

.body $5EC7, $5F9F
; One frame of the sub-mode-6 scene, with its progress-driven moves and growing blocks.
.entry func_0f_5ec7
    ; Record 2 walks down and right every fourth frame while the third bit is set and the fourth
    ; is not, until it reaches X 0x5C (Y stops at 0x13, and with X).
    ld a, [sA69A]
    and $03
    cp $00              ; the compare and absolute jumps: the drawing lands at 0x5F47
    jp nz, .watcher
    ld a, [sA865]
    bit 7, a
    jp nz, .watcher
    ld a, [sA864]
    bit 7, a
    jp z, .watcher
    ld a, [sA6BB]
    cp $5C
    jp nc, .watcher
    inc a
    ld [sA6BB], a
    ld a, [sA6BC]
    cp $13
    jp nc, .watcher
    inc a
    ld [sA6BC], a
    ; Record 5 walks right every other frame once the cursor is at 0x2E or beyond, up to 0x4A.
.watcher:
    ld a, [sA69A]
    and $01
    jp nz, .tables
    ld a, [sA842]
    cp $2E
    jp c, .tables
    ld a, [sA6C4]
    cp $4A
    jp nc, .tables
    inc a
    ld [sA6C4], a
    ; Five tables, one entry per sixteen frames: record 6's picture, the Y of records 0 and 1,
    ; the X of records 3 and 4.
.tables:
    ld a, [sA69A]
    swap a
    and $07
    ld e, a
    ld d, $00
    ld hl, $5FA0
    add hl, de
    ld a, [hl]
    ld [sA6C9], a
    ld hl, $5FA8
    add hl, de
    ld a, [hl]
    ld [sA6B6], a
    ld hl, $5FB0
    add hl, de
    ld a, [hl]
    ld [sA6B9], a
    ld hl, $5FB8
    add hl, de
    ld a, [hl]
    ld [sA6BE], a
    ld hl, $5FC0
    add hl, de
    ld a, [hl]
    ld [sA6C1], a
.assert $5F47
    call func_0f_6277
.assert $5F4A
    ; Every sixteenth frame the tile blocks: two from tables (one entry per 32 frames), and two
    ; that grow a step while their progress bits allow.
    ld a, [sA69A]
    and $0F
    cp $00              ; the compare: the drawing of the blocks lands at 0x5F9C
    ret nz
    ld a, [sA69A]
    swap a
    srl a
    and $07
    ld e, a
    ld d, $00
    ld hl, $5FC8
    add hl, de
    ld a, [hl]
    ld [sA7D2], a
    ld hl, $5FD0
    add hl, de
    ld a, [hl]
    ld [sA7D5], a
    ld a, [sA863]
    bit 7, a
    jr nz, .fourth
    ld a, [sA862]
    bit 7, a
    jr z, .fourth
    ld hl, sA7D8
    ld a, [hl]
    cp $08
    jr nc, .fourth
    inc [hl]
.fourth:
    ld a, [sA864]
    bit 7, a
    jr nz, .redraw
    ld a, [sA863]
    bit 7, a
    jr z, .redraw
    ld hl, sA7DB
    ld a, [hl]
    cp $0B
    jr nc, .redraw
    inc [hl]
.redraw:
.assert $5F9C
    call func_3f8e
.assert $5F9F
    ret
.endbody

; Record 6's pictures, the Y of records 0 and 1, the X of records 3 and 4, the blocks of list
; records 0 and 1; then sixteen bytes this code does not read.
.data $5FA0, $5FA7
.data $5FA8, $5FAF
.data $5FB0, $5FB7
.data $5FB8, $5FBF
.data $5FC0, $5FC7
.data $5FC8, $5FCF
.data $5FD0, $5FD7
.data $5FD8, $5FE7

; ---- sub-mode 7 ----------------------------------------------------------------------------

.body $5FE8, $60CA
; One frame of the sub-mode-7 scene: the record, the bolt and its flashes, the walker.
.entry func_0f_5fe8
    ; Record 1 turns through three pictures, one every eight frames.
    ld a, [sA69A]
    and $07
    jr nz, .bolt
    ld a, [sA796]
    inc a
    cp $03
    jr c, .turned
    xor a
.turned:
    ld [sA796], a
    add $35
    ld [sA6BA], a
    ; Every fourth frame the bolt goes, and now and then (one time in 64) strikes at the next of
    ; its four places.
.bolt:
    ld a, [sA69A]
    and $03
    jr nz, .flash
    ld a, $FF
    ld [sA6BD], a
    ldh a, [rDIV]
    and $7E
    jr nz, .flash
    ld a, $38
    ld [sA6BD], a
    ld a, [sA799]
    inc a
    and $03
    ld [sA799], a
    ld e, a
    ld d, $00
    ld hl, $61D3
    add hl, de
    ld a, [hl]
    ld [sA6BB], a
    ; The flash that follows a bolt: three steps four frames apart, the colour hooks setting
    ; the palettes of each. Held while sA79D is set.
.flash:
    ld a, [sA79D]
    and a
    jp nz, .walker
    ld a, [sA69A]
    and $03
    jp nz, .walker
    ld a, [sA797]
    cp $01
    jp nz, .not_first
.assert $6042
    ld a, $29
    ld hl, $6062
.assert $6047
    jp func_191a        ; second step; back at 0x604C
.unreached $604A, $604B
.org $604C
.assert $604C
    jp .walker
.not_first:
    ld a, [sA797]
    cp $02
    jp nz, .at_rest
.assert $6057
    ld a, $29
    ld hl, $60A6
.assert $605C
    jp func_191a        ; third step; back at 0x6062
.unreached $605F, $6061
.org $6062
.assert $6062
    ld a, $39
    xor $FF
    ld [sA280], a
    jp .walker
.at_rest:
    ld a, $E1
    ld [sA27E], a
    ld a, $39
    ld [sA280], a
    ld a, [sA6BD]
    cp $38
    jp nz, .walker
    ld a, $E1
    xor $FF
    ld [sA27E], a
.assert $6085
    ld a, $29
    ld hl, $6083
.assert $608A
    jp func_191a        ; first step; back at 0x608F
.unreached $608D, $608E
.org $608F
    ; The walking figure takes a step every other frame, by its behaviour sA79E.
.assert $608F
.walker:
    ld a, [sA69A]
    and $01
    jr nz, .draw
    ld a, [sA798]
    inc a
    ld [sA798], a
    ld a, [sA79E]
    cp $01
    jr nz, .not_left
.assert $60A4
    call func_0f_60cb
.assert $60A7
    jr .draw
.not_left:
    cp $02
    jr nz, .not_right
    call func_0f_60fd
.assert $60B0
    jr .draw
.not_right:
    cp $03
    jr nz, .not_up
    call func_0f_612f
.assert $60B9
    jr .draw
.not_up:
    cp $04
    jr nz, .idle
    call func_0f_6147
.assert $60C2
    jr .draw
.idle:
    call func_0f_615f
.assert $60C7
.draw:
    call func_0f_6277
.assert $60CA
    ret
.endbody
