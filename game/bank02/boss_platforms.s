; The rising platforms of the side-switching boss's fight: two side platforms resting at Y 0x84
; (slots 1 and 3) and a middle one at Y 0x74. When the thrown object lands, the platform that its
; path and the boss's side choose shakes, rises (carrying a player who stands on it), pauses,
; lets the object go and falls back. At the fight's end the middle platform becomes the reward.
; Also the tail that turns a part into the reward (kind 4), which other parts jump to.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; A side platform at rest reacts to a landed object on path 1 or 3: path 1 sets off the platform
; in slot 1 when the boss stands on the right and the one in slot 3 when it stands on the left,
; path 3 the other way round.
.body $5824, $5863
.entry func_02_5824
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, [sAFC8]
    and a
    ret z
    ld a, [sAFC7]
    bit 0, a
    ret z
    cp $01
    jr nz, .path_3
    ld a, [sAFC9]
    and a
    jr nz, .slot_3
.slot_1:
    ld a, [sAF29]
    cp $20
    jr .this_slot
.path_3:
    ld a, [sAFC9]
    and a
    jr nz, .slot_1
.slot_3:
    ld a, [sAF29]
    cp $60
.this_slot:
    ret nz
    ld a, $01
    ldh [hFFDF], a
    ld a, $50
    ldh [hFFE8], a
    ld a, $40
    ldh [hFFEC], a
    ld a, $19
    ldh [hFFDB], a
    ret
.states:
    dec a
.assert $5863
    rst $28
.assert $5864
.endbody
.data $5864, $586B

; State 1: shaking (the mirror bit every 4 passes) for the timer's runs, then the rise.
.body $586C, $5882
.entry func_02_586c
    call func_02_73f4
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $02
    ldh [hFFDF], a
    ld a, $13
    ldh [hFFDB], a
    ld a, $05
    ld [sA478], a
    ret
.assert $5883
.endbody

; State 2: 2 pixels up a run, carrying the player who stands on it, for the rise counter; it
; stops where it is (and stays harmless) once the boss's hit points are gone.
.body $5883, $58A3
.entry func_02_5883
    ld a, [sAF26]
    and a
    jr z, .rise
    xor a
    ldh [hFFE2], a
    ret
.rise:
    ld b, $02
    call func_02_7270
    call func_3d10
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ret
.assert $58A4
.endbody

; State 3: the pause at the top; then the landed object may go (it removes itself) and the fall.
.body $58A4, $58B2
.entry func_02_58a4
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    xor a
    ld [sAFC8], a
    ld a, $04
    ldh [hFFDF], a
    ret
.assert $58B3
.endbody

; State 4 of a side platform: the fall on the ramp up (its step index is never reset, so later
; falls run at full speed from the start) until a run begins at or below the rest Y 0x84.
.body $58B3, $58C7
.entry func_02_58b3
    ldh a, [hFFD9]
    cp $84
    jr c, .fall
    ld a, $84
    ldh [hFFD9], a
    xor a
    ldh [hFFDF], a
    ret
.fall:
    call func_02_718f
    call func_02_7276
    ret
.assert $58C8
.endbody

; The middle platform: the reward at the fight's end; at rest it reacts to a landed object on
; path 2 (a rise of 0x40).
.body $58C8, $5909
.entry func_02_58c8
    ld a, [sAF26]
    cp $02
    jr nz, .fight
    ld a, $74
    ldh [hFFD9], a
    ld a, $58
    ldh [hFFDA], a
    jr func_02_58f8
.fight:
    ldh a, [hFFDF]
    and a
    jr nz, middle_platform_states
    ld a, [sAFC8]
    and a
    ret z
    ld a, [sAFC7]
    cp $02
    ret nz
    ld a, $01
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFE8], a
    ldh [hFFEC], a
    ld a, $19
    ldh [hFFDB], a
    ret
.assert $58F8
; The part becomes the reward: kind 4 with shape 9, from its state 0, harmless.
.entry func_02_58f8
    ld a, $04
    ldh [hFFD5], a
    ld a, $09
    ldh [hFFDB], a
    xor a
    ldh [hFFDF], a
    ldh [hFFE0], a
    ldh [hFFE2], a
    ret
middle_platform_states:
    dec a
.assert $5909
    rst $28
.assert $590A
.endbody
.data $590A, $5911

; State 4 of the middle platform: as the side platforms' fall, to its rest Y 0x74.
.body $5912, $5926
.entry func_02_5912
    ldh a, [hFFD9]
    cp $74
    jr c, .fall
    ld a, $74
    ldh [hFFD9], a
    xor a
    ldh [hFFDF], a
    ret
.fall:
    call func_02_718f
    call func_02_7276
    ret
.assert $5927
.endbody
