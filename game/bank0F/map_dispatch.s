; Game state 0x0C: the map screens. One call per frame from the state table (through 0x2C2E)
; runs the work of the current sub-mode, then offers the level choice on the screens that have
; a cursor. The frame counters that every bank-0F screen shares are stepped here too.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $4000, $4217

; Sub-mode 0 and every value above 0x0E run the overview.
.entry func_0f_4000
    ld hl, sA68B        ; through HL: the overview's jump lands at 0x404D
    ld a, [hl]
    cp $01
    jp z, .scene_1
    cp $02
    jp z, .scene_2
    cp $03
    jp z, .scene_3
    cp $04
    jp z, .scene_4
    cp $05
    jp z, .scene_5
    cp $06
    jp z, .scene_6
    cp $07
    jp z, .scene_7
    cp $08
    jp z, .scene_8
    cp $09
    jp z, .paid_9
    cp $0A
    jp z, .paid_a
    cp $0B
    jp z, .paid_b
    cp $0C
    jp z, .paid_c
    cp $0D
    jp z, .scene_machine_d
    cp $0E
    jp z, .scene_machine_e
    jp .overview

; The overview: view first, then the cursor; the objects only while it is still the overview
; (the cursor handler may have left it for a scene this frame).
.overview:
.assert $404D
    call func_0f_6d4c   ; map view for the view position
.assert $4050
    call func_0f_438c
.assert $4053
    ld a, [sA68B]
    and a
    jp nz, .overview_done
    call func_0f_413e
.assert $405D
    call func_0f_4fc8
.overview_done:
.assert $4060
    jp level_choice

.scene_1:
.assert $4063
    call func_0f_413e
    call func_0f_58e6
    call func_0f_438c
    jp level_choice
.scene_2:
.assert $406F
    call func_0f_413e
    call func_0f_5a2d
    call func_0f_438c
    jp level_choice
.scene_3:
.assert $407B
    call func_0f_413e
    call func_0f_5b12
    call func_0f_438c
    jp level_choice
.scene_4:
.assert $4087
    call func_0f_413e
    call func_0f_5b40
    call func_0f_438c
    jp level_choice
.scene_5:
.assert $4093
    call func_0f_413e
    call func_0f_5dd3
    call func_0f_438c
    jp level_choice
.scene_6:
.assert $409F
    call func_0f_413e
    call func_0f_5ec7
    call func_0f_438c
    jp level_choice
.scene_7:
.assert $40AB
    call func_0f_413e
    call func_0f_5fe8
    call func_0f_438c
    jp level_choice
.scene_8:
.assert $40B7
    call func_0f_413e
    call func_0f_5d8c
    call func_0f_438c
.assert $40C0
    jp level_choice

; The paid screens: their scene runs in bank 0x18; no cursor, no level choice.
.paid_9:
.assert $40C3
    call func_0f_413e
    call func_0f_5dc3
.assert $40C9
    ret
.paid_a:
.assert $40CA
    call func_0f_413e
    call func_0f_5dc7
    ret
.paid_b:
.assert $40D1
    call func_0f_413e
    call func_0f_5dcb
    ret
.paid_c:
.assert $40D8
    call func_0f_413e
    call func_0f_5dcf
    ret

; The two scenes that a bank-18 machine plays; holding Left skips ahead, and the machine's
; state 0x0A ends the scene with the next screen's set-up.
.scene_machine_d:
.assert $40DF
    call func_0f_413e
.assert $40E2
    ld a, $18
.assert $40E4
    ld hl, $4512
.assert $40E7
    call func_3e00
.assert $40EA
    ld a, [sA7A6]
    cp $04
    jr c, .end_check_d
    cp $07
    jr nc, .end_check_d
    ld a, [hFF80]       ; three-byte load: the end check's calls land at 0x4107 and 0x410A
    bit 5, a
    jr z, .end_check_d
    ld a, $09
    ld [sA7A6], a
.end_check_d:
    ld a, [sA7A6]
    cp $0A
    ret nz
    call func_0f_69fb   ; fade out, background cleared
.assert $410A
    call func_0f_6f2b   ; the next screen, as game state 0x14 sets it up
