; The bonus games of bank 0x18: the frame of the four games with its frame tail (bank 0x38 holds
; its own, which awards through 0x4DC7 directly), the figure's standing pose by form, and the hop,
; result and miss marker (shared with bank 0x38).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $18

.org $4D32
; Bonus games: works out the award index sA7A8 where the picture stopped (0 = no prize).
.entry func_18_4d32
.org $4D80
; Bonus games: the miss marker and its sound when the stop won nothing.
.entry func_18_4d80
.org $4D08
; Bonus games: one step of the figure's hop along the hop list (sA79A).
.entry func_18_4d08
.include "bonus_steps.inc"

.org $4C41
; A = the metasprite number of the standing figure of the player's form.
.entry func_18_4c41
.include "form_pose.inc"

.org $4D05
; The bonus frame tail's end: back to bank 0x0F through 0x3E07.
.entry func_18_4d05
.org $4A81
; One frame of the bonus-game machine: the state's handler by sA7A6, then the frame tail.
.entry func_18_4a81
.body $4A81, $4B59
.also $4B5C, $4C40
.also $4C59, $4D07
; State 0: the ready indicator climbs to 7 while the picture scrolls; then A makes the figure
; jump (state 5, at once).
    ld a, [sA7A6]
    cp $00
    jr nz, .state_1
    ld a, [sA6BD]
    cp $07
    jr nz, .sweep
    ld a, [hFF81]           ; three-byte forms for the HRAM variables throughout
    bit 0, a
    jr z, .sweep
    ld a, $05
    ld [sA7A6], a
    ld a, $00
    ld [sA79A], a
    ld a, $01
    ld [sA460], a
    jr .state_1
; The pointer sweeps down 39 pixels and up 40 in every 80 frames.
.assert $4AA7
.sweep:
    ld a, [sA6B9]
    ld d, a
    ld a, [sA796]
    inc a
    ld [sA796], a
    cp $28
    jr c, .sweep_down
    cp $50
    jr nc, .sweep_turn
    dec d
    jr .sweep_y
.assert $4ABD
.sweep_turn:
    ld a, $00
    ld [sA796], a
.assert $4AC2
.sweep_down:
    inc d
.assert $4AC3
.sweep_y:
    ld a, d
    ld [sA6B9], a
    ld a, [sA69A]
    and $07
    jr nz, .scroll_2
    ld a, [sA6BD]
    cp $07
    jr z, .scroll_2
    inc a
    ld [sA6BD], a
.assert $4AD9
.scroll_2:
    ld b, $02
    ld a, [sA7A5]
    sub b
    ld [sA7A5], a
    ld a, [sA7AD]
    inc a
    ld [sA7AD], a
    jp .tail

; State 1: 150 frames of scrolling, fast while the pointer settles on a row, then slower and
; slower by the table at 0x4FCD; at the end the prize under the pointer is worked out.
.assert $4AEC
.state_1:
    ld a, [sA7A6]
    cp $01
    jp nz, .state_2
    ld a, [sA7A7]
    dec a
    ld [sA7A7], a
    or a
    jr nz, .scrolling
    ld a, $02
    ld [sA7A6], a
    ld a, $5A
    ld [sA7A7], a
    ld a, $02
    ld [sA6BA], a
.assert $4B0D
    call func_18_4d32
.assert $4B10
    ld a, $38
    ld [sA6C2], a
    jp .state_2
.assert $4B18
.scrolling:
    call func_18_4d08
.assert $4B1B
    ld a, [sA7A7]
    cp $78
    jr nc, .fast
    and $01
    jr z, .slow_step
    ld a, [sA797]
    inc a
    cp $03
    jr c, .pointer_pose
    ld a, $03
    ld [sA797], a
    ld a, $02
    ld [sA6BA], a
    ld a, [sA69A]
    and $04
    jr nz, .slow_step
    jr .slow_step
.assert $4B41
.pointer_pose:
    ld [sA797], a
    add a, $02
    ld [sA6BA], a
.assert $4B49
.slow_step:
    ld a, [sA7A7]
    ld d, $00
    ld e, a
    ld hl, $4FCD
    add hl, de
    ld a, [hl]
    or a
    jr nz, .slow_move
.assert $4B57
    jp .tail
.org $4B5C
.slow_move:
    ld b, a
    ld a, [sA7A5]
    sub b
    ld [sA7A5], a
    ld a, [sA7AD]
    inc a
    ld [sA7AD], a
    ld a, [sA798]
    add a, b
    ld [sA798], a
    cp $03
    jp c, .tail
    sub $03
    ld [sA798], a
    xor a
    ld [sA797], a
    ld a, $02
    ld [sA6BA], a
    jp .tail
.assert $4B88
.fast:
    ld a, [sA6B9]
    ld d, a
    and $07
    cp $05
    jr z, .fast_scroll
    ld a, [sA796]
    inc a
    ld [sA796], a
    cp $28
    jr c, .fast_down
    cp $50
    jr nc, .fast_turn
    dec d
    jr .fast_y
