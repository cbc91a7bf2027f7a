; The lurking charger waits behind the scenery until the player is 0x28 pixels away or more,
; turns to the player, waits, creeps 0x18 pixels nearer, comes to the front with a sound and
; charges three pixels a run until it is off the screen, where it goes back to its place in the
; level's list to start over.
;
; The vertical shuttle waits until the player is nearer than 0x20 pixels, then goes up and down
; 8 pixels for good (its legs lie with the folded movers, for the turn at 16:5D33).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $69E8, $6A09
.also $6A14, $6A15
.also $6A20, $6A52
.also $6A71, $6A88
.also $6A8F, $6A9F
; The lurking charger: waits behind the scenery, creeps nearer, then charges off the screen.
.entry func_16_69e8
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld b, $02
    call func_3d3d
    ld a, $80               ; behind the background while it lurks
    ldh [hFFDC], a
    xor a
    ldh [hFFDD], a
    ld a, $4A
    ldh [hFFE2], a
    ld a, $18
    ldh [hFFE9], a
    ld a, $18
    ldh [hFFEC], a
    ld a, $05
    ldh [hFFDF], a
    ret
.assert $6A0A

.org $6A14
.states:
    dec a
.assert $6A15
    rst $28

; State 1: waiting, then creeping to -X.
.org $6A20
.entry func_16_6a20
    ldh a, [hFFEC]
    and a
    jr z, .go
    dec a
    ldh [hFFEC], a
    ret
.go:
    ld b, $01
    call func_3d22
    jr func_16_6a30.creep
.assert $6A30

; State 2: waiting, then creeping to +X.
.entry func_16_6a30
    ldh a, [hFFEC]
    and a
    jr z, .go
    dec a
    ldh [hFFEC], a
    ret
.go:
    ld b, $01
    call func_3d32
.assert $6A3E
.creep:
    ldh a, [hFFE9]
    sub b
    ldh [hFFE9], a
    ret nz
    xor a                   ; to the front, and charge
    ldh [hFFDC], a
    ldh a, [hFFDF]
    add $02
    ldh [hFFDF], a
    ld a, $10
    ld [sA470], a
    ret
.assert $6A53

; The vertical shuttle.
.org $6A71
.entry func_16_6a71
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $48
    ldh [hFFE2], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $08
    ldh [hFFE8], a
    ld a, $08
    ldh [hFFE9], a
    ret
.states:
    dec a
.assert $6A88
    rst $28

; State 3: waiting for the player to come near; the first leg goes up.
.org $6A8F
.entry func_16_6a8f
    call func_16_74b4
    cp $20
    ret nc
    ldh a, [hFFDB]
    set 0, a
    ldh [hFFDB], a
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $6AA0
.endbody

; The charger's states: 16:6A20, 16:6A30, 16:6A53, 16:6A5A, 16:6A0A.
.data $6A16, $6A1F
; The shuttle's states: 16:6AA0, 16:6AA7, 16:6A8F.
.data $6A89, $6A8E

; The charger's state 5: lurking until the player is far enough.
.body $6A0A, $6A13
.entry func_16_6a0a
    call func_16_74b4
    cp $28
    ret c
    call func_16_73c6
    ret
.assert $6A14
.endbody

; States 3 and 4: charging to -X or +X, until off the screen.
.body $6A53, $6A67
.entry func_16_6a53
    ld b, $03
    call func_3d22
    jr func_16_6a5a.charge
.assert $6A5A
; The charger's state 4: three pixels a run to +X until it is off the screen.
.entry func_16_6a5a
    ld b, $03
    call func_3d32
.assert $6A5F
.charge:
    ldh a, [hFFDA]
    cp $B8
    ret c
    call func_16_72bf
    ret
.assert $6A68
.endbody
