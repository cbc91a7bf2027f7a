; The emerging walker: once the player is within 0x40 pixels it waits, grows into its walking
; form (frames up to 0x3E), faces the player and walks a pixel on every even engine frame,
; looking for ground on the odd ones. It falls off ledges along the falling curve. A wall does
; not stop it: every blocked step only asks for sound 1 on the fourth channel.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $49A6, $49BD
.also $49CA, $4A6E
; The emerging walker: waits for the player, grows into its walking form, walks.
.entry func_16_49a6
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $20
    ldh [hFFE2], a
    call func_16_74b4
    cp $40
    ret nc
    ld a, $05
    ldh [hFFDF], a
    ret
.states:
    ldh a, [hFFDF]
    dec a
.assert $49BD
    rst $28

; State 1: walking to the -X side.
.org $49CA
.entry func_16_49ca
    call func_16_7521
    ldh a, [hFFF0]
    and $01
    jr nz, .ground
.step_left:
.assert $49D3
    ld b, $01
    call $3D22
    call $3C30
    ld a, [sAF2F]
    bit 1, a
    ret z
    ld a, $01               ; walking into a wall: only a sound
    ld [sA478], a
    ret
.ground:
.assert $49E7
    call $3B40
    ld a, [sAF2F]
    bit 3, a
    ret nz
    ldh a, [hFFDF]          ; nothing underfoot: falling the same way
    inc a
    inc a
    ldh [hFFDF], a
    ret
.assert $49F7

; State 2: walking to the +X side.
.entry func_16_49f7
    call func_16_7521
    ldh a, [hFFF0]
    and $01
    jr nz, func_16_49ca.ground
.step_right:
.assert $4A00
    ld b, $01
    call $3D32
    call $3BCC
    ld a, [sAF2F]
    bit 0, a
    ret z
    ld a, $01
    ld [sA478], a
    ret
.assert $4A14

; State 3: falling, moving to the -X side.
.entry func_16_4a14
    ldh a, [hFFF0]
    and $01
    jr z, func_16_49ca.step_left
.fall:
.assert $4A1A
    call $3B40
    ld a, [sAF2F]
    bit 3, a
    jr nz, .landed
    call func_16_7451
    call $3D3D
    ret
.landed:
    xor a                   ; the next fall starts slow again
    ldh [hFFE0], a
    ldh a, [hFFDF]
.assert $4A30
    sub $02
    ldh [hFFDF], a
    ret
.assert $4A35

; State 4: falling, moving to the +X side.
.entry func_16_4a35
    ldh a, [hFFF0]
    and $01
    jr z, func_16_49f7.step_right
    jr func_16_4a14.fall
.assert $4A3D

; State 5: a pause of 0x20 runs.
.entry func_16_4a3d
    call func_16_7521
    ldh a, [hFFEA]
    inc a
    ldh [hFFEA], a
    cp $20
    ret nz
    xor a
    ldh [hFFEA], a
    ld a, $06
    ldh [hFFDF], a
    ret
.assert $4A50

; State 6: growing a frame on every eighth engine frame, up to 0x3E; then towards the player.
.entry func_16_4a50
    ldh a, [hFFF0]
    and $07
    ret nz
    ldh a, [hFFDB]
    inc a
    ldh [hFFDB], a
    cp $3E
    ret nz
    call func_16_73c6
    ld a, $4D
    ldh [hFFE2], a
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ; A player standing on it is lifted by B, which 16:73C6 leaves holding the X high byte;
    ; the 8 in A is not what 0x3D10 uses.
    ld a, $08
    call $3D10
    ret
.assert $4A6F
.endbody

; The state table: 16:49CA, 16:49F7, 16:4A14, 16:4A35, 16:4A3D, 16:4A50.
.data $49BE, $49C9
