; The player's horizontal speed and motion (bank 0). The speed byte sA200 is 0x80 at rest,
; above it to the right; a speed table gives the pixels of each of eight frame phases from
; sA200 on, so a speed can move the player by fractions of a pixel per frame.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Speed and facing from Right and Left (Right wins when both are held): 8 a frame up to the walk
; cap (0xBF right, 0x48 left; 0xB8 right in the air) or, running (B held without an ability, or
; in the air with the movement mode off past the walk band), to 0xF3 right and 0x08 left.
.body $1701, $17D9
.entry func_1701
    ld a, [sA24F]               ; walked automatically: facing right, walking on the ground
    and a
    jr z, .steer
    ld a, $01
    ld [sA22B], a
    ld a, $80
    ld [sA200], a
    ld a, [sA214]
    and a
    ret z
    ld a, $B8
    ld [sA200], a
    ret
.steer:
    ld a, [sA2B3]               ; no steering while the screen shakes, crouching or pushed
    and a
    ret nz
    ld a, [sA291]
    and a
    ret nz
    ld a, [sA218]
    and a
    ret nz
    ldh a, [hFF80]
    bit 4, a
    jr z, .left
    ld a, $01
    ld [sA22B], a
    ld a, [sA200]
    add $08
    ld [sA200], a
    ld a, [sA26D]
    and a
    jr nz, .right_ground
    ld a, [sA214]
    and a
    jr nz, .right_ground
    ld a, [sA200]               ; in the air: into the band 0xC0-0xCF is pulled back
    and $F0
    cp $C0
    jr nz, .right_run
    ld a, $B8
    ld [sA200], a
    ret
.right_ground:
    ld a, [sA287]
    and a
    jr nz, .right_walk
    ldh a, [hFF80]
    bit 1, a
    jr nz, .right_run
.right_walk:
    ld a, [sA200]
    cp $C0
    ret c
    ld a, $BF
    ld [sA200], a
    ret
.right_run:
    ld a, [sA200]
    cp $F4
    ret c
    ld a, $F3
    ld [sA200], a
    ret
.left:
    ldh a, [hFF80]
    bit 5, a
    ret z
    ld a, $FF
    ld [sA22B], a
    ld a, [sA200]
    sub $08
    ld [sA200], a
    ld a, [sA26D]
    and a
    jr nz, .left_ground
    ld a, [sA214]
    and a
    jr nz, .left_ground
    ld a, [sA200]
    and $F0
    cp $40
    jr nz, .left_run
    ld a, $48
    ld [sA200], a
    ret
.left_ground:
    ld a, [sA287]
    and a
    jr nz, .left_walk
    ldh a, [hFF80]
    bit 1, a
    jr nz, .left_run
.left_walk:
    ld a, [sA200]
    cp $48
    ret nc
    ld a, $48
    ld [sA200], a
    ret
.left_run:
    ld a, [sA200]
    cp $08
    ret nc
    ld a, $08
    ld [sA200], a
    ret
.end:
.unreached .end, $17D9
.endbody

; The home bank's speed table, used while the movement mode is on or the player stands in a
; region (bank 1's tables otherwise): 256 steps, read from sA200 + the frame phase.
.data $1AFF, $1BFE

; A narrower variant that nothing calls: 0x60-0xA7 without a run.
.body $17DA, $181B
.entry func_17da
    ldh a, [hFF80]
    bit 4, a
    jr z, .left
    ld a, $01
    ld [sA22B], a
    ld a, [sA200]
    add $08
    ld [sA200], a
    cp $A8
    ret c
    ld a, $A7
    ld [sA200], a
    ret
.left:
    ldh a, [hFF80]
    bit 5, a
    ret z
    ld a, $FF
    ld [sA22B], a
    ld a, [sA200]
    sub $08
    ld [sA200], a
    cp $60
    ret nc
    ld a, $60
    ld [sA200], a
    ret
.end:
.unreached .end, $181B
.endbody

; The player's X moved by this frame's step of the speed table (added to the push-out already in
; sA202), then the wall probe on the side of the move; a blocked move is undone and stops the
; player, and a side pipe (block 0x0C-0x0F) is noted for the pipe entry.
.body $181C, $18AB
.entry func_181c
    ldh a, [hFFC2]
    ld [sA227], a
    ldh a, [hFFC3]
    ld [sA228], a
    ld hl, $1AFF                ; the home table, unless bank 1's fits better
    ld a, [sA24F]
    and a
    jr nz, .banked_table
    ld a, [sA26D]
    and a
    jr nz, .read
    ld a, [sA287]
    bit 1, a
    jr z, .banked_table
    ld a, [sA214]
    and a
    jr nz, .read
.banked_table:
    call func_1a95
.read:
    ldh a, [hFF97]              ; entry sA200 + frame phase, in 8 bits
    and $07
    ld b, a
    ld a, [sA200]
    add b
    ld e, a
    ld d, $00
    call func_1a86              ; B = the step
    ld a, [sA202]
    ld [sA219], a
    add b
    ld [sA202], a
    add $10                     ; X + (step + 0x10) - 0x10: a step of -0x10 to +0xEF
    ld b, a
    ldh a, [hFFC2]
    add b
    ldh [hFFC2], a
.assert $1866
    ldh a, [hFFC3]              ; its operand bytes read C3 CE 00 from 0x1867
    adc $00
    ldh [hFFC3], a
    ldh a, [hFFC2]
    sub $10
    ldh [hFFC2], a
.assert $1872
    ldh a, [hFFC3]              ; its operand bytes read C3 DE 00 from 0x1873
    sbc $00
    ldh [hFFC3], a
.assert $1878
    ld a, [sA202]               ; from the C3 before it, 0x1877 reads C3 FA 02
    bit 7, a
    jr nz, .probe_left
.assert $187F
    call func_1e8d
    jr c, .blocked
    jr .probed
.probe_left:
.assert $1886
    call func_1e7c
.probed:
    ret nc
.blocked:
    ld hl, sA227                ; back to the X before this step
    ld a, [hl+]
    ldh [hFFC2], a
    ld a, [hl]
    ldh [hFFC3], a
    ld a, [sA219]
    ld [sA202], a
    ld a, $80
    ld [sA200], a
    ld a, [sA20D]               ; a side pipe (blocks 0x0C-0x0F) is noted for the pipe entry
    and $FC
    cp $0C
    ret nz
    ld a, $03
    ld [sA221], a
    ret
.assert $18AC
.endbody
