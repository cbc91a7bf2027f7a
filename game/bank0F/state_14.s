; Game state 0x14: back from a level to the map screens. Records the level's result at the
; cursor position, moves the cursor where the progress says it belongs, brings up the screen
; that shows that position (the overview, a scene screen or one of the two bank-18 scenes),
; saves, and hands the game back to state 0x0C. The colour toggle re-enters it at the fix-ups
; (sub-mode 4) and at the sub-mode-7 screen.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $6F2B, $7155
; Game state 0x14: back to the map screens, the one that fits the cursor, then state 0x0C.
.entry func_0f_6f2b
    ld a, $E4           ; the palette routine does not use it
.assert $6F2D
    call func_0f_7873   ; white palettes, colour request 7
    ld a, $D0
    ld [sA27F], a
    ld a, $39
    ld [sA280], a
    ; Back into a bank-18 scene: the screen of sub-mode 0x0D or 0x0E, by the position's parity.
    ld a, [sA24F]
    and a
.assert $6F3E
    jr z, .fixups
    ld a, [sA840]
    bit 0, a
    jr nz, .odd
.assert $6F47
    call $74B1
    jr .shown
.assert $6F4C
.odd:
    call $75A4
.shown:
    ld a, $0C
    ld [hFF9B], a       ; three-byte store: the fix-ups land at 0x6F56
    ei
    ret

    ; Positions the game moves on from when it comes back from a level entered on the way;
    ; the first matching row applies.
.assert $6F56
.fixups:
    ld a, [sA2B4]
    and a
    jr z, .record
    ld a, [sA224]
    and a
    jr nz, .record
    ld a, [sA840]
    cp $48
    jr nz, .not_48
    ld a, $47
    ld [sA840], a
    jp .record
.not_48:
    ld a, [sA840]
    cp $1A
    jr z, .to_69
    cp $05
    jr z, .to_69
    cp $12
    jr nz, .not_69
.to_69:
    ld a, $69
    ld [sA840], a
    jp .record
.not_69:
    ld a, [sA840]
    cp $29
    jr nz, .not_29
    ld a, $2C
    ld [sA840], a
    jp .record
.not_29:
    ld a, [sA840]
    cp $2A
    jr nz, .not_2a
    ld a, $2F
    ld [sA840], a
    jp .record
.not_2a:
    ld a, [sA840]
    cp $3C
    jr nz, .record
    ld a, $40
    ld [sA840], a

    ; The level's result, the shared tiles (interrupts off for the copy), the view and figure of
    ; the position, then the overview's sub-mode until a scene screen says otherwise.
.assert $6FB2
.record:
    call func_0f_6ef0
    ld a, $0D           ; the tile set's routine sets the bank
    ld bc, $0200
.assert $6FBA
    call func_0f_7909
    ld de, $8000
    di
    call func_2bfb
.assert $6FC4
    call func_0f_6ea4
    ld a, $08
    ld [sA844], a
    xor a
    ld [sA68B], a

    ; Locations whose level, once played from the overview, leads to an exit of the overview.
    ld a, [sA224]
    and a
    jr nz, .overview_positions
    ld a, [sA840]
    ld e, a
    ld d, $00
    ld hl, $650E
    add hl, de
    ld a, [hl]
    cp $05
    jp z, func_0f_438c.overview_at_19
    cp $09
    jp z, func_0f_438c.overview_at_1c
    cp $0E
    jp z, func_0f_438c.overview_at_1b
    cp $11
    jp z, func_0f_438c.overview_at_1a
    cp $17
    jp z, func_0f_438c.overview_at_1e
    cp $1D
    jp z, func_0f_438c.overview_at_1d

    ; Positions of the overview: 0x05 and 0x1A lead on into the sub-mode-4 scene, 0 marks its
    ; location done and moves on to 0x14.
.overview_positions:
    ld a, [sA840]
    cp $1E
    jr nc, .scenes
    ld a, [sA840]
    cp $05
    jr z, .to_scene_4
    ld a, [sA840]
    cp $1A
    jr nz, .position_0
.to_scene_4:
    ld a, [sA224]
    and a
    jr nz, .overview
    ld a, $3F
    ld [sA840], a
