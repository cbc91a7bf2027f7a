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

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $0B2A, $0F0A
; The camera: follows the player within the screen's edges and starts the screen transitions.
.entry func_0b2a
    ld a, [sA28B]           ; high nibble: camera frozen
    and $F0
    ret nz
    ld a, [sA2E0]           ; non-zero with a clear high nibble: frozen too
    and a
    jr z, .not_frozen
    and $F0
    ret z
.not_frozen:
    ld a, [sA20E]
    and a
    jp nz, camera_transition_step
    ; the edge flags of the screen under the camera
    ldh a, [hFFC9]
    swap a
    ld b, a
    ldh a, [hFFCB]
    or b
    ld e, a
    ld d, $00
    ld hl, sA960
    add hl, de
    ld a, [hl]
    ldh [hFF98], a
    ld a, [sA2C8]           ; auto-scrolling level
    and a
    jr z, .right_side
    call camera_autoscroll
    jp .vertical

.right_side:
    ldh a, [hFF98]
    bit 0, a
    jr z, .right_follow
    ldh a, [hFFCA]
    cp $B0
    jr c, .right_follow
    jr nz, .right_pull
    ld a, [sA23C]           ; the player's sprite X decides the exit
    cp $A1
    jr c, .left_side
    ld a, $01
    ld [sA20E], a
    call func_0f0b
    jr .left_side
.right_pull:
    ldh a, [hFFCA]
    sub $01
    ldh [hFFCA], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCB], a
    jr .left_side
.right_follow:
    ; 0x0B8F, the second byte of the load below, is sometimes named as the camera update;
    ; nothing calls or jumps there, so it stays an operand byte.
    ld a, [sA235]
    and a
    jr z, .left_side
    ld a, [sA232]
    and a
    jr z, .left_side
    xor a
    ld [sA233], a
    ld a, [sA235]
    ld b, a
    ldh a, [hFFCA]
    add b
    ldh [hFFCA], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCB], a
    ld a, [sA223]
    or $10
    ld [sA223], a
    ldh a, [hFFCA]
    ld b, a
    ldh a, [hFFC2]
    sub b
    add $60
    ld d, a
    cp $40
    jr c, .right_not_ahead
    ldh a, [hFFCA]
    add $01
    ldh [hFFCA], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCB], a
.right_not_ahead:
    ld a, d
    cp $3F
    jr nc, .left_side
    ldh a, [hFFCA]
    sub $01
    ldh [hFFCA], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCB], a

.left_side:
    ldh a, [hFF98]
    bit 1, a
    jr z, .left_follow
    ldh a, [hFFCA]
    cp $50
    jr c, .left_pull
    jr nz, .left_follow
    ld a, [sA23C]
    cp $0F
    jr nc, .clear_follow
    ld a, $02
    ld [sA20E], a
    xor a
    ldh [hFFC2], a
    ldh a, [hFFC3]
    inc a
    and $0F
    ldh [hFFC3], a
    call func_0f0b
    jr .clear_follow
.left_pull:
    ldh a, [hFFCA]
    add $01
    ldh [hFFCA], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCB], a
    jr .clear_follow
.left_follow:
    ld a, [sA236]
    and a
    jr z, .clear_follow
    ld a, [sA233]
    and a
    jr z, .clear_follow
    xor a
    ld [sA232], a
    ld a, [sA236]
    ld b, a
    ldh a, [hFFCA]
    sub b
    ldh [hFFCA], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCB], a
    ld a, [sA223]
    or $20
    ld [sA223], a
    ldh a, [hFFCA]
    ld b, a
    ldh a, [hFFC2]
    sub b
    add $60
    ld d, a
    cp $70
    jr nc, .left_not_behind
    ldh a, [hFFCA]
    sub $01
    ldh [hFFCA], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCB], a
.left_not_behind:
    ld a, d
    cp $71
    jr c, .clear_follow
    ldh a, [hFFCA]
    add $01
    ldh [hFFCA], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCB], a
.clear_follow:
    xor a
    ld [sA235], a
    ld [sA236], a

