; Platforms that wait for a rider and then travel a fixed path, a pixel per step on each axis of
; the leg, carrying the player (the player movers act only while the player stands on them).
;
; The zig-zag platforms go up, down and up again sideways (0x30, 0x20 and 0x30 steps, one on
; every second engine frame), flicker a while and start again from their place in the level's
; list; one goes to +X, its mirror to -X. The sliding platform plays its frames, slides 0x70
; pixels to +X and, after a pause, plays them back and stays, no longer a platform.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; The zig-zag platform to +X.
.body $65EC, $6606
.also $660F, $6666
.entry func_16_65ec
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $10
    ldh [hFFDE], a
    ld a, $20
    ldh [hFFE2], a
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $6606
    rst $28

; States 1 and 3: rising to +X for 0x30 steps.
.org $660F
.entry func_16_660f
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d2d
    call func_3d10
    call func_3d32
    call func_3cc0
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
    cp $30
    ret nz
    xor a
    ldh [hFFE9], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ret
.assert $6633

; State 2: falling to +X for 0x20 steps, then the last rise.
.entry func_16_6633
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d3d
    call func_3cdf
    call func_3d32
    call func_3cc0
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
    cp $20
    ret nz
    xor a
    ldh [hFFE9], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFEC], a
    ret
.assert $665A

; State 4: flickering, then back to the list position to wait again.
.entry func_16_665a
    call func_16_768b
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
.assert $6663
; The respawn tail: the object back to its list entry (16:72BF).
.entry func_16_6663
    call func_16_72bf
    ret
.assert $6667
.endbody

; The state table: 16:660F, 16:6633, 16:660F, 16:665A.
.data $6607, $660E

; The sliding platform: waits in state 4.
.body $6683, $6692
.also $669B, $66E6
.entry func_16_6683
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    ld a, $04
    ldh [hFFDF], a
    ret
.states:
    dec a
.assert $6692
    rst $28

; State 4: waiting for a rider.
.org $669B
.entry func_16_669b
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $66A5

; State 1: the frames up to 0xBE, one a run.
.entry func_16_66a5
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $BE
    ret nz
    ld a, $02
    ldh [hFFDF], a
    ld a, $70
    ldh [hFFE9], a
    ret
.assert $66B6

; State 2: sliding 0x70 pixels to +X.
.entry func_16_66b6
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d32
    call func_3cc0
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ret
.assert $66D2

; State 3: a pause, then the frames back down to 0xBC, not to be stood on any more.
.entry func_16_66d2
    ldh a, [hFFEC]
    and a
    jr z, .done
    dec a
    ldh [hFFEC], a
    ret
.done:
    ldh a, [hFFDB]
    cp $BC
    ret z
    dec a
    ldh [hFFDB], a
    xor a
    ldh [hFFE2], a
    ret
.assert $66E7
.endbody

; The state table: 16:66A5, 16:66B6, 16:66D2, 16:669B.
.data $6693, $669A

; The zig-zag platform to -X.
.body $685C, $6872
.also $687B, $68D1
.entry func_16_685c
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld a, $01
    ldh [hFFDF], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $6872
    rst $28

; States 1 and 3: rising to -X.
.org $687B
.entry func_16_687b
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d2d
    call func_3d10
    call func_3d22
    call func_3cf1
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
    cp $30
    ret nz
    xor a
    ldh [hFFE9], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ret
.assert $689F

; State 2: falling to -X.
.entry func_16_689f
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d3d
    call func_3cdf
    call func_3d22
    call func_3cf1
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
    cp $20
    ret nz
    xor a
    ldh [hFFE9], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $40
    ldh [hFFEC], a
    ret
.assert $68C6

; State 4: flickering, then back to the list position.
.entry func_16_68c6
    call func_16_768b
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    jp func_16_6663
.assert $68D2
.endbody

; The state table: 16:687B, 16:689F, 16:687B, 16:68C6.
.data $6873, $687A
