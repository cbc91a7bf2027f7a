; The walking and hopping boss parts (the 0x5C36, 0x5D4F and 0x5E07 kinds), states 4 and 5: they
; cross the floor between the columns 0x10 and 0xA0 and turn at either end. Their speed grows as
; hit points go: B = 4 - hit points / 2 (the part's own in hFFD8, or the boss's for the high
; hopper). Every turn and every landing asks for the sound numbered as the part's kind.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; Walking right.
.body $5D13, $5D28
.entry func_02_5d13
    call func_02_73d7
    ldh a, [hFFD8]
    srl a
    ld b, a
    ld a, $04
    sub b
    ld b, a
    call func_02_726a
    ldh a, [hFFDA]
    cp $A0
    ret c
    jr func_02_5d3d
.assert $5D29
.endbody

; Walking left, running on into the turn at the left end.
.body $5D29, $5D4E
.entry func_02_5d29
    call func_02_73d7
    ldh a, [hFFD8]
    srl a
    ld b, a
    ld a, $04
    sub b
    ld b, a
    call func_02_7264
    ldh a, [hFFDA]
    cp $10
    ret nc
.assert $5D3D
; The turn: the other state of the pair, mirrored the other way, and the part's sound.
.entry func_02_5d3d
    ldh a, [hFFDF]
    xor $01
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ldh a, [hFFD5]
    ld [sA470], a
    ret
.assert $5D4F
.endbody

; Hopping left: after a landing a pause of the timer's runs in shape 0x28, then shape 0x20 and on
; in the same run. A turn takes the whole run; the hop goes on afterwards where it was.
.body $5D8F, $5DDE
.entry func_02_5d8f
    ldh a, [hFFEC]
    and a
    jr z, .walk
    ld a, $28
    ldh [hFFDB], a
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $20
    ldh [hFFDB], a
.walk:
    ldh a, [hFFD8]
    srl a
    ld b, a
    ld a, $04
    sub b
    ld b, a
    call func_02_7264
    ldh a, [hFFDA]
    cp $10
    jr c, func_02_5d3d
.hop:
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_02_71eb
    call func_02_7270
    jr func_02_5dc7
.fall:
    call func_02_7187
    call func_02_7276
.assert $5DC7
; The end of a hop half (15 steps up, 15 down, each on its ramp): at the landing the pause of 8
; runs and the part's sound.
.entry func_02_5dc7
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret nz
    ld a, $08
    ldh [hFFEC], a
    ldh a, [hFFD5]
    ld [sA470], a
    ret
.assert $5DDF
.endbody

; Hopping right.
.body $5DDF, $5E06
.entry func_02_5ddf
    ldh a, [hFFEC]
    and a
    jr z, .walk
    ld a, $28
    ldh [hFFDB], a
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $20
    ldh [hFFDB], a
.walk:
    ldh a, [hFFD8]
    srl a
    ld b, a
    ld a, $04
    sub b
    ld b, a
    call func_02_726a
    ldh a, [hFFDA]
    cp $A0
    jp nc, func_02_5d3d
    jr func_02_5d8f.hop
.assert $5E07
.endbody

; High hopping left: the pause counts on every pass, the part moves only on even passes, and
; every step up or down is 2 pixels more than the ramp's.
.body $5E6E, $5EB4
.entry func_02_5e6e
    ldh a, [hFFEC]
    and a
    jr z, .walk
    ld a, $28
    ldh [hFFDB], a
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $29
    ldh [hFFDB], a
.walk:
    ldh a, [hFFF0]
    and $01
    ret nz
    ld a, [sAFC5]
    srl a
    ld b, a
    ld a, $04
    sub b
    ld b, a
    call func_02_7264
    ldh a, [hFFDA]
    cp $10
    jp c, func_02_5d3d
.hop:
    ldh a, [hFFE8]
    and a
    jr nz, .fall
    call func_02_71eb
    inc b
    inc b
    call func_02_7270
    jp func_02_5dc7
.fall:
    call func_02_7187
    inc b
    inc b
    call func_02_7276
    jp func_02_5dc7
.assert $5EB5
.endbody

; High hopping right.
.body $5EB5, $5EE2
.entry func_02_5eb5
    ldh a, [hFFEC]
    and a
    jr z, .walk
    ld a, $28
    ldh [hFFDB], a
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $29
    ldh [hFFDB], a
.walk:
    ldh a, [hFFF0]
    and $01
    ret nz
    ld a, [sAFC5]
    srl a
    ld b, a
    ld a, $04
    sub b
    ld b, a
    call func_02_726a
    ldh a, [hFFDA]
    cp $A0
    jp nc, func_02_5d3d
    jr func_02_5e6e.hop
.assert $5EE3
.endbody