.assert $410D
    ret

.scene_machine_e:
.assert $410E
    call func_0f_413e
.assert $4111
    ld a, $18
    ld hl, $4028
.assert $4116
    call func_3e00
.assert $4119
    ld a, [sA7A6]
    cp $05
    jr nz, .end_check_e
    ld a, [hFF80]       ; three-byte load, as in the other scene's skip
    bit 5, a
    jr z, .end_check_e
    ld a, $09
    ld [sA7A6], a
    ld a, $14
    ld [sA7A7], a
.end_check_e:
    ld a, [sA7A6]
    cp $0A
    ret nz
.assert $4137
    call func_0f_69fb
.assert $413A
    call func_0f_6f2b
.assert $413D
    ret

; The frame counters of the bank-0F screens: a frame count, a 40-frame countdown and two
; bytes stirred with the divider for the screens' chance events.
.assert $413E
.entry func_0f_413e
    ld a, [rDIV]        ; the divider read with three-byte loads: the level choice lands at 0x4169
    ld c, a
    ld a, [sA6B2]
    xor c
    ld [sA6B2], a
    ld a, [sA69A]
    inc a
    ld [sA69A], a
    ld a, [sA697]
    dec a
    ld [sA697], a
    ret nz
    ld a, $28
    ld [sA697], a
    ld a, [rDIV]
    ld d, a
    ld a, [sA696]
    xor d
    ld [sA696], a
.assert $4168
    ret

; The level choice: A or Start on a cursor position that offers a level saves the game and
; hands over to game state 0x16. Not while the figure walks or the player scrolls the overview.
level_choice:
.assert $4169
    ei
    ld a, [sA690]
    and a
    ret nz
    ld a, [hFF81]
    and $09
    ret z
    ld a, [sA7A0]
    and a
    ret nz
    ld a, [sA840]
    ld e, a
    ld d, $00
    ld hl, $650E        ; location number of each cursor position
    add hl, de
    ld e, [hl]
    ld hl, sA848        ; progress byte of the location
    add hl, de
    ld c, [hl]
    bit 7, c
    jr z, .open
    ; These locations are not offered again once done.
    ld a, e
    cp $05
    ret z
    cp $09
    ret z
    cp $0E
    ret z
    cp $17
    ret z
    cp $1D
    ret z
    cp $11
    ret z
.open:
    ld a, $00           ; two-byte load: the sound driver's return lands at 0x41C4
    ld [sA27D], a
    ld a, [sA840]
    ld e, a
    ld d, $00
    ld hl, $4218        ; level of each cursor position, 0xFE for none
    add hl, de
    ld a, [hl]
    cp $FE
    jr z, .no_level
    ld [sA269], a
    ld a, c
    ld [sA27D], a
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call func_2aaa
.assert $41C4
    ; The figure turns to face the player; in sub-mode 3 it keeps its own tiles.
    ld a, [sA68B]
    cp $03
    jr z, .chosen
    ld hl, sA102
    ld a, $1B
    ld [hl+], a
    ld a, $00
    ld [hl+], a
    inc hl
    inc hl
    ld a, $0A
    ld [hl+], a
    ld a, $20
    ld [hl+], a
    inc hl
    inc hl
    ld a, $1C
    ld [hl+], a
    ld a, $00
    ld [hl+], a
    inc hl
    inc hl
    ld a, $0B
    ld [hl+], a
    ld a, $20
    ld [hl], a
.chosen:
    ld a, $16
    ld [sA460], a
.assert $41F1
    call func_0f_69fb
.assert $41F4
    call func_2934      ; save
.assert $41F7
    ld a, $07
    ld [rWX], a         ; three-byte store: the level table starts at 0x4218
    ld a, $16
    ldh [hFF9B], a      ; game state 0x16 from the next pass on
    ret
.no_level:
    ld a, [hFF81]
    bit 0, a
    ret z
    ld a, $10
    ld [sA7B8], a
    ld a, [sA840]
    cp $6E
    ret c
    ld a, $02
    ld [sA460], a
.assert $4217
    ret
.endbody

; The level each cursor position starts (0xFE: none).
.data $4218, $4299
