; Level camera and screen transitions (bank 0).
;
; Once per in-level frame the camera follows the player inside the current screen of 256 x 256
; world pixels, holds at the screen's closed edges and, when the player walks out through one,
; starts a screen transition that slides the view a whole screen over several frames.
;
; Camera Y/X: 0xFFC8/0xFFC9 and 0xFFCA/0xFFCB (the high byte is the screen number; every camera
; step masks it to 0x0F except the two vertical follow steps). Player Y/X: 0xFFC0/0xFFC1 and
; 0xFFC2/0xFFC3. Edge flags of the screen: 0xFF98 (bit 0 right, 1 left, 2 top, 3 bottom
; closed). Transition in progress: 0xA20E (1 right, 2 left, 4 up, 8 down).

.bank 0
.body $0B2A, $0F0A
.entry func_0b2a
camera_update:
    ld a, [$A28B]           ; high nibble: camera frozen
    and $F0
    ret nz
    ld a, [$A2E0]           ; non-zero with a clear high nibble: frozen too
    and a
    jr z, .not_frozen
    and $F0
    ret z
.not_frozen:
    ld a, [$A20E]
    and a
    jp nz, camera_transition_step
    ; the edge flags of the screen under the camera
    ldh a, [$C9]
    swap a
    ld b, a
    ldh a, [$CB]
    or b
    ld e, a
    ld d, $00
    ld hl, $A960
    add hl, de
    ld a, [hl]
    ldh [$98], a
    ld a, [$A2C8]           ; auto-scrolling level
    and a
    jr z, .right_side
    call camera_autoscroll
    jp .vertical

.right_side:
    ldh a, [$98]
    bit 0, a
    jr z, .right_follow
    ldh a, [$CA]
    cp $B0
    jr c, .right_follow
    jr nz, .right_pull
    ld a, [$A23C]           ; the player's sprite X decides the exit
    cp $A1
    jr c, .left_side
    ld a, $01
    ld [$A20E], a
    call $0F0B
    jr .left_side
.right_pull:
    ldh a, [$CA]
    sub $01
    ldh [$CA], a
    ldh a, [$CB]
    sbc $00
    and $0F
    ldh [$CB], a
    jr .left_side
.right_follow:
    ld a, [$A235]
    and a
    jr z, .left_side
    ld a, [$A232]
    and a
    jr z, .left_side
    xor a
    ld [$A233], a
    ld a, [$A235]
    ld b, a
    ldh a, [$CA]
    add b
    ldh [$CA], a
    ldh a, [$CB]
    adc $00
    and $0F
    ldh [$CB], a
    ld a, [$A223]
    or $10
    ld [$A223], a
    ldh a, [$CA]
    ld b, a
    ldh a, [$C2]
    sub b
    add $60
    ld d, a
    cp $40
    jr c, .right_not_ahead
    ldh a, [$CA]
    add $01
    ldh [$CA], a
    ldh a, [$CB]
    adc $00
    and $0F
    ldh [$CB], a
.right_not_ahead:
    ld a, d
    cp $3F
    jr nc, .left_side
    ldh a, [$CA]
    sub $01
    ldh [$CA], a
    ldh a, [$CB]
    sbc $00
    and $0F
    ldh [$CB], a

.left_side:
    ldh a, [$98]
    bit 1, a
    jr z, .left_follow
    ldh a, [$CA]
    cp $50
    jr c, .left_pull
    jr nz, .left_follow
    ld a, [$A23C]
    cp $0F
    jr nc, .clear_follow
    ld a, $02
    ld [$A20E], a
    xor a
    ldh [$C2], a
    ldh a, [$C3]
    inc a
    and $0F
    ldh [$C3], a
    call $0F0B
    jr .clear_follow
.left_pull:
    ldh a, [$CA]
    add $01
    ldh [$CA], a
    ldh a, [$CB]
    adc $00
    and $0F
    ldh [$CB], a
    jr .clear_follow
.left_follow:
    ld a, [$A236]
    and a
    jr z, .clear_follow
    ld a, [$A233]
    and a
    jr z, .clear_follow
    xor a
    ld [$A232], a
    ld a, [$A236]
    ld b, a
    ldh a, [$CA]
    sub b
    ldh [$CA], a
    ldh a, [$CB]
    sbc $00
    and $0F
    ldh [$CB], a
    ld a, [$A223]
    or $20
    ld [$A223], a
    ldh a, [$CA]
    ld b, a
    ldh a, [$C2]
    sub b
    add $60
    ld d, a
    cp $70
    jr nc, .left_not_behind
    ldh a, [$CA]
    sub $01
    ldh [$CA], a
    ldh a, [$CB]
    sbc $00
    and $0F
    ldh [$CB], a