.assert $701F
    call func_0f_6ea4
    jr .load_4
.position_0:
    ld a, [sA840]
    and a
    jr nz, .overview
    ld a, [sA224]
    and a
    jr nz, .overview
    ld hl, sA848
    set 7, [hl]
    ld a, $14
    ld [sA840], a
.assert $703A
    call func_0f_6ea4

.assert $703D
.overview:
    call func_0f_7156
.assert $7040
    call func_2934
    ld a, $0C
    ld [hFF9B], a       ; three-byte store: the fade-in call lands at 0x7048
.assert $7048
    call func_0f_6a9a
.assert $704B
    ei
    ret

    ; The scene screens by the range of the position (A holds it): the loader's chain brings
    ; the screen up and returns here.
.assert $704D
.scenes:
    cp $28
    jr nc, .not_2
.assert $7051
    call func_0f_50ff
.assert $7054
    ld a, $02
    ld [sA68B], a
    jp .common
.not_2:
    cp $32
    jr nc, .not_1
.assert $7060
.load_1:
    call func_0f_5208
.assert $7063
    ld a, $01
    ld [sA68B], a
    jp .common
.not_1:
    cp $3C
    jr nc, .not_3
.assert $706F
.load_3:
    call func_0f_5371
.assert $7072
    ld a, $03
    ld [sA68B], a
    jp .common
.not_3:
    cp $46
    jr nc, .not_4
.assert $707E
.load_4:
    call func_0f_549f
.assert $7081
    ld a, $04
    ld [sA68B], a
    jp .common
.not_4:
    cp $50
    jr nc, .not_5
.assert $708D
    call func_0f_561f
.assert $7090
    ld a, $05
    ld [sA68B], a
    jp .common
.not_5:
    cp $5A
    jr nc, .not_6
.assert $709C
    call func_0f_579a
.assert $709F
    ld a, $06
    ld [sA68B], a
    jp .common
.not_6:
    cp $64
    jr nc, .high
    cp $5B
    jr nz, .load_7
    ; The colour toggle re-enters here for the sub-mode-7 screen.
.assert $70AF
.scene_7:
    ld a, $5C
    ld [sA840], a
.assert $70B4
    call func_0f_6ea4
.assert $70B7
.load_7:
    call func_0f_56eb
.assert $70BA
    ld a, $07
    ld [sA68B], a
    jp .common

    ; Positions 0x64 and above.
.high:
    ld a, [sA840]
    cp $66
    jr nz, .not_66
    ld a, $68
    ld [sA840], a
    call func_0f_6ea4
    ld a, [sA224]
    and a
    jp nz, .overview
    ld hl, sA86D
    set 7, [hl]
    jp .overview
.not_66:
    ld a, [sA840]
    cp $6A
    jp c, .overview
    ld a, [sA840]
    cp $6D
    jp c, .load_3
    jp z, .overview
    ld a, [sA840]
    cp $78
    jr nc, .not_8
.assert $70FA
    call func_0f_5880
.assert $70FD
    ld a, $08
    ld [sA68B], a
    jp .common
.not_8:
    ld a, [sA840]
    cp $78
    jp nz, .not_78
    ld a, $2E
    ld [sA840], a
    call func_0f_6ea4
    ld a, [sA224]
    and a
    jr nz, .load_1_from_78
    ld hl, sA86E
    set 7, [hl]
.load_1_from_78:
    jp .load_1
.assert $7123
.not_78:
    ld a, [sA840]
    cp $7A
    jp nz, .unplaced
    ld a, $31
    ld [sA840], a
    call func_0f_6ea4
    ld a, [sA224]
    and a
    jp nz, .load_1
    ld hl, sA86F
    set 7, [hl]
    jp .load_1

    ; 0x79 and 0x7B-0xFF have no screen of their own: the overview, then the common end without
    ; the step-skip pattern.
.assert $7142
.unplaced:
    call func_0f_7156
    jr .save

.assert $7147
.common:
    ld a, $92
    ld [sA878], a
.save:
    ei
.assert $714D
    call func_2934
    ld a, $0C
    ld [hFF9B], a       ; three-byte store, as above
.assert $7155
    ret
.endbody
