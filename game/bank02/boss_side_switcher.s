; The side-switching boss (the 0x56FE kind), fight states 3-7: it shows itself at the left or
; the right edge of the arena, shakes, throws an object along one of four paths, stays open to
; hits for a while, vanishes through a run of shapes and waits before its next appearance, on a
; side chosen at random. The placing before each appearance and the shake step are here too.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; State 3: shake until the shake count has run out, then open to hits and throw: a part of kind
; 9 with shape 0x1A and the boss's attribute bits, on a path picked by the divider.
.body $5786, $57BC
.entry func_02_5786
    call func_02_5c19
    ldh a, [hFFEA]
    and a
    ret nz
    ld a, $04
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFDB], a
    ld a, $45
    ldh [hFFE2], a
    ld a, $70
    ldh [hFFEC], a
    ld a, [rDIV]        ; three-byte read, as in the placing: lands 0x57BD
    and $03
    ld [sAFC7], a
    ld a, $09
    ld [sAF36], a
    ld a, $1A
    ld [sAF37], a
    ldh a, [hFFDD]
    ld [sAF38], a
    call func_02_7224
    ld a, $06
    ld [sA478], a
    ret
.assert $57BD
.endbody

; State 4: open to hits for the timer's runs, then the vanishing shapes from 0x14 on, no longer
; hittable.
.body $57BD, $57CE
.entry func_02_57bd
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $14
    ldh [hFFDB], a
    ld a, $05
    ldh [hFFDF], a
    xor a
    ldh [hFFE2], a
    ret
.assert $57CF
.endbody

; State 5: the next shape every 4 passes; after 0x18 the part is gone (shape 0x0E) and pauses.
.body $57CF, $57E8
.entry func_02_57cf
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $19
    ret nz
    ld a, $0E
    ldh [hFFDB], a
    ld a, $06
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFE8], a
    ret
.assert $57E9
.endbody

; State 6: the pause, counted down by 2.
.body $57E9, $57F5
.entry func_02_57e9
    ld b, $02
    ldh a, [hFFE8]
    sub b
    ldh [hFFE8], a
    ret nz
    ld a, $07
    ldh [hFFDF], a
    ret
.assert $57F6
.endbody

; State 7: back to the waiting state 0, which starts the next appearance.
.body $57F6, $57F9
.entry func_02_57f6
    xor a
    ldh [hFFDF], a
    ret
.assert $57FA
.endbody

; Placing before an appearance: the side changes unless the divider's low two bits are 0; on
; the right the part stands unmirrored at X 0x98, on the left mirrored at X 0x18.
.body $57FA, $5823
.entry func_02_57fa
    ld a, $70
    ldh [hFFD9], a
    ld a, [rDIV]        ; three-byte read: lands 0x5824
    and $03
    jr z, .side
    ld a, [sAFC9]
    xor $01
    ld [sAFC9], a
.side:
    ld a, [sAFC9]
    and a
    jr nz, .left
    ld a, $98
    ldh [hFFDA], a
    xor a
    ldh [hFFDD], a
    ret
.left:
    ld a, $18
    ldh [hFFDA], a
    ld a, $20
    ldh [hFFDD], a
    ret
.assert $5824
.endbody

; The shake step: the shake count drops at every multiple of 8 passes (shape bit 0 cleared);
; within the 8 the other shape shows from the pass whose low bits equal the count.
.body $5C19, $5C35
.entry func_02_5c19
    ldh a, [hFFEA]
    ld b, a
    ldh a, [hFFF0]
    and $07
    jr nz, .within
    ld a, b
    dec a
    ldh [hFFEA], a
    ldh a, [hFFDB]
    and $FE
    ldh [hFFDB], a
    ret
.within:
    cp b
    ret nz
    ldh a, [hFFDB]
    xor $01
    ldh [hFFDB], a
    ret
.assert $5C36
.endbody
