; The pacing shooter walks a leg to and fro (half a leg first), stops at each end to aim level or
; up at the player, fires, waits and walks back the other way. Its shot is the drifter below: it
; reads the shooter's facing and the upward bit from the attribute bits it was created with.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6773, $678A
.also $6793, $6800
; The pacing shooter: walks its legs, stops to aim and fire, walks back.
.entry func_16_6773
    ldh a, [hFFDF]
    and a
    jp nz, .states          ; JP (not JR) so that the dispatch lands before the table at 16:678B
    ld a, $4D
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $18
    ldh [hFFE9], a
    ld a, $30
    ldh [hFFE8], a
    ret
.states:
    dec a
.assert $678A
    rst $28

; State 1: walking to -X.
.org $6793
.entry func_16_6793
    call func_16_751a
    ld b, $01
    call func_3d22
    jr func_16_679d.leg
.assert $679D

; State 2: walking to +X.
.entry func_16_679d
    call func_16_751a
    ld b, $01
    call func_3d32
.leg:
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
.assert $67AB
    ldh a, [hFFDF]          ; the leg's end: aim, walking state kept for after the shot
    ldh [hFFEF], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFEC], a
    call func_16_741a
    ld a, [sAF2C]
    cp $FF
    jr nz, .level
    ld a, $94
    ldh [hFFDB], a
    ret
.level:
    ld a, $93
    ldh [hFFDB], a
    ret
.assert $67CB

; State 3: aiming, then the shot (bit 0 of its attributes: fired upward).
.entry func_16_67cb
    ldh a, [hFFEC]
    and a
    jr z, .fire
    dec a
    ldh [hFFEC], a
    ret
.fire:
    ld a, $91
    ld [sAF37], a
    ldh a, [hFFDB]
    cp $94
    jr z, .up
    ldh a, [hFFDD]
    jr .attributes
.up:
    ldh a, [hFFDD]
    set 0, a
.attributes:
    ld [sAF38], a
    ld a, $4E
    ld [sAF36], a
    call func_16_736d
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ld a, $11
    ld [sA470], a
    ret
.assert $6801
.endbody

; The state table: 16:6793, 16:679D, 16:67CB, 16:6801.
.data $678B, $6792

; The drifter: diagonally up when bit 0 of its attributes is set at its set-up, else level at two
; pixels a run; the side from its facing.
.body $6816, $6835
.also $683E, $685B
.entry func_16_6816
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $49
    ldh [hFFE2], a
    call func_3cb1
    ldh a, [hFFDD]
    bit 0, a
    jr z, .level
    and $FE
    ldh [hFFDD], a
    ret
.level:
    ldh a, [hFFDF]
    add $02
    ldh [hFFDF], a
    ret
.states:
    dec a
.assert $6835
    rst $28

; States 1 and 2: rising to -X or +X.
.org $683E
.entry func_16_683e
    ld b, $01
    call func_3d22
    jr func_16_6845.up
.assert $6845
; The drifter shot's state 2: a pixel to +X and one up.
.entry func_16_6845
    ld b, $01
    call func_3d32
.up:
    ld b, $01
    call func_3d2d
    ret
.assert $6850

; States 3 and 4: level to -X or +X.
.entry func_16_6850
    ld b, $02
    call func_3d22
    ret
.assert $6856
; The drifter shot's state 4: two pixels to +X.
.entry func_16_6856
    ld b, $02
    call func_3d32
    ret
.assert $685C
.endbody

; The state table: 16:683E, 16:6845, 16:6850, 16:6856.
.data $6836, $683D
