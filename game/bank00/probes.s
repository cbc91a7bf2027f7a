; Block-map probes (bank 0).
;
; The level's terrain is a map of 16 x 16-pixel blocks, one byte each, 48 rows of 256 at
; 0xB000-0xDFFF. The point lookup maps the probe point (Y at 0xFFB7/0xFFB8, X at 0xFFB9/0xFFBA,
; world pixels) to row (Y - 16) >> 4 and column (X - 8) >> 4 and leaves the block in A and
; 0xA20D. The ground probe tests two foot points, the side probes up to three heights at one X.
; The probes keep BC, DE and HL; their result is the carry flag.

.bank 0
.body $1E36, $1F2E
; the ground probe without its alignment test
.entry func_1e36
ground_probe_unaligned:
    push hl
    push de
    push bc
    jr ground_probe.feet

.assert $1E3B
.entry func_1e3b
ground_probe:
    push hl
    push de
    push bc
    ldh a, [$C0]            ; only within five pixels after a block boundary (counted from 4)
    sub $04
    and $0F
    cp $05
    jr nc, .done
.feet:
.assert $1E48
    ldh a, [$C0]
    add $2C
    ldh [$B7], a
    ldh a, [$C1]
    adc $00
    ldh [$B8], a
    ldh a, [$C2]
    add $0C
    ldh [$B9], a
    ldh a, [$C3]
    adc $00
    ldh [$BA], a
    call point_lookup
    cp $48
    jr c, .done
    ldh a, [$C2]            ; the second foot point, 8 pixels further right
    add $14
    ldh [$B9], a
    ldh a, [$C3]
    adc $00
    ldh [$BA], a
    call point_lookup
    cp $48
.done:
    pop bc
    pop de
    pop hl
    ret

.assert $1E7C
.entry func_1e7c
side_probe_near:
    push hl
    push de
    push bc
    ldh a, [$C2]
    add $0B
    ldh [$B9], a
    ldh a, [$C3]
    adc $00
    ldh [$BA], a
    jr side_probe_heights

.assert $1E8D
.entry func_1e8d
side_probe_far:
    push hl
    push de
    push bc
    ldh a, [$C2]
    add $14
    ldh [$B9], a
    ldh a, [$C3]
    adc $00
    ldh [$BA], a

.assert $1E9C
side_probe_heights:
    ld a, [$A216]           ; the upper point counts only for a grown player form
    and a
    jr z, .middle
    ld a, [$A291]
    and a
    jr nz, .middle
    ldh a, [$C0]
    add $14
    ldh [$B7], a
    ldh a, [$C1]
    adc $00
    ldh [$B8], a
    call point_lookup
    cp $38
    jr c, .hit
    call $1D75              ; collects blocks 0x48 and 0x49
.middle:
    ldh a, [$C0]
    add $20
    ldh [$B7], a
    ldh a, [$C1]
    adc $00
    ldh [$B8], a
    call point_lookup
    cp $38
    jr c, .hit
    call $1D75
    ldh a, [$C0]
    add $28
    ldh [$B7], a
    ldh a, [$C1]
    adc $00
    ldh [$B8], a
    call point_lookup
    cp $38
    jr c, .hit
    call $1D75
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
.entry func_1efa
point_lookup:
    ldh a, [$B7]            ; row page: ((Y - 16) >> 4) + 0xB0
    sub $10
    ld c, a
    ldh a, [$B8]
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
    ldh a, [$B9]            ; column: (X - 8) >> 4
    sub $08
    ld c, a
    ldh a, [$BA]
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
    ld [$A20D], a
    ret
.assert $1F2F
.endbody
