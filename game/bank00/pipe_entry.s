; Pipe entry (bank 0): the earlier steps of the frame note in 0xA221 which pipe the player
; touches (1 a down-pipe top under the feet, 2 an up-pipe above the head, 3 a side pipe); this
; step checks the d-pad, or a conveyor's push, and the player's alignment, and starts the travel
; (0x10 down, 0x20 up, 0x30 right, 0x40 left) that the pipe travel 0x10EC then runs.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $1189, $126E
; Pipe entry: with the pipe touched this frame, the d-pad and the alignment right, a travel starts.
.entry func_1189
    ld a, [sA221]
    and a
    ret z
    cp $01
    jr nz, .up_pipe
    ldh a, [hFF80]          ; down: Down held, X mod 0x20 within 0x15-0x1B
    bit 7, a
    ret z
    ldh a, [hFFC2]
    bit 4, a
    ret z
    and $0F
    sub $05
    cp $07
    ret nc
    ld a, $10
    ld [sA221], a
    ld a, $05
    ld [sA460], a
    xor a                   ; no crouch, no projectiles, at rest
    ld [sA291], a
    ld [sA880], a
    ld [sA890], a
    ld a, $80
    ld [sA200], a
    ret

.up_pipe:
    cp $02
    jr nz, .side_pipe
    ldh a, [hFF80]          ; up: Up held, the same alignment
    bit 6, a
    ret z
    ldh a, [hFFC2]
    bit 4, a
    ret z
    and $0F
    sub $05
    cp $07
    ret nc
    ld a, $20
    ld [sA221], a
    ldh a, [hFFC0]          ; two pixels up at once
    sub $02
    ldh [hFFC0], a
    ldh a, [hFFC1]
    sbc $00
    ldh [hFFC1], a
    ld a, $05
    ld [sA460], a
    xor a
    ld [sA291], a
    ld [sA880], a
    ld [sA890], a
    ld a, $80
    ld [sA200], a
    ret

; A side pipe goes the way of the button held (Right first) or of the conveyor, whichever side
; was touched.
.side_pipe:
    cp $03
    jr nz, .left
    ld a, [sA2C8]           ; levels whose right side opens only at the screen's right end
    and a
    jr z, .conveyor_right
    ldh a, [hFFCA]
    cp $B0
    jr c, .left
.conveyor_right:
    ld a, [sA28A]
    cp $01
    jr z, .enter_right
    ldh a, [hFF80]
    bit 4, a
    jr z, .left
    ld a, [sA214]           ; by the button only from the ground
    and a
    ret z
    ld a, [sA2E0]
    and a
    ret nz
.enter_right:
    ld a, $30
    ld [sA221], a
    xor a
    ld [sA291], a
    ld [sA880], a
    ld [sA890], a
    ld a, $80
    ld [sA200], a
    ld a, [sA2DC]           ; silent during a scripted run
    and a
    ret nz
    ld a, $05
    ld [sA460], a
    ret

.left:
    ld a, [sA28A]
    cp $FF
    jr z, .enter_left
    ldh a, [hFF80]
    bit 5, a
    ret z
    ld a, [sA214]
    and a
    ret z
.enter_left:
    ld a, $40
    ld [sA221], a
    ld a, $05
    ld [sA460], a
    xor a
    ld [sA291], a
    ld [sA880], a
    ld [sA890], a
    ld a, $80
    ld [sA200], a
    ret
.assert $1269
; Bytes before the button flags that no path reaches.
.unreached $1269, $126E
.endbody
