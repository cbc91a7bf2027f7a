; The file-select figure's seven sub-states: dropping in, standing on the joypad, walking right and
; left, the jump at the erase switch, walking down into a file (which loads or erases it) and
; popping out of an erased file. Each leaves the figure's metasprite in hFFC6 for the frame.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0C

; Sub-state 6: after an erase a mark rises from the file and the figure pops out, up and then back
; down to the floor. The bank-0x24 hook takes the pushed metasprite and comes back at 0x416A.
.body $4140, $41C1
.entry func_0c_4140
    ld a, [sA278]
    dec a
    ld [sA278], a
    jr nz, .rising
.assert $4149
.end_of_pop:
    ld a, $7C
    ldh [hFFC0], a
    ld a, $01
    ld [sA277], a
    xor a
    ld [sA2C6], a
    ldh [hFFBB], a
    ret
.rising:
    swap a                      ; 0xD3 + (sA278 >> 5)
    srl a
    and $07
    add $D3
    push af
    ld a, $24
    ld hl, $7C61
    jp func_191a
.assert $416A
; The pop-out (sub-state 6) after the colour hook: the figure rises out of the erased file.
.entry func_0c_416a
    ld a, [sA278]
    cp $40
    jr c, .figure
    srl a                       ; the mark, from Y 0x8F up to 0x80
    srl a
    add $70
    ldh [hFFC4], a
    call func_2b13
.figure:
.assert $417C
    ; up 3, 2, 1 and 0 pixels a frame, 16 frames each, then down 1, 2 and 3
    ld a, [sA278]
    swap a
    and $0F
    sub $04
    ld b, a
    ld a, [sA2D1]
    sub b
    ld [sA2D1], a
    ld a, [sA278]
    cp $40
    jr nc, .draw
    ld a, [sA2D1]
    cp $7C
    jr c, .draw
    ld a, $7C
    ld [sA2D1], a
    ld a, $10
    ldh [hFFC6], a
    jp func_0c_4140.end_of_pop  ; a three-byte jump, to call the drawer at 0x41BE
.draw:
    ld a, [sA2D1]
    ldh [hFFC4], a
    ld a, [sA278]
    rrca
    rrca
    rrca
    and $03
    ld e, a
    ld d, $00
    ld hl, $41C2
    add hl, de
    ld a, [hl]
    ldh [hFFC6], a
.assert $41BE
    call func_2b13
.assert $41C1
    ret
.endbody

; The pop-out figure's metasprites.
.data $41C2, $41C5

; Sub-state 5: the figure sinks into the file below it for 0x40 frames; then the file (by X: 0x28,
; 0x48, 0x68 for 0, 1, 2) is loaded and the game goes on in state 0x15, or in erase mode reset to
; the empty pattern and the figure pops out.
.body $41C6, $426C
.entry func_0c_41c6
    xor a
    ldh [hFFBB], a
    ld a, $10
    ldh [hFFC6], a
    ldh a, [hFFC0]
    inc a
    ldh [hFFC0], a
    ld a, [sA278]
    dec a
    ld [sA278], a
    ret nz
    ld a, $15
    ld [sA224], a
    ldh a, [hFFC2]
    and $60
    swap a
    srl a
    dec a
    ld [sA2A3], a
    ld hl, sA000
    ld de, $0050
    and a
    jr z, .record
.next_record:
    add hl, de
    dec a
    jr nz, .next_record
.record:
    ld a, [sA2C6]
    and a
    jr nz, .erase
    ld a, $15
    ldh [hFF9B], a
    ld de, sA840
    ld b, $40
.load_progress:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .load_progress
    ld a, [hl+]
    ld [sA262], a
    ld a, [hl+]
    ld [sA263], a
    ld a, [hl+]
    ld [sA2C5], a
    ld a, [hl+]
    ld [sA22C], a
    ld a, [hl]
    ld [sA28D], a
    ret
.erase:
    ld b, $40
    xor a
