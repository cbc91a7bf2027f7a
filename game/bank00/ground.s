; Player ground and push steps (bank 0), two steps of the in-level update chain.
;
; The ground step looks at the level block under the player's feet (through the ground probe
; 0x1E3B) and applies what it does: conveyor push, hazard, the on-ground flag 0xA214 and the
; settling of the player onto the block. The push step turns the player's horizontal push of the
; frame (0xA202, signed) into a camera follow request (0xA235 right, 0xA236 left).

.bank 0
.body $129F, $137E
.entry func_129f
ground_step:
    ld a, [$A201]           ; action state: nothing to do at 0x19 and above
    cp $19
    ret nc
    xor a
    ld [$A2DE], a
    ld a, [$A26B]           ; the player only stands (no terrain)
    and a
    jp nz, .stand_only
.assert $12B0
    call $1E3B
    jp c, .ground
    ; no ground under the feet: falling starts when the player was on ground inside the
    ; position window 0x48-0xBF no longer holds
    ld a, [$A214]
    and a
    jp z, .off_ground
    ld a, [$A200]
    sub $48
    cp $78
    jp c, .off_ground
    ld a, $1C
    ld [$A201], a
.off_ground:
    xor a
    ld [$A214], a
    ret

.ground:
    and $FE                 ; conveyor blocks 4 and 5, on odd frames
    cp $04
    jp nz, .hazard
    ldh a, [$97]
    bit 0, a
    jp z, .hazard
    ld a, [$A20D]
    cp $05
    jp nz, .conveyor_right
    ldh a, [$C2]
    sub $01
    ldh [$C2], a
    ldh a, [$C3]
    sbc $00
    ldh [$C3], a
    ld a, $FF
    ld [$A28A], a
    ld a, [$A200]
    cp $81
    jr nc, .hazard
    ld a, [$A236]
    inc a
    ld [$A236], a
    jr .hazard
.conveyor_right:
    ldh a, [$C2]
    add $01
    ldh [$C2], a
    ldh a, [$C3]
    adc $00
    ldh [$C3], a
    ld a, $01
    ld [$A28A], a
    ld a, [$A200]
    cp $80
    jr c, .hazard
    ld a, [$A235]
    inc a
    ld [$A235], a

.hazard:
    ld a, [$A268]
    and a
    jr z, .standing
.assert $132D
    call $1993
.assert $1330
    ld a, [$A220]
    and a
    jr z, .standing
    ld a, $FF
    ld [$A215], a
    ld a, $30
    ld [$A201], a
    ldh a, [$80]            ; A held: thrown off the ground
    bit 0, a
    ret z
    ld a, $4B
    ld [$A201], a
    xor a
    ld [$A214], a
    ret

.standing:
    ld a, $FF
    ld [$A214], a
    ld a, [$A20D]
    and $FE
    cp $08
    ld a, $00
    jr nz, .store_block8
    inc a
.store_block8:
    ld [$A221], a
    ; settle onto the block: the low four bits of (Y - 4) must reach 0xA283
    ldh a, [$C0]
    sub $04
    and $0F
    ld b, a
    ld a, [$A283]
    cp b
    ret z
    ldh a, [$C0]
    dec a
    ldh [$C0], a
    ret

.stand_only:
    ld a, $FF
    ld [$A214], a
    xor a
    ld [$A221], a
    ret
.endbody

.body $14BF, $14D4
.entry func_14bf
push_step:
    call $14D5              ; the walking animation
    ld a, [$A202]
    and a
    ret z
    bit 7, a
    jr nz, .left
    ld [$A235], a
    ret
.left:
    cpl
    inc a
    ld [$A236], a
    ret
.assert $14D5
.endbody
