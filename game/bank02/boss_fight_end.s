; The end of a boss fight: once the beaten boss's last part has left the screen (fight signal
; sAF26 = 2) waiting parts become the reward (kind 4) in the middle of the arena, or create it
; where they stand; and the leaping pair that hops up, turns upside down, falls, turns back and
; rises off the top of the screen, where the game moves on to state 0x1D.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; Waits in state 0 for the end signal; then it stops touching the player, creates the reward
; (kind 4, shape 9) on its own place and stays behind with shape 7, doing nothing more.
.body $5606, $5628
.entry func_02_5606
    ldh a, [hFFDF]
    and a
    ret nz
    ld a, [sAF26]
    cp $02
    ret nz
    xor a
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld a, $04
    ld [sAF36], a
    ld a, $09
    ld [sAF37], a
    call func_02_7224
    ld a, $07
    ldh [hFFDB], a
    ret
.assert $5629
.endbody

; The leap of the first of the pair, state 1: up on the ramp down to its end, then upside down
; for the fall.
.body $5629, $5641
.entry func_02_5629
    call func_02_71d6
    call func_02_7270
    ldh a, [hFFE0]
    cp $15              ; the end index itself (CP C would do): lands 0x5642
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $02
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $40
    ldh [hFFDD], a
    ret
.assert $5642
.endbody

; The first of the pair: its first run creates the second (kind 5) on its own place with its own
; attribute bits; afterwards it animates on every pass and moves on every second one.
.body $5642, $5669
.entry func_02_5642
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $01
    ldh [hFFDF], a
    ld a, $05
    ld [sAF36], a
    ld a, $0C
    ld [sAF37], a
    ldh a, [hFFDD]
    ld [sAF38], a
    call func_02_7581
    ret
.states:
    call func_02_738c
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $5669
    rst $28
.assert $566A
.endbody
.data $566A, $566F

; State 2 of the first of the pair: the fall on the ramp up, then right way up again and off.
.body $5670, $5687
.entry func_02_5670
    call func_02_718f
    call func_02_7276
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $40
    ldh [hFFDD], a
    ret
.assert $5688
.endbody

; State 3 of both: 4 pixels up a step; the first of them above Y 8 ends the level (game
; state 0x1D). Y wraps, so a part that starts this state near the top goes round once more.
.body $5688, $5697
.entry func_02_5688
    ld b, $04
    call func_02_7270
    ldh a, [hFFD9]
    cp $08
    ret nc
.assert $5692
    ld a, $1D
    ld [hFF9B], a       ; three-byte store: lands 0x5698
    ret
.assert $5698
.endbody

; The second of the pair: it waits 8 runs so that its steps lag the first one's by four, then
; leaps as the first one does (its Y left as it is: B is 0 after the loop's record copy).
.body $5698, $56BD
.entry func_02_5698
    ldh a, [hFFDF]
    and a
    jp nz, .states      ; JP and LD A,0 below: they land 0x56BE
    ldh a, [hFFEC]
    inc a
    ldh [hFFEC], a
    cp $08
    ret nz
    ld a, $00
    ldh [hFFEC], a
    ld a, $01
    ldh [hFFDF], a
    call func_02_7276
    ret
.states:
    call func_02_72ef
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $56BD
    rst $28
.assert $56BE
.endbody
.data $56BE, $56C3

; State 1 of the second: as the first one's, and 0x10 higher at the turn.
.body $56C4, $56E0
.entry func_02_56c4
    call func_02_71d6
    call func_02_7270
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $02
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $40
    ldh [hFFDD], a
    ld b, $10
    call func_02_7270
    ret
.assert $56E1
.endbody

; State 2 of the second: as the first one's, and 0x10 lower at the turn.
.body $56E1, $56FD
.entry func_02_56e1
    call func_02_718f
    call func_02_7276
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $40
    ldh [hFFDD], a
    ld b, $10
    call func_02_7276
    ret
.assert $56FE
.endbody

; Does nothing until the end signal; then the reward on the floor in the middle of the arena.
.body $5EE3, $5EF3
.entry func_02_5ee3
    ld a, [sAF26]
    cp $02
    ret nz
    ld a, $90
    ldh [hFFD9], a
    ld a, $58
    ldh [hFFDA], a
    jp func_02_58f8
.assert $5EF4
.endbody
