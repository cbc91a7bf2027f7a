; The hovering boss (the 0x5EF4 kind), states 4-7: it climbs straight up on even passes, then
; sinks diagonally every 4th pass, drifting sideways and turning at the columns 0x10 and 0xA0; at
; the top of a climb it often loads one of its drops (the parts in slots 1 and 2) with its own
; position. The drop (kind 0x0F) waits in shape 0x0E, falls when loaded, then creeps towards the
; player following the player's height, and waits again once it has left the screen.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; States 4 and 6: the climb, a pixel on every even pass for the climb counter; at its top a
; drop is loaded three times in four (the divider's low bits).
.body $5F65, $5F81
.entry func_02_5f65
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_02_7270
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    ld a, [rDIV]        ; three-byte read: lands 0x5F7C
    and $03
    jr nz, hover_load_drop
.assert $5F7C
; Shape 0x2C, then the end of the hover phase.
.entry func_02_5f7c
    ld a, $2C
    ldh [hFFDB], a
    jr hover_phase_end
.assert $5F82
.endbody

; State 5: after a load the pause of the timer's runs, then the sink to the right: every 4th
; pass X + 1 and Y + 2 for the counter; at the right end the turn to state 7.
.body $5F82, $5FB0
.entry func_02_5f82
    ldh a, [hFFEC]
    and a
    jr z, .sink
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $2C
    ldh [hFFDB], a
.sink:
    call func_02_72fd
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDA]
    cp $A0
    jr nc, .turn
    ld b, $01
    call func_02_726a
    jr func_02_5fb1.down
; A turn at an edge takes the whole run and keeps the counter: the sink goes on the other way.
.turn:
    ldh a, [hFFDF]
    xor $02
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $5FB1
.endbody

; State 7: the sink to the left, as state 5; its end runs on into the phase end.
.body $5FB1, $6028
.entry func_02_5fb1
    ldh a, [hFFEC]
    and a
    jr z, .sink
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $2C
    ldh [hFFDB], a
.sink:
    call func_02_72fd
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDA]
    cp $10
    jr c, func_02_5f82.turn
    ld b, $01
    call func_02_7264
.down:
    inc b               ; the 1 of the side step becomes the 2 of the sink
    call func_02_7276
    ld hl, hFFE8
    dec [hl]
    dec [hl]
    ret nz
    ld a, $2E
    ldh [hFFDB], a
.assert $5FDF
; The end of a climb or sink: the counter reloaded, the other state of the pair; the end of a
; sink (a new even state) asks for sound 7.
hover_phase_end:
    ldh a, [hFFE9]
    ldh [hFFE8], a
    ldh a, [hFFDF]
    xor $01
    ldh [hFFDF], a
    and $01
    ret nz
    ld a, $07
    ld [sA470], a
    ret
; Loading a drop: slot 1 and slot 2 in turn, only a drop that waits in state 0; it gets the
; boss's position and shape 0x31, and the boss pauses in shape 0x2F.
hover_load_drop:
    ld a, [sAFCB]
    and a
    jr nz, .slot_2
    ld a, [sAD2F]
    and a
    jp nz, func_02_5f7c
    ld hl, sAD29
    jr .load
.slot_2:
    ld a, [sAD4F]
    and a
    jp nz, func_02_5f7c
    ld hl, sAD49
.load:
    ldh a, [hFFD9]
    ld [hl+], a
    ldh a, [hFFDA]
    ld [hl+], a
    ld [hl], $31
    ld a, [sAFCB]
    xor $01
    ld [sAFCB], a
    ld a, $2F
    ldh [hFFDB], a
    ld a, $30
    ldh [hFFEC], a
    jp hover_phase_end  ; JP: lands 0x6029
.assert $6029
.endbody

; The drop (kind 0x0F): at the fight's end only the drop in slot 2 becomes the reward; a drop
; that was hit this pass does nothing more; at rest it waits until the boss gives it a shape.
.body $6029, $605D
.entry func_02_6029
    ld a, [sAF26]
    cp $02
    jr nz, .fight
    ld a, [sAF29]
    cp $40
    ret nz
    ld a, $70
    ldh [hFFD9], a
    ld a, $58
    ldh [hFFDA], a
    jp func_02_58f8
.fight:
    call func_02_5285
    ld a, [sAF3E]
    and a
    ret nz
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ldh a, [hFFDB]
    cp $0E
    ret z
    ld a, $03
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFE2], a
    ret
.states:
    dec a
.assert $605D
    rst $28
.assert $605E
.endbody
.data $605E, $6063

; State 3 of the drop: the fall of 15 steps on the ramp down; then it faces the player (state 1
; or 2) in shape 0x32.
.body $6064, $607C
.entry func_02_6064
    call func_02_71eb
    call func_02_7276
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $32
    ldh [hFFDB], a
    call func_02_727c
    ld a, $20
    ldh [hFFE9], a
    ret
.assert $607D
.endbody

; State 1 of the drop: a pixel to the left every 4th pass.
.body $607D, $608B
.entry func_02_607d
    call func_02_72fd
    ldh a, [hFFF0]
    and $03
    ret nz
    ld b, $01
    call func_02_7264
    jr func_02_608c.creep
.assert $608C
.endbody

; State 2 of the drop: a pixel to the right every 4th pass. Off the screen (X 0xB8 or more, also
; past 0 on the left) it waits again where it is; else it follows the player's height a pixel.
.body $608C, $60B8
.entry func_02_608c
    call func_02_72fd
    ldh a, [hFFF0]
    and $03
    ret nz
    ld b, $01
    call func_02_726a
.creep:
    ldh a, [hFFDA]
    cp $B8
    jr c, .follow
    ld a, $0E
    ldh [hFFDB], a
    xor a
    ldh [hFFDF], a
    ret
.follow:
    call func_02_72c2
    ld b, $01
    ld a, [sAF2C]
    cp $01
    jr nz, .up
    jp func_02_7276
.up:
    jp func_02_7270
.assert $60B9
.endbody