.clear_progress:
    ld [hl+], a
    dec b
    jr nz, .clear_progress
    ; the empty record: its bytes 0x40-0x44, the check byte and the marker
    ld a, $00
    ld [hl+], a
    ld a, $00
    ld [hl+], a
    ld a, $00
    ld [hl+], a
    ld a, $05
    ld [hl+], a
    ld a, $00
    ld [hl+], a
    ld a, $02
    ld [hl+], a
    ld a, $12
    ld [hl+], a
    ld a, $34
    ld [hl+], a
    ld a, $56
    ld [hl+], a
    ld a, $78
    ld [hl], a
    ld a, $80
    ld [sA278], a
    ld a, $06
    ld [sA277], a
    xor a
    ld [sA2C6], a
    ld a, $90
    ld [sA2D1], a
    ld a, $05
    ld [sA478], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $426C
.endbody

; Sub-state 4, the jump at the switch place: 12 frames up, erase mode toggled at the top, 32
; frames hanging (the frame draws the hanging figure), 11 frames down to the floor.
.body $426D, $42C7
.entry func_0c_426d
    ld a, $09
    ldh [hFFC6], a
    ld a, [sA278]
    dec a
    ld [sA278], a
    cp $2B
.assert $427A
    call z, func_0c_4291
.assert $427D
    ld a, [sA278]
    cp $2B
    jr c, .top
    ldh a, [hFFC0]
    sub $02
    ldh [hFFC0], a
    ret
.top:
    cp $0B
    jr nc, func_0c_4291.hang    ; the hang and the fall follow the toggle
    jr func_0c_4291.fall

; Erase mode on or off, the figure facing left; leaving erase mode also turns the Select option off.
.assert $4291
.entry func_0c_4291
    ld a, [sA2C6]
    xor $FF
    ld [sA2C6], a
    ld a, $FF
    ld [sA22B], a
    ld a, $08
    ld [sA460], a
    ld a, [sA2C6]
    and a
    ret nz
    ld [sA2E4], a
    ret

.hang:
    ld a, $FF
    ld [sA2C7], a
    ret
.fall:
    ldh a, [hFFC0]
    add $02
    ldh [hFFC0], a
    ld a, [sA278]
    and a
    ret nz
    ld a, $01
    ld [sA277], a
    ld a, $7C
    ld [hFFC0], a               ; three-byte form, to end at 0x42C7
    ret
.assert $42C8
.endbody

; Sub-state 3, walking left one pixel a frame until the countdown ends.
.body $42C8, $42F0
.entry func_0c_42c8
    ld a, $FF
    ld [sA22B], a
.assert $42CD
    call func_0c_440d
.assert $42D0
    ld a, [sA222]
    srl a
    srl a
    and $03
    add $05
    ldh [hFFC6], a
    ldh a, [hFFC2]
    dec a
    ldh [hFFC2], a
    ld a, [sA278]
    dec a
    ld [sA278], a
    ret nz
    ld a, $01
    ld [sA277], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $42F0
.endbody

; Sub-state 2, walking right one pixel a frame until the countdown ends.
.body $42F1, $4319
.entry func_0c_42f1
    ld a, $01
    ld [sA22B], a
.assert $42F6
    call func_0c_440d
.assert $42F9
    ld a, [sA222]
    srl a
    srl a
    and $03
    add $01
    ldh [hFFC6], a
    ldh a, [hFFC2]
    inc a
    ldh [hFFC2], a
    ld a, [sA278]
    dec a
    ld [sA278], a
    ret nz
    ld a, $01
    ld [sA277], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $4319
.endbody

; Sub-state 1, standing: the colour-variant switch first (its walk back left may start here),
; then Select for the option, a walk by Right or Left held alone, Down or Start to go into the
; file below, A at the switch place to jump.
.body $431A, $441C
.entry func_0c_431a
    ; the standing metasprite: 0 facing right (1), 4 facing left (0xFF)
    ld a, [sA22B]
    xor $FF
    add $02
    sla a
    ldh [hFFC6], a
    ret
.assert $4326
; The file-select figure's sub-state 1: standing, reading the joypad.
.entry func_0c_4326
    call func_0c_7158
