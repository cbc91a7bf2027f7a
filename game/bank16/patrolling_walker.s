; The patrolling walker: walks a pixel on every even engine frame, turns at walls, and now and
; then (the divider's low six bits 0 on a moving run) stops to face the player and strike a
; pose for 0x28 counted runs; then it stands for 0x24 runs and walks on. It starts in the pose.
; Its tile bank blinks all the time.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4A6F, $4A79
.also $4A82, $4B0E
; The patrolling walker: walks, turns at walls, now and then poses facing the player.
.entry func_16_4a6f
    ; A three-byte load of hFFDF (not LDH) so that the RST lands at 16:4A79.
    ld a, [hFFDF]
    and a
    jr nz, .states
    jp func_16_4abe
.states:
    dec a
.assert $4A79
    rst $28

; State 1: walking to the -X side.
.org $4A82
.entry func_16_4a82
    call func_16_768b
    ldh a, [hFFEC]          ; standing still after a pose
    and a
    jr z, .walk
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $40
    ldh [hFFDB], a
    ld a, $4C
    ldh [hFFE2], a
.walk:
    call func_16_75e6
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [rDIV]
    and $3F
    ; JP (not JR) here and in state 2 so that the pose starts at 16:4ABE.
    jp z, func_16_4abe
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
.assert $4ABE

; Into the pose, facing the player.
.entry func_16_4abe
    call func_16_73c6
    ldh a, [hFFDF]
    inc a
    inc a
    ldh [hFFDF], a
    ld a, $44
    ldh [hFFDB], a
    xor a
    ldh [hFFDE], a
    ld a, $4D
    ldh [hFFE2], a
    ret
.assert $4AD3

; State 2: walking to the +X side.
.entry func_16_4ad3
    call func_16_768b
    ldh a, [hFFEC]
    and a
    jr z, .walk
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $40
    ldh [hFFDB], a
    ld a, $4C
    ldh [hFFE2], a
.walk:
    call func_16_75e6
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [rDIV]
    and $3F
    jp z, func_16_4abe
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
.assert $4B0F
.endbody

; The state table: 16:4A82, 16:4AD3, 16:4B0F, 16:4B31.
.data $4A7A, $4A81

; The poses (states 3 and 4): 0x28 counts on even engine frames, then walking on the same way.
.body $4B0F, $4B42
.entry func_16_4b0f
    call func_16_7521
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
    cp $28
    ret nz
    jr .end                 ; as state 4 does
.end:
.assert $4B21
    xor a
    ldh [hFFE9], a
.assert $4B24
    ldh [hFFEA], a
    ldh a, [hFFDF]
    dec a
    dec a
    ldh [hFFDF], a
    ld a, $24
    ldh [hFFEC], a
    ret
.assert $4B31

; The patrolling walker's state 4: the pose facing +X, counted on even engine frames.
.entry func_16_4b31
    call func_16_7521
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFE9]
    inc a
    ldh [hFFE9], a
    cp $28
    ret nz
    jr func_16_4b0f.end
.assert $4B43
.endbody
