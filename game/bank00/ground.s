; Player ground and push steps (bank 0), two steps of the in-level update chain.
;
; The ground step looks at the level block under the player's feet (through the ground probe
; 0x1E3B) and applies what it does: conveyor push, hazard, the on-ground flag 0xA214 and the
; settling of the player onto the block. The push step turns the player's horizontal push of the
; frame (0xA202, signed) into a camera follow request (0xA235 right, 0xA236 left).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $129F, $137E
; The landing and ground test under the feet: standing flag, pipe tops, conveyors, hazards.
.entry func_129f
    ld a, [sA201]           ; action state: nothing to do at 0x19 and above
    cp $19
    ret nc
    xor a
    ld [sA2DE], a
    ld a, [sA26B]           ; the player only stands (no terrain)
    and a
    jp nz, .stand_only
.assert $12B0
    call func_1e3b
    jp c, .ground
    ; no ground under the feet: falling starts when the player was on ground inside the
    ; position window 0x48-0xBF no longer holds
    ld a, [sA214]
    and a
    jp z, .off_ground
    ld a, [sA200]
    sub $48
    cp $78
    jp c, .off_ground
    ld a, $1C
    ld [sA201], a
.off_ground:
    xor a
    ld [sA214], a
    ret

.ground:
    and $FE                 ; conveyor blocks 4 and 5, on odd frames
    cp $04
    jp nz, .hazard
    ldh a, [hFF97]
    bit 0, a
    jp z, .hazard
    ld a, [sA20D]
    cp $05
    jp z, .conveyor_left
    ldh a, [hFFC2]          ; block 4: one pixel right
    add $01
    ldh [hFFC2], a
    ldh a, [hFFC3]
    adc $00
    ldh [hFFC3], a
    ld a, $01
    ld [sA28A], a
    ld a, [sA200]
    cp $80
    jr c, .hazard
    ld a, [sA235]
    inc a
    ld [sA235], a
    jr .hazard
    ; The left branch comes second, as in the cartridge: from 0x130F its high-byte step reads
    ; as JP 0x00DE (C3 DE 00).
.assert $1308
.conveyor_left:
    ldh a, [hFFC2]          ; block 5: one pixel left
    sub $01
    ldh [hFFC2], a
.assert $130E
    ldh a, [hFFC3]
    sbc $00
    ldh [hFFC3], a
    ld a, $FF
    ld [sA28A], a
    ld a, [sA200]
    cp $81
    jr nc, .hazard
    ld a, [sA236]
    inc a
    ld [sA236], a

.assert $1327
.hazard:
    ld a, [sA268]
    and a
    jr z, .standing
.assert $132D
    call func_1993
.assert $1330
    ld a, [sA220]
    and a
    jr z, .standing
    ld a, $FF
    ld [sA215], a
    ld a, $30
    ld [sA201], a
    ldh a, [hFF80]          ; A held: thrown off the ground
    bit 0, a
    ret z
    ld a, $4B
    ld [sA201], a
    xor a
    ld [sA214], a
    ret

.standing:
    ld a, $FF
    ld [sA214], a
    ld a, [sA20D]
    and $FE
    cp $08
    ld a, $00
    jr nz, .store_block8
    inc a
.store_block8:
    ld [sA221], a
    ; settle onto the block: the low four bits of (Y - 4) must reach 0xA283
    ldh a, [hFFC0]
    sub $04
    and $0F
    ld b, a
    ld a, [sA283]
    cp b
    ret z
    ldh a, [hFFC0]
    dec a
    ldh [hFFC0], a
    ret

.stand_only:
    ld a, $FF
    ld [sA214], a
    xor a
    ld [sA221], a
.assert $137E               ; the last byte of the routine's stretch
    ret
.endbody

.body $14BF, $14D4
; The walking animation, then the frame's horizontal push as a camera follow request.
.entry func_14bf
    call func_14d5          ; the walking animation
    ld a, [sA202]
    and a
    ret z
    bit 7, a
    jr nz, .left
    ld [sA235], a
    ret
.left:
    cpl
    inc a
    ld [sA236], a
    ret
.assert $14D5
.endbody