.left_not_behind:
    ld a, d
    cp $71
    jr c, .clear_follow
    ldh a, [$CA]
    add $01
    ldh [$CA], a
    ldh a, [$CB]
    adc $00
    and $0F
    ldh [$CB], a
.clear_follow:
    xor a
    ld [$A235], a
    ld [$A236], a

.vertical:
    ldh a, [$C8]            ; player Y relative to the camera, plus 0x60
    ld b, a
    ldh a, [$C0]
    sub b
    add $60
    ldh [$99], a
    ld a, [$A20C]           ; the player's vertical movement of this frame
    ld b, a
    ldh a, [$C0]
    sub b
    jp z, .vertical_done
    cp $80
    jp nc, .up
    ld [$A238], a
    ld a, [$A223]
    or $80
    ld [$A223], a
    ldh a, [$98]
    bit 3, a
    jr z, .down_open
    ldh a, [$C8]
    cp $C0
    jr c, .down_inside
    jr nz, .down_pull
    ld a, [$A23B]
    cp $90
    jp c, .vertical_done
    ld a, $08
    ld [$A20E], a
    call $0F0B              ; A = 0: the upward step follows with no movement
    jp .up
.down_pull:
    ldh a, [$C8]
    sub $01
    ldh [$C8], a
    ldh a, [$C9]
    sbc $00
    and $0F
    ldh [$C9], a
    jp .vertical_done
.down_inside:
    ldh a, [$99]
    cp $58
    jp c, .vertical_done
    ld a, [$A238]
    ld b, a
    ldh a, [$C8]
    add b
    ldh [$C8], a
    ldh a, [$C9]
    adc $00
    ldh [$C9], a
    jp .vertical_done
.down_open:
    ldh a, [$99]
    cp $50
    jp c, .vertical_done
    ld a, [$A238]
    ld b, a
    ldh a, [$C8]
    add b
    ldh [$C8], a
    ldh a, [$C9]
    adc $00
    ldh [$C9], a
    jp .vertical_done

.up:
    ld b, a                 ; the distance moved up
    xor a
    sub b
    ld [$A237], a
    ld a, [$A223]
    or $40
    ld [$A223], a
    ldh a, [$98]
    bit 2, a
    jr z, .up_open
    ldh a, [$C8]
    cp $48
    jr c, .up_pull
    jr nz, .up_inside
    ld a, [$A23B]
    cp $1B
    jr nc, .vertical_done
    ld a, $04
    ld [$A20E], a
    xor a
    ldh [$C0], a
    ldh a, [$C9]
    ldh [$C1], a
    ld a, [$A28B]
    and $F0
.assert $0D37
    call z, $0F0B
    jp .vertical_done
.up_pull:
    ldh a, [$C8]
    add $01
    ldh [$C8], a
    ldh a, [$C9]
    adc $00
    and $0F
    ldh [$C9], a
    jp .vertical_done
.up_inside:
    ld a, [$A2D9]           ; a larger upward threshold
    and a
    jr nz, .up_inside_far
    ldh a, [$99]
    cp $38
    jr nc, .vertical_done
    jr .up_inside_follow
.up_inside_far:
    ldh a, [$99]
    cp $40
    jr nc, .vertical_done
.up_inside_follow:
    ld a, [$A237]
    ld b, a
    ldh a, [$C8]
    sub b
    ldh [$C8], a
    ldh a, [$C9]
    sbc $00
    ldh [$C9], a
    jp .vertical_done
.up_open:
    ld a, [$A2D9]
    and a
    jr nz, .up_open_far
    ldh a, [$99]
    cp $28
    jr nc, .vertical_done
    jr .up_open_follow
.up_open_far:
    ldh a, [$99]
    cp $40
    jr nc, .vertical_done
.up_open_follow:
    ld a, [$A237]
    ld b, a
    ldh a, [$C8]
    sub b
    ldh [$C8], a
    ldh a, [$C9]
    sbc $00
    ldh [$C9], a

.vertical_done:
    xor a
    ld [$A238], a
    ld [$A237], a
    ldh a, [$C0]
    ld [$A20C], a
.assert $0DA3
    ret

.data $0DA4, $0DAE