.assert $4329
    cp $04
    jp z, func_0c_437d          ; a three-byte jump, to start the Select action at 0x437D
    ldh a, [hFF80]
    and $30
    jr z, .pressed
    ldh a, [hFF80]
    cp $10
    jr z, func_0c_4398
    cp $20
    jr z, func_0c_43b7
.pressed:
    ldh a, [hFF81]
    cp $80
    jr z, .into_file
    cp $08
    jr z, .into_file
    cp $01
    jr z, .jump
    jp func_0c_431a
.into_file:
    ldh a, [hFFC2]
    cp $80
    jp nc, func_0c_431a
    ld a, $05
    ld [sA277], a
    ld a, $40
    ld [sA278], a
    ld a, $05
    ld [sA460], a
    ret
.jump:
    ldh a, [hFFC2]
    cp $88
    jp nz, func_0c_431a
    ld a, $04
    ld [sA277], a
    ld a, $37
    ld [sA278], a
    ld a, $01
    ld [sA460], a
    ret
.assert $437D
; Select: the option on or off, but not in erase mode.
.entry func_0c_437d
    ld a, [sA2C6]
    and a
    ret nz
    ld a, [sA2E4]
    xor $FF
    and $01
    ld [sA2E4], a
    jp func_0c_431a
.end:
; Bytes that no path reaches.
.unreached .end, $4397
.org $4398
; Right held alone: a walk of 0x20 frames to the next place, or from the switch place on towards
; the screen's right edge.
.entry func_0c_4398
    ldh a, [hFFC2]
    cp $88
.assert $439C
    jp nc, func_0c_7186
    ld a, $02
    ld [sA277], a
    ld a, $20
    ld [sA278], a
.assert $43A9
; The walking figure's metasprite from the animation counter.
.entry func_0c_43a9
    ld a, [sA222]
    srl a
    srl a
    and $03
    add $01
    ldh [hFFC6], a
    ret
.assert $43B7
; Left held alone: a walk of 0x20 frames, not past the first file.
.entry func_0c_43b7
    ldh a, [hFFC2]
    cp $30
    jp c, func_0c_431a
    ld a, $03
    ld [sA277], a
    ld a, $20
    ld [sA278], a
    ld a, [sA222]
    srl a
    srl a
    and $03
    add $05
    ldh [hFFC6], a
    ret
.assert $43D6
; Sub-state 0: the figure drops in from the top, behind the background while high, 2 pixels a
; frame and 3 from Y 0x40 on, and stands on the floor facing right.
.entry func_0c_43d6
    ld a, $10
    ldh [hFFC6], a
    xor a
    ldh [hFFBB], a
    ldh a, [hFFC0]
    cp $30
    jr c, .high
    ld a, $0A
    ldh [hFFC6], a
    ld a, $01
    ldh [hFFBB], a
.high:
    ldh a, [hFFC0]
    cp $7C
    jr c, .fall
    ld a, $01
    ld [sA277], a
    ld [sA22B], a
    ld a, $7C
    ldh [hFFC0], a
    ret
.fall:
    add $02
    cp $40
    jr c, .store
    inc a
.store:
    ldh [hFFC0], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $440C
.org $440D
; The walking step: sA222 counts 0-11, so each walking metasprite lasts four frames.
.entry func_0c_440d
    ld a, [sA222]
    inc a
    cp $0C
    jr c, .store
    xor a
.store:
    ld [sA222], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $441C
.endbody

; The walk off the right edge from the switch place: 0x40 frames to X 0xC8, arming the
; colour-variant switch, which sends the figure back at the end.
.body $7186, $71A1
.entry func_0c_7186
    ldh a, [hFFC2]
    cp $C8
    jp nc, func_0c_431a
    ld a, $02
    ld [sA277], a
    ld a, $40
    ld [sA278], a
    ldh a, [hFFF6]
    and $0F
    add $10
    ldh [hFFF6], a
    jp func_0c_43a9
.assert $71A2
.endbody
