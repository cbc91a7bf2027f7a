; The edge walker: a walker that turns at walls but walks off ledges, falls along the curve
; 16:7488 until it lands and walks on in the same direction. States 1 and 2 walk to the -X and
; the +X side, 3 and 4 fall moving that way; every change is relative (+1, -1, +2, -2). It moves
; one pixel on even engine frames only. The fall curve's step is never reset here, so a second
; fall goes on at the speed the first one reached.
;
; Five kind routines share it: four differ in their animation and set-up; 16:4712 waits
; unseen until something else gives it state 1, then rises eight pixels and walks to +X.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4201, $421D
.also $4226, $42A8
; Alternate kinds 0x09 and 0x3B, an edge walker: frame toggle, set-up facing the player.
.entry func_16_4201
    call func_16_751a
    ldh a, [hFFDF]
    and a
.assert $4207
    jr nz, func_16_4215
    call func_16_73c6       ; towards the player
    ld a, $10
    ldh [hFFDE], a
    ld a, $4E
    ldh [hFFE2], a
    ret
.assert $4215

; The edge walker's states: walking to -X or +X, falling that way; on even engine frames.
.entry func_16_4215
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
    rst $28
.assert $421E

; State 1: walking to the -X side.
.org $4226
.entry func_16_4226
    call func_3c1c
    ld a, [sAF2F]
    bit 1, a
    jr z, .walk
.turn_up:
    ldh a, [hFFDF]          ; a wall: the state one up, turned round, no step
    inc a
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.walk:
    ld b, $01
    call func_3d22              ; X -= 1
.ground:
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    ; JR Z and RET (not RET NZ) so that state 2 starts at 16:4253.
    jr z, .off_edge
    ret
.off_edge:
    ldh a, [hFFDF]          ; nothing underfoot: the falling state of the same direction
    inc a
    inc a
    ldh [hFFDF], a
    ret
.assert $4253

; State 2: walking to the +X side.
.entry func_16_4253
    call func_3bb8
    ld a, [sAF2F]
    bit 0, a
    jr z, .walk
.turn_down:
    ldh a, [hFFDF]          ; a wall: the state one down, turned round, no step
    dec a
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.walk:
    ld b, $01
    call func_3d32              ; X += 1
    ; JP (not JR) so that state 3 starts at 16:4271.
    jp func_16_4226.ground
.assert $4271

; State 3: falling, moving to the -X side.
.entry func_16_4271
    call func_3c1c
    ld a, [sAF2F]
    bit 1, a
    jr nz, func_16_4226.turn_up
    ld b, $01
    call func_3d22
    jr func_16_4282.fall
.assert $4282

; State 4: falling, moving to the +X side.
.entry func_16_4282
    call func_3bb8
    ld a, [sAF2F]
    bit 0, a
    jr nz, func_16_4253.turn_down
    ld b, $01
    call func_3d32
.fall:
    call func_16_7451
    call func_3d3d              ; Y += the curve's step
    call func_3b40
    ld a, [sAF2F]
    bit 3, a
    ; JR NZ and RET (not RET Z) so that the routine ends at 16:42A8.
    jr nz, .landed
    ret
.landed:
    ldh a, [hFFDF]          ; the walking state of the same direction
    dec a
    dec a
    ldh [hFFDF], a
    ret
.assert $42A9
.endbody

; The state table: 16:4226, 16:4253, 16:4271, 16:4282.
.data $421E, $4225

; The walker that waits unseen: its states are the walker's plus one.
.body $4712, $4754
.entry func_16_4712
    ldh a, [hFFDF]
    dec a
    jr z, .emerge
    dec a
    jr z, .walk_left
    dec a
    jr z, .walk_right
    dec a
    jr z, .fall_left
    dec a
    jr z, .fall_right
    ld a, $80               ; waiting: not drawn, and nothing else runs for it this pass
    ldh [hFFE2], a
    ; LD A,0 and LD A,1 here and below (not XOR A and INC A) so that the jumps start at
    ; 16:4749.
    ld a, $00
    ldh [hFFE8], a
    ldh [hFFDC], a
    ld a, $01
    ld [sAF3E], a
    ret
.emerge:
    ld b, $01
    call func_3d2d              ; Y -= 1
    ldh a, [hFFE8]
    inc a
    ldh [hFFE8], a
    cp $08
    ret nz
    ld a, $03               ; risen eight pixels: walk to the +X side, in front of the scenery
    ldh [hFFDF], a
    ld a, $00
    ldh [hFFDC], a
    ret
.walk_left:
.assert $4749
    jp func_16_4226
.walk_right:
.assert $474C
    jp func_16_4253
.fall_left:
.assert $474F
    jp func_16_4271
.fall_right:
.assert $4752
    jp func_16_4282
.assert $4755
.endbody

; Kind 0x53 of the object kind table.
.body $5763, $5773
.entry func_16_5763
    call func_16_757e
    ldh a, [hFFDF]
    and a
.assert $5769
    jp nz, func_16_4215
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ret
.assert $5774
.endbody

.body $5FB9, $5FDE
; An edge walker kind: four-step cycle, set-up facing the player (tile-bank bit, 0x4D).
.entry func_16_5fb9
    call func_16_757e
    ldh a, [hFFDF]
    and a
.assert $5FBF
    jp nz, func_16_4215
    call func_16_73c6
    ld a, $10
    ldh [hFFDE], a
    ld a, $4D
    ldh [hFFE2], a
    ret
.assert $5FCE

; An edge walker kind: four-step cycle, set-up facing the player (contact type 0x4D).
.entry func_16_5fce
    call func_16_757e
    ldh a, [hFFDF]
    and a
.assert $5FD4
    jp nz, func_16_4215
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ret
.assert $5FDF
.endbody
