; The homing dasher: dashes sideways towards the player's side on the speeding-up curve while
; drifting a pixel per step towards the player's height; after each dash it faces the player
; again, picks its drift anew and pauses 0x28 runs, animating. It never looks at the blocks.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4B43, $4B53
.also $4B58, $4BB9
; The homing dasher: dashes toward the player's side while drifting to the player's height.
.entry func_16_4b43
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $4B53
    rst $28

; State 1: dashing to the -X side.
.org $4B58
.entry func_16_4b58
    ldh a, [hFFEC]
    and a
    jr z, .dash
    call func_16_75b6
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
.dash:
    call func_16_75b4
    ldh a, [hFFF0]
    and $01
    ret nz
    call func_16_7451
    call $3D22
.drift:
    ld b, $01
    ldh a, [hFFE8]
    and a
    jr nz, .up
    call $3D3D
    jr .end
.up:
    call $3D2D
.end:
    ldh a, [hFFE0]          ; C: the curve's last index, from 16:7451
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    call func_16_73c6
    call func_16_741a       ; A = 1 when the player is lower: drift down
    dec a
    jr z, .set
    ld a, $01
.set:
    ldh [hFFE8], a
    ld a, $28
    ldh [hFFEC], a
    ret
.assert $4B9C

; State 2: dashing to the +X side.
.entry func_16_4b9c
    ldh a, [hFFEC]
    and a
    jr z, .dash
    call func_16_75b6
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
.dash:
    call func_16_75b4
    ldh a, [hFFF0]
    and $01
    ret nz
    call func_16_7451
    call $3D32
    jr func_16_4b58.drift
.assert $4BBA
.endbody

; The state table: 16:4B58, 16:4B9C.
.data $4B54, $4B57