.vertical:
    ldh a, [hFFC8]          ; player Y relative to the camera, plus 0x60
    ld b, a
    ldh a, [hFFC0]
    sub b
    add $60
    ldh [hFF99], a
    ld a, [sA20C]           ; the player's vertical movement of this frame
    ld b, a
    ldh a, [hFFC0]
    sub b
    jp z, .vertical_done
    cp $80
    jp nc, .up
    ld [sA238], a
    ld a, [sA223]
    or $80
    ld [sA223], a
    ldh a, [hFF98]
    bit 3, a
    jr z, .down_open
    ldh a, [hFFC8]
    cp $C0
    jr c, .down_inside
    jr nz, .down_pull
    ld a, [sA23B]
    cp $90
    jp c, .vertical_done
    ld a, $08
    ld [sA20E], a
    call func_0f0b          ; A = 0: the upward step follows with no movement
    jp .up
.down_pull:
    ldh a, [hFFC8]
    sub $01
    ldh [hFFC8], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFC9], a
    jp .vertical_done
.down_inside:
    ldh a, [hFF99]
    cp $58
    jp c, .vertical_done
    ld a, [sA238]
    ld b, a
    ldh a, [hFFC8]
    add b
    ldh [hFFC8], a
    ldh a, [hFFC9]
    adc $00
    ldh [hFFC9], a
    jp .vertical_done
.down_open:
    ldh a, [hFF99]
    cp $50
    jp c, .vertical_done
    ld a, [sA238]
    ld b, a
    ldh a, [hFFC8]
    add b
    ldh [hFFC8], a
    ldh a, [hFFC9]
    adc $00
    ldh [hFFC9], a
    jp .vertical_done

.up:
    ld b, a                 ; the distance moved up
    xor a
    sub b
    ld [sA237], a
    ld a, [sA223]
    or $40
    ld [sA223], a
    ldh a, [hFF98]
    bit 2, a
    jr z, .up_open
    ldh a, [hFFC8]
    cp $48
    jr c, .up_pull
    jr nz, .up_inside
    ld a, [sA23B]
    cp $1B
    jr nc, .vertical_done
    ld a, $04
    ld [sA20E], a
    xor a
    ldh [hFFC0], a
    ldh a, [hFFC9]
    ldh [hFFC1], a
    ld a, [sA28B]
    and $F0
.assert $0D37
    call z, func_0f0b
    jp .vertical_done
.up_pull:
    ldh a, [hFFC8]
    add $01
    ldh [hFFC8], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFC9], a
    jp .vertical_done
.up_inside:
    ld a, [sA2D9]           ; a larger upward threshold
    and a
    jr nz, .up_inside_far
    ldh a, [hFF99]
    cp $38
    jr nc, .vertical_done
    jr .up_inside_follow
.up_inside_far:
    ldh a, [hFF99]
    cp $40
    jr nc, .vertical_done
.up_inside_follow:
    ld a, [sA237]
    ld b, a
    ldh a, [hFFC8]
    sub b
    ldh [hFFC8], a
    ldh a, [hFFC9]
    sbc $00
    ldh [hFFC9], a
    jp .vertical_done
.up_open:
    ld a, [sA2D9]
    and a
    jr nz, .up_open_far
    ldh a, [hFF99]
    cp $28
    jr nc, .vertical_done
    jr .up_open_follow
.up_open_far:
    ldh a, [hFF99]
    cp $40
    jr nc, .vertical_done
.up_open_follow:
    ld a, [sA237]
    ld b, a
    ldh a, [hFFC8]
    sub b
    ldh [hFFC8], a
    ldh a, [hFFC9]
    sbc $00
    ldh [hFFC9], a

.vertical_done:
    xor a
    ld [sA238], a
    ld [sA237], a
    ldh a, [hFFC0]
    ld [sA20C], a
.assert $0DA3
    ret

.data $0DA4, $0DAE

; Auto-scrolling levels: the camera moves right by the level's speed on every other frame.
.org $0DAF
.assert $0DAF
camera_autoscroll:
    ldh a, [hFF98]
    bit 0, a
    jr z, .scroll
    ldh a, [hFFCA]
    cp $B0
    jr c, .scroll
    ld a, [sA23C]
    cp $A1
    ret c
    ld a, $01
    ld [sA20E], a
    call func_0f0b
    ret
.scroll:
    ldh a, [hFF97]
    bit 0, a
    ret nz
    xor a
    ld [sA233], a
