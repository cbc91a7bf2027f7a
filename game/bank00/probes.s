; Block-map probes (bank 0).
;
; The level's terrain is a map of 16 x 16-pixel blocks, one byte each, 48 rows of 256 at
; 0xB000-0xDFFF. The point lookup maps the probe point (Y at 0xFFB7/0xFFB8, X at 0xFFB9/0xFFBA,
; world pixels) to row (Y - 16) >> 4 and column (X - 8) >> 4 and leaves the block in A and
; 0xA20D. The ground probe tests two foot points, the side probes up to three heights at one X.
; The probes keep BC, DE and HL; their result is the carry flag.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $1E36, $1F2E
; the ground probe without its alignment test
.entry func_1e36
    push hl
    push de
    push bc
    jr func_1e3b.feet

.assert $1E3B
; Ground probe: near a block boundary, carry set when a solid block lies under one of the feet.
.entry func_1e3b
    push hl
    push de
    push bc
    ldh a, [hFFC0]          ; only within five pixels after a block boundary (counted from 4)
    sub $04
    and $0F
    cp $05
    jr nc, .done
.feet:
.assert $1E48
    ldh a, [hFFC0]
    add $2C
    ldh [hFFB7], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFB8], a
    ldh a, [hFFC2]
    add $0C
    ldh [hFFB9], a
    ldh a, [hFFC3]
    adc $00
    ldh [hFFBA], a
    call func_1efa
    cp $48
    jr c, .done
    ldh a, [hFFC2]          ; the second foot point, 8 pixels further right
    add $14
    ldh [hFFB9], a
    ldh a, [hFFC3]
    adc $00
    ldh [hFFBA], a
    call func_1efa
    cp $48
.done:
    pop bc
    pop de
    pop hl
    ret

.assert $1E7C
; Left wall probe at X + 0x0B: carry set when a solid block lies there at a tested height.
.entry func_1e7c
    push hl
    push de
    push bc
    ldh a, [hFFC2]
    add $0B
    ldh [hFFB9], a
    ldh a, [hFFC3]
    adc $00
    ldh [hFFBA], a
    jr side_probe_heights

.assert $1E8D
; Right wall probe at X + 0x14: carry set when a solid block lies there at a tested height.
.entry func_1e8d
    push hl
    push de
    push bc
    ldh a, [hFFC2]
    add $14
    ldh [hFFB9], a
    ldh a, [hFFC3]
    adc $00
    ldh [hFFBA], a

.assert $1E9C
side_probe_heights:
    ld a, [sA216]           ; the upper point counts only for a grown player form
    and a
    jr z, .middle
    ld a, [sA291]
    and a
    jr nz, .middle
    ldh a, [hFFC0]
    add $14
    ldh [hFFB7], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFB8], a
    call func_1efa
    cp $38
    jr c, .hit
    call func_1d75          ; collects blocks 0x48 and 0x49
.middle:
    ldh a, [hFFC0]
    add $20
    ldh [hFFB7], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFB8], a
    call func_1efa
    cp $38
    jr c, .hit
    call func_1d75
    ldh a, [hFFC0]
    add $28
    ldh [hFFB7], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFB8], a
    call func_1efa
    cp $38
    jr c, .hit
    call func_1d75
    scf
    ccf
    pop bc
    pop de
    pop hl
    ret
.hit:
    scf
    pop bc
    pop de
    pop hl
    ret

; A fixed answer in the lookup's form: a block at or above the side probes' threshold (no
; caller in the game).
.assert $1EF5
.entry func_1ef5
    ld a, $40
    cp $38
    ret

.assert $1EFA
; Block lookup at the probe point hFFB7/hFFB9: A = the block, also kept in sA20D.
.entry func_1efa
    ldh a, [hFFB7]          ; row page: ((Y - 16) >> 4) + 0xB0
    sub $10
    ld c, a
    ldh a, [hFFB8]
    sbc $00
    ld b, a
    ld a, b
    and $0F
    swap a
    ld b, a
    ld a, c
    and $F0
    swap a
    or b
    add $B0
    ld h, a
    ldh a, [hFFB9]          ; column: (X - 8) >> 4
    sub $08
    ld c, a
    ldh a, [hFFBA]
    sbc $00
    ld b, a
    ld a, b
    and $0F
    swap a
    ld b, a
    ld a, c
    and $F0
    swap a
    or b
    ld l, a
    ld a, [hl]
    ld [sA20D], a
    ret
.assert $1F2F
.endbody
