; The knock-back hop. When the contact handler knocks an object back it sets hFFEB (1 or 2) and
; state 0; from then on this machine runs in place of the object's kind routine: the object
; turns away from the player, hops up along the rise curve 16:74A4 moving one pixel a step
; sideways and bouncing off walls, falls along 16:7488 and, on landing, starts its kind again
; (mode 1) or, in mode 2, goes on as its kind in a walking state with its contact type kept.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4101, $4111
.also $411A, $41B0
; The knock-back hop, run instead of the kind while hFFEB is set: the set-up turns it away.
.entry func_16_4101
    ldh a, [hFFDF]
    and a
    jr nz, .hop
    call func_16_73c6       ; state 2 and facing +X when the player is to the +X side...
    ldh a, [hFFDD]          ; ...then turned round: away from the player
    xor $20
    ldh [hFFDD], a
    ret
.hop:
.assert $4110
    dec a
    rst $28
.assert $4112
; States 1-4: rising to the +X side, rising to the -X side, falling to +X, falling to -X.
.org $411A
.entry func_16_411a
    ld b, $01
    call func_3d32              ; X += 1
    call func_3bb8              ; wall to the +X side?
    ld a, [sAF2F]
    bit 0, a
    jr z, .rise
    ldh a, [hFFDF]          ; bounce: state 2, same height on the curve
    inc a
    ldh [hFFDF], a
.rise:
.assert $412E
    call func_16_7481       ; B = step of the rise curve, C = its last index
    call func_3d2d              ; Y -= B
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a                   ; the top: the fall starts from the curve's first step
    ldh [hFFE0], a
    ldh a, [hFFDF]
    inc a
    inc a
    ldh [hFFDF], a
    ret
.assert $4142

; The knock-back's state 2: rising a pixel to -X a step, bouncing off a wall.
.entry func_16_4142
    ld b, $01
    call func_3d22              ; X -= 1
    call func_3c1c              ; wall to the -X side?
    ld a, [sAF2F]
    bit 1, a
    jr z, func_16_411a.rise
    ldh a, [hFFDF]          ; bounce: state 1
    dec a
    ldh [hFFDF], a
    jr func_16_411a.rise
.assert $4158

; The knock-back's state 3: falling a pixel to +X a step, until it lands.
.entry func_16_4158
    ld b, $01
    call func_3d32              ; X += 1
    call func_3bb8
    ld a, [sAF2F]
    bit 0, a
    jr z, .fall
    ldh a, [hFFDF]          ; bounce: state 4
    inc a
    ldh [hFFDF], a
.fall:
.assert $416C
    call func_16_7451       ; B = step of the fall curve (it stays at its last step)
    call func_3d3d              ; Y += B
    call func_3b40              ; ground under the object?
    ld a, [sAF2F]
    bit 3, a
    ret z
    ldh a, [hFFEB]
    cp $02
    jr z, func_16_4185.keep_contact
    call func_3aa0              ; the kind starts again from state 0, which ends the hop
    ret
.assert $4185

; The knock-back's state 4: falling a pixel to -X a step, until it lands.
.entry func_16_4185
    ld b, $01
    call func_3d22              ; X -= 1
    call func_3c1c
    ld a, [sAF2F]
    bit 1, a
    jr z, func_16_4158.fall
    ldh a, [hFFDF]          ; bounce: state 3
    dec a
    ldh [hFFDF], a
    jr func_16_4158.fall
; Mode 2: the kind starts again, keeps its contact type and walks on in its facing.
.keep_contact:
.assert $419B
    ldh a, [hFFE2]
    ld [sAFCC], a
    call func_3aa0
    ld a, [sAFCC]
    ldh [hFFE2], a
    call func_3cb1              ; state 1 or 2 from the facing...
    ldh a, [hFFDF]          ; ...and one on: the kind's second walking state
    inc a
    ldh [hFFDF], a
    ret
.assert $41B1
.endbody

; The state table: 16:411A, 16:4142, 16:4158, 16:4185.
.data $4112, $4119