.assert $0DD3
    call func_1a2c          ; B = the level's speed
    ldh a, [hFFCA]
    add b
    ldh [hFFCA], a
    ld a, [hFFCB]           ; three bytes, not LDH: the transition step starts at 0x0DED
    adc $00
    and $0F
    ldh [hFFCB], a
    ld a, [sA223]
    or $10
    ld [sA223], a
    ret

; One frame of a screen transition: four pixels of camera, the player carried along.
.org $0DED
.assert $0DED
camera_transition_step:
    ld a, [sA20E]
    bit 0, a
    jr z, .not_right
    ldh a, [hFFCA]
    add $04
    ldh [hFFCA], a
    ldh a, [hFFCB]
    adc $00
    and $0F
    ldh [hFFCB], a
    ld b, $01
.assert $0E04
    call func_14e3
    ld a, $10
    ld [sA223], a
    ldh a, [hFFC2]
    add $01
    ldh [hFFC2], a
    ldh a, [hFFC3]
    adc $00
    ldh [hFFC3], a
    ldh a, [hFFCA]
    cp $50
    ret nz
    jp camera_transition_end
.not_right:
    bit 1, a
    jr z, .not_left
    ldh a, [hFFCA]
    sub $04
    ldh [hFFCA], a
    ldh a, [hFFCB]
    sbc $00
    and $0F
    ldh [hFFCB], a
    ld b, $01
.assert $0E34
    call func_14e3
    ld a, $20
    ld [sA223], a
    ldh a, [hFFC2]
    sub $01
    ldh [hFFC2], a
    ldh a, [hFFC3]
    sbc $00
    ldh [hFFC3], a
    ldh a, [hFFCA]
    cp $B0
    ret nz
    jr camera_transition_end
.not_left:
    bit 2, a
    jr z, .not_up
    ldh a, [hFFC8]
    sub $04
    ldh [hFFC8], a
    ldh a, [hFFC9]
    sbc $00
    and $0F
    ldh [hFFC9], a
    ld b, $01
.assert $0E63
    call func_14e3
    ld a, $40
    ld [sA223], a
    ldh a, [hFFC0]
    sub $01
    ldh [hFFC0], a
    ldh a, [hFFC1]
    sbc $00
    ldh [hFFC1], a
    ldh a, [hFFC8]
    cp $B8
    ret nz
    jr camera_transition_end
.not_up:
    bit 3, a
    ret z
    ldh a, [hFFC8]
    add $04
    ldh [hFFC8], a
    ldh a, [hFFC9]
    adc $00
    and $0F
    ldh [hFFC9], a
    ld b, $01
.assert $0E91
    call func_14e3
    ld a, $80
    ld [sA223], a
    ldh a, [hFF97]          ; one or two pixels by the frame's parity
    and $01
    add $01
    ld b, a
    ldh a, [hFFC0]
    add b
    ldh [hFFC0], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFC1], a
    ldh a, [hFFC8]
    cp $48
    ret nz

.assert $0EB0
camera_transition_end:
    xor a
    ld [sA20E], a
    ld a, [sA28B]           ; low nibble: the new screen is set up in bank 0x36
    and $0F
    jr z, camera_common_tail
    ld a, $F0
    ld [sA28B], a
    call func_0348
.assert $0EC3
    call func_3c94
    ld a, $C3
    ldh [rLCDC], a
.assert $0ECA
; The end of a transition into a boss screen: far jump to the bank-36 set-up 36:7306.
.entry func_0eca
    ld a, $36
    ld hl, $7306
    jp func_191a

; The bank-0x36 set-up comes back here.
.assert $0ED2
.entry func_0ed2
    ld a, [sA269]
    cp $18
    jr nz, camera_common_tail
    ld a, [sA2DC]
    add $21
    ld [sA468], a
    ld [sA292], a

.assert $0EE4
camera_common_tail:
    ld a, [sA2E0]
    and $F0
    jr z, .palettes
    ld a, [sA2E0]
    and $0F
    ld [sA2E0], a
.palettes:
    ld a, $05
    ld [sA460], a
    ld a, [sA80F]
    ld [sA27E], a
    ld a, [sA810]
    ld [sA27F], a
    ld a, [sA811]
    ld [sA280], a
    ret
.assert $0F0B
.endbody