.assert $4BA4
.fast_turn:
    xor a
    ld [sA796], a
.assert $4BA8
.fast_down:
    inc d
.assert $4BA9
.fast_y:
    ld a, d
    ld [sA6B9], a
.assert $4BAD
.fast_scroll:
    ld a, [sA7A5]
    sub $02
    ld [sA7A5], a
    ld a, [sA7AD]
    inc a
    ld [sA7AD], a
    jp .tail

; State 2, on even frames: the prize sprite slides down (the miss marker at Y 0x4E), then the
; award is made and the figure is shown (state 6).
.assert $4BBF
.state_2:
    ld a, [sA7A6]
    cp $02
    jr nz, .state_4
    ld a, [sA69A]
    bit 0, a
    jp nz, .tail
    ld a, $FF
    ld [sA6C3], a
    ld a, [sA7A7]
    cp $3C
    jr nc, .result_count
    ld a, [sA6C2]
    inc a
    ld [sA6C2], a
    cp $4E
.assert $4BE3
    call z, func_18_4d80
.assert $4BE6
    ld a, $20
    ld [sA6C1], a
    ld a, [sA7A8]
    add a, $0B
    ld [sA6C3], a
.assert $4BF3
.result_count:
    ld a, [sA7A7]
    dec a
    ld [sA7A7], a
    or a
    jp nz, .tail
    ld a, $64
    ld [sA7A7], a
    ld a, $06
    ld [sA7A6], a
    ld a, $FF
    ld [sA6C3], a
.assert $4C0D
    call func_18_725b
.assert $4C10
    jp .tail

; State 4: the figure rises into place, one pixel per frame, to Y 0x7C.
.assert $4C13
.state_4:
    ld a, [sA7A6]
    cp $04
    jr nz, .state_5
.assert $4C1A
    call func_18_4c41
.assert $4C1D
    add a, $10
    ld [hFFC6], a
    ld a, [hFFC4]
    dec a
    ld [hFFC4], a
    cp $7D
    jp nc, .tail
    ld a, $00
    ld [sA7A6], a
.assert $4C33
    call func_18_4c41
.assert $4C36
    ld [hFFC6], a
    ld a, $01
    ld [hFFBB], a
    jp .tail

; State 5: the jump; while the figure is high the third sprite steps to 0x0A, then the picture
; scrolls (state 1, at once).
.org $4C59
.state_5:
    ld a, [sA7A6]
    cp $05
    jr nz, .state_6
.assert $4C60
    call func_18_4d08
.assert $4C63
    ld a, [hFFC4]
    cp $6C
    jr nc, .low
    ld a, [sA69A]
    and $01
    jr nz, .low
    ld a, [sA6C0]
    cp $0A
    jr nc, .to_scroll
    inc a
    ld [sA6C0], a
    jp .tail
.assert $4C7F
.to_scroll:
    ld a, $01
    ld [sA7A6], a
    ld a, $96
    ld [sA7A7], a
    ld a, $08
    ld [sA468], a
    jp .state_1
.assert $4C91
.low:
    jp .sweep

; State 6: 100 frames of the figure in its new form, alternating looks for a form prize.
.assert $4C94
.state_6:
    ld a, [sA7A6]
    cp $06
    jp nz, .tail
    ld a, [sA7A7]
    cp $19
    jr c, .new_look
    ld a, [sA7A8]
    cp $00
    jr z, .new_look
    cp $04
    jr nc, .new_look
    ld a, [sA69A]
    and $0C
    jr nz, .look_4
    ld a, [sA7AC]
    ld e, a
    jr .look
.assert $4CBB
.look_4:
    cp $04
    jr nz, .look_8
    ld e, $00
    jr .look
.assert $4CC3
.look_8:
    cp $08
    jr nz, .look_c
    ld a, [sA7AB]
    ld e, a
    or a
    jr nz, .look
    ld a, [sA7AC]
    ld e, a
    jr .look
.assert $4CD4
.look_c:
    ld e, $00
    jr .look
.assert $4CD8
.new_look:
    ld a, [sA7AC]
    ld e, a
.assert $4CDC
.look:
    ld d, $00
    ld hl, $4C4D
    add hl, de
    ld a, [hl]
    ld [hFFC6], a
    ld a, [sA7A7]
    dec a
    ld [sA7A7], a
    or a
    jp nz, .tail
    ld a, $03
    ld [sA7A6], a
    jp .tail

; The frame tail: tile animation, marker, sprite buffer, player figure, back to bank 0x0F.
.assert $4CF9
.tail:
    call func_18_4ee6
.assert $4CFC
    call func_18_4eb5
.assert $4CFF
    call func_18_506d
.assert $4D02
    call func_3f44          ; comes back with bank 0x18 mapped, whichever bank called
.assert $4D05
    jp func_3e07
.endbody

.unreached $4B5A, $4B5B
