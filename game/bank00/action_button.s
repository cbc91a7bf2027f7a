; The A button's effect on the player's jump (bank 0), by the player's ability bits in sA287:
; held in the air it raises the jump counter sA201 (the index into the vertical velocity tables),
; with bit 1 each new press restarts the jump, with bit 3 the boost lasts 0x32 frames per time in
; the air. Without an ability nothing happens.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $0FF2, $108F
; The A button's effects on the jump, by the player's ability bits (quick rise, action pose, boost).
.entry func_0ff2
    ld a, [sA24F]               ; not while the player is walked automatically
    and a
    ret nz
    ld a, [sA287]
    and a
    ret z
    bit 0, a                    ; bit 0 before bit 1 before bit 3
    jr nz, .quick_rise
    bit 1, a
    jr nz, .restart
    bit 3, a
    jr nz, .boost
; No known bit: two steps a frame, up to 0x4A.
    ld a, [sA214]
    and a
    ret nz
    ldh a, [hFF80]
    bit 0, a
    ret z
    ldh a, [hFF81]
    bit 0, a
    jr z, .rise
    ld a, $12
    ld [sA460], a
.rise:
    ld a, [sA201]
    cp $4A
    ret nc
    add $02
    ld [sA201], a
    ret
; Bit 0: four steps a frame, up to 0x48.
.quick_rise:
    ld a, [sA214]
    and a
    ret nz
    ldh a, [hFF80]
    bit 0, a
    ret z
    ldh a, [hFF81]
    bit 0, a
    jr z, .quick_step
    ld a, $12
    ld [sA460], a
.quick_step:
    ld a, [sA201]
    cp $48
    ret nc
    add $04
    ld [sA201], a
    ret
; Bit 1: every new press restarts the jump, on the ground or not; the action pose and its
; sound only when the last pose is over.
.restart:
    ldh a, [hFF81]
    bit 0, a
    ret z
    ld a, $34
    ld [sA201], a
    ld a, [sA285]
    and a
    ret nz
    ld a, $08
    ld [sA285], a
    ld a, $03
    ld [sA460], a
    ret
; Bit 3: the boost timer is refilled on the ground and emptied once A is let go.
.boost:
    ld a, [sA214]
    and a
    jr z, .boost_air
    ld a, $32
    ld [sA2B2], a
    ret
.boost_air:
    ldh a, [hFF80]
    bit 0, a
    jr nz, .boost_held
    xor a
    ld [sA2B2], a
    ret
.boost_held:
    ld a, [sA2B2]
    and a
    ret z
    dec a
    ld [sA2B2], a
    ld a, [sA201]
    cp $4A
    ret nc
    add $02
    ld [sA201], a
    ret
.assert $1090
.endbody
