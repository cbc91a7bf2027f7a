; The bouncing walker: walks a pixel on every second run, turns at walls and hops all the time,
; a full hop and then three shorter ones (they start further along the rising curve), after
; which it faces the player again. Three kinds share the walk and the hops; they differ in their
; animation and set-up.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $462E, $4645
.also $464E, $46E0
; Alternate kind 0x08, a bouncing walker: frame toggle, set-up facing the player, shared states.
.entry func_16_462e
    call func_16_7521
    ldh a, [hFFDF]
    and a
    jr nz, func_16_4642
    call func_16_73c6
    ld a, $10
    ldh [hFFDE], a
    ld a, $56
    ldh [hFFE2], a
    ret
.assert $4642

; The bouncing walkers' state dispatch, shared by three kinds.
.entry func_16_4642
    ldh a, [hFFDF]
    dec a
.assert $4645
    rst $28

; States 1 and 3: walking to the -X side; the odd engine frames hop.
.org $464E
.entry func_16_464e
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_466d.vertical
    ld b, $01
    call $3D22
    call $3C1C
    ld a, [sAF2F]
    bit 1, a
    ret z
    ld a, $02
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $466D

; States 2 and 4: walking to the +X side.
.entry func_16_466d
    ldh a, [hFFF0]
    and $01
    jr nz, .vertical
    ld b, $01
    call $3D32
    call $3BB8
    ld a, [sAF2F]
    bit 0, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $468C

; The hop, on the odd engine frames.
.vertical:
    ldh a, [hFFE8]
    cp $01
    jr z, .fall
    call func_16_747a
    ldh a, [hFFE0]
    cp c
    jr z, .top
    call $3D2D
    call $3B7C              ; a block above the head ends the rise
    ld a, [sAF2F]
    bit 2, a
    ret z
.top:
    xor a
    ldh [hFFE0], a
    inc a
    ldh [hFFE8], a
    ret
.fall:
    call func_16_7451
    call $3D3D
    call $3B40
    ld a, [sAF2F]
    bit 3, a
    ret z
    xor a                   ; landed
.assert $46BD
    ldh [hFFE8], a
.assert $46BF
    ldh a, [hFFE9]
    inc a
    cp $04
    jr z, .series
    ldh [hFFE9], a
    ld a, $0A               ; the shorter hops
    ldh [hFFE0], a
    ldh a, [hFFDF]
    cp $03
    ret nc
    inc a
    inc a
    ldh [hFFDF], a
    ret
.series:
    xor a                   ; four landings: a full hop again, towards the player
    ldh [hFFE0], a
    ldh [hFFE8], a
    ldh [hFFE9], a
    call func_16_73c6
    ret
.assert $46E1
.endbody

; The state table: 16:464E, 16:466D, 16:464E, 16:466D.
.data $4646, $464D

; Kind 0x5A of the object kind table: turns its sprite to and fro as it goes.
.body $5B0E, $5B1E
.entry func_16_5b0e
    call func_16_7678
    ldh a, [hFFDF]
    and a
    jp nz, func_16_4642
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ret
.assert $5B1F
.endbody

; Always drawn unflipped, whichever way it walks; starts to the -X side.
.body $69D3, $69E7
.entry func_16_69d3
    call func_16_7511
    xor a
    ldh [hFFDD], a
    ldh a, [hFFDF]
    and a
    jp nz, func_16_4642
    ld a, $4D
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $69E8
.endbody