; Auto-scrolling levels: the camera moves right by the level's speed on every other frame.
.org $0DAF
.assert $0DAF
camera_autoscroll:
    ldh a, [$98]
    bit 0, a
    jr z, .scroll
    ldh a, [$CA]
    cp $B0
    jr c, .scroll
    ld a, [$A23C]
    cp $A1
    ret c
    ld a, $01
    ld [$A20E], a
    call $0F0B
    ret
.scroll:
    ldh a, [$97]
    bit 0, a
    ret nz
    xor a
    ld [$A233], a
.assert $0DD3
    call $1A2C              ; B = the level's speed
    ldh a, [$CA]
    add b
    ldh [$CA], a
    ld a, [$FFCB]
    adc $00
    and $0F
    ldh [$CB], a
    ld a, [$A223]
    or $10
    ld [$A223], a
    ret

; One frame of a screen transition: four pixels of camera, the player carried along.
.org $0DED
.assert $0DED
camera_transition_step:
    ld a, [$A20E]
    bit 0, a
    jr z, .not_right
    ldh a, [$CA]
    add $04
    ldh [$CA], a
    ldh a, [$CB]
    adc $00
    and $0F
    ldh [$CB], a
    ld b, $01
.assert $0E04
    call $14E3
    ld a, $10
    ld [$A223], a
    ldh a, [$C2]
    add $01
    ldh [$C2], a
    ldh a, [$C3]
    adc $00
    ldh [$C3], a
    ldh a, [$CA]
    cp $50
    ret nz
    jp camera_transition_end
.not_right:
    bit 1, a
    jr z, .not_left
    ldh a, [$CA]
    sub $04
    ldh [$CA], a
    ldh a, [$CB]
    sbc $00
    and $0F
    ldh [$CB], a
    ld b, $01
.assert $0E34
    call $14E3
    ld a, $20
    ld [$A223], a
    ldh a, [$C2]
    sub $01
    ldh [$C2], a
    ldh a, [$C3]
    sbc $00
    ldh [$C3], a
    ldh a, [$CA]
    cp $B0
    ret nz
    jr camera_transition_end
.not_left:
    bit 2, a
    jr z, .not_up
    ldh a, [$C8]
    sub $04
    ldh [$C8], a
    ldh a, [$C9]
    sbc $00
    and $0F
    ldh [$C9], a
    ld b, $01
.assert $0E63
    call $14E3
    ld a, $40
    ld [$A223], a
    ldh a, [$C0]
    sub $01
    ldh [$C0], a
    ldh a, [$C1]
    sbc $00
    ldh [$C1], a
    ldh a, [$C8]
    cp $B8
    ret nz
    jr camera_transition_end
.not_up:
    bit 3, a
    ret z
    ldh a, [$C8]
    add $04
    ldh [$C8], a
    ldh a, [$C9]
    adc $00
    and $0F
    ldh [$C9], a
    ld b, $01
.assert $0E91
    call $14E3
    ld a, $80
    ld [$A223], a
    ldh a, [$97]            ; one or two pixels by the frame's parity
    and $01
    add $01
    ld b, a
    ldh a, [$C0]
    add b
    ldh [$C0], a
    ldh a, [$C1]
    adc $00
    ldh [$C1], a
    ldh a, [$C8]
    cp $48
    ret nz

.assert $0EB0
camera_transition_end:
    xor a
    ld [$A20E], a
    ld a, [$A28B]           ; low nibble: the new screen is set up in bank 0x36
    and $0F
    jr z, camera_common_tail
    ld a, $F0
    ld [$A28B], a
    call $0348
.assert $0EC3
    call $3C94
    ld a, $C3
    ldh [$40], a
.assert $0ECA
.entry func_0eca
    ld a, $36
    ld hl, $7306
    jp $191A

; The bank-0x36 set-up comes back here.
.assert $0ED2
.entry func_0ed2
camera_after_setup:
    ld a, [$A269]
    cp $18
    jr nz, camera_common_tail
    ld a, [$A2DC]
    add $21
    ld [$A468], a
    ld [$A292], a

.assert $0EE4
camera_common_tail:
    ld a, [$A2E0]
    and $F0
    jr z, .palettes
    ld a, [$A2E0]
    and $0F
    ld [$A2E0], a
.palettes:
    ld a, $05
    ld [$A460], a
    ld a, [$A80F]
    ld [$A27E], a
    ld a, [$A810]
    ld [$A27F], a
    ld a, [$A811]
    ld [$A280], a
    ret
.assert $0F0B
.endbody
