; The shy follower creeps towards the player only while the player looks away: when the
; player's side (sAF2C) and facing (sA22B) agree it follows, a pixel sideways and the homing
; flyer's vertical approach per fourth engine frame; otherwise it hides. It picks its way when it
; starts following and keeps it until it hides again.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $5545, $5597
.also $559D, $55AC
; Kind 0x4D, the shy follower: creeps toward the player while the player looks away.
.entry func_16_5545
    ldh a, [hFFF0]
    and $03
    ret nz
    call func_16_73e0
    ld hl, sA22B
    ld a, [sAF2C]
    cp [hl]
    jr nz, .hide
    ldh a, [hFFDF]
    dec a
    jr z, .right
    dec a
    jr z, .left
.assert $555E
    ld a, $0D
    ldh [hFFDB], a
    ld bc, $0002            ; towards -X: facing 0, state 2
    ld a, [sAF2C]
    dec a
    jr nz, .set
    ld bc, $2001            ; towards +X: facing 0x20, state 1
.set:
    ld a, b
    ldh [hFFDD], a
    ld a, c
    ldh [hFFDF], a
    ld a, $08
    ldh [hFFE8], a
.assert $5578
    ldh [hFFE9], a
    ld a, $48
    ldh [hFFE2], a
    ret
.assert $557F
.hide:
    ld a, $0E
    ldh [hFFDB], a
    xor a
    ldh [hFFDF], a
    ret
.assert $5587
.right:
    call func_16_50e9
    ld b, $01
    call func_3d32
    ldh a, [hFFE9]
    cp $10
    ret z
    inc a
    ldh [hFFE9], a
    ret
.org $559D
.left:
    call func_16_50e9
    ld b, $01
    call func_3d22
    ldh a, [hFFE9]
    and a
    ret z
    dec a
    ldh [hFFE9], a
    ret
.assert $55AD
.endbody

; What follows each following state's RET: bytes no path of the kind reaches.
.unreached $5598, $559C
.unreached $55AD, $55B1
