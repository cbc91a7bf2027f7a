; The boss parts' animation: the shape number hFFDB and the attribute bits hFFDD/hFFDE change in
; small fixed rhythms. Each routine acts only on passes where the engine counter hFFF0 is a
; multiple of its rhythm (2 to 32 passes) and returns at once on the others.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $72E8, $7419
.also $7554, $7576
; Shape bit 0 toggled every 16, 8, 2 or 4 passes.
.entry func_02_72e8
    ldh a, [hFFF0]
    and $0F
    ret nz
    jr shape_toggle_1
; Every 8 passes the shape's bit 0 toggles (hFFDB XOR 1).
.entry func_02_72ef
    ldh a, [hFFF0]
    and $07
    ret nz
    jr shape_toggle_1
; Every 2 passes the shape's bit 0 toggles (hFFDB XOR 1).
.entry func_02_72f6
    ldh a, [hFFF0]
    and $01
    ret nz
    jr shape_toggle_1
; Every 4 passes the shape's bit 0 toggles (hFFDB XOR 1).
.entry func_02_72fd
    ldh a, [hFFF0]
    and $03
    ret nz
shape_toggle_1:
    ldh a, [hFFDB]
    xor $01
    ldh [hFFDB], a
    ret
.assert $7309
; Shape toggled with 0x06 every 4 passes, with 0x0B every 8.
.entry func_02_7309
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDB]
    xor $06
    ldh [hFFDB], a
    ret
; Every 8 passes the shape toggles by 0x0B (hFFDB XOR 0x0B).
.entry func_02_7315
    ldh a, [hFFF0]
    and $07
    ret nz
    ldh a, [hFFDB]
    xor $0B
    ldh [hFFDB], a
    ret
.assert $7321
; Every 8 passes: the last boss's parts are written once more (once, until hFFF5 holds another
; value than 1), and the shape toggled with 0x1F.
.entry func_02_7321
    ldh a, [hFFF0]
    and $07
    ret nz
    jp parts_reload
.assert $7329
; Bytes after the jump that nothing reaches.
.unreached $7329, $732C
.org $732D
; Shape toggled with 0x31 every 8 passes.
.entry func_02_732d
    ldh a, [hFFF0]
    and $07
    ret nz
    ldh a, [hFFDB]
    xor $31
    ldh [hFFDB], a
    ret
.assert $7339
; Four-phase wobble every 4 passes: the shape moves by the table entry of the new phase.
.entry func_02_7339
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFEA]
    inc a
    cp $04
    jr nz, .phase
    ld a, $00           ; LD A,0: lands the table at 0x7356
.phase:
    ldh [hFFEA], a
    ld e, a
    ld d, $00
    ld hl, $7356
    add hl, de
    ldh a, [hFFDB]
    add a, [hl]
    ldh [hFFDB], a
    ret
.assert $7356
.data $7356, $7359
.org $735A
; Four-phase wobble with mirroring: the phase wrapping to 0 clears the mirror bit and then reads
; the table by the new attribute byte (0 when no other bit is set); phase 3 sets it again.
.entry func_02_735a
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFEA]
    inc a
    ldh [hFFEA], a
    cp $04
    jr nz, .phase
    xor a
    ldh [hFFEA], a
    ldh a, [hFFDD]
    res 5, a
    ldh [hFFDD], a
.phase:
    ld e, a
    ld d, $00
    ld hl, $7388
    add hl, de
    ldh a, [hFFDB]
    add a, [hl]
    ldh [hFFDB], a
    ldh a, [hFFEA]
    cp $03
    ret nz
    ld hl, hFFDD
    set 5, [hl]
    ret
.assert $7388
.data $7388, $738B
.org $738C
; Five-phase cycle every 2 passes, turning round at phases 3 and 0.
.entry func_02_738c
    ldh a, [hFFF0]
    rra
    ret c
    ldh a, [hFFEA]
    inc a
    ldh [hFFEA], a
    ld e, a
    cp $03
    jr z, .turn
    cp $05
    jr nz, .shape
    xor a               ; the cycle starts again
    ldh [hFFEA], a
    ld e, a
.turn:
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
.shape:
    ld d, $00
    ld hl, $73B4
    add hl, de
    ldh a, [hFFDB]
    add a, [hl]
    ldh [hFFDB], a
    ret
.assert $73B4
.data $73B4, $73B8
.org $73B9
; Runs of shapes base+1, +2, +3, base: every 2 passes (0x73B9) or every 4 (0x73C0); 0x73D7 runs
; eight shapes every 4 passes.
.entry func_02_73b9
    ldh a, [hFFF0]
    and $01
    ret nz
    jr run_of_4
; Every 4 passes a step of the four-shape run: hFFDB +1, +1, +1, then -3.
.entry func_02_73c0
    ldh a, [hFFF0]
    and $03
    ret nz
run_of_4:
    ld hl, hFFEA
    inc [hl]
    ld a, [hl]
    cp $04
    jr nz, run_next_shape
    ld [hl], $00
    ld l, low(hFFDB)
    ld a, [hl]
    sub $03
    ld [hl], a
    ret
.assert $73D7
; Every 4 passes a step of the eight-shape run: hFFDB +1 seven times, then -7.
.entry func_02_73d7
    ldh a, [hFFF0]
    and $03
    ret nz
    ld hl, hFFEA
    inc [hl]
    ld a, [hl]
    cp $08
    jr nz, run_next_shape
    ld [hl], $00
    ld hl, hFFDB
    ld a, [hl]
    sub $07
    ld [hl], a
    ret
run_next_shape:
    ld hl, hFFDB
    inc [hl]
    ret
.assert $73F4
; Turning round: every 4, 32 or 16 passes.
.entry func_02_73f4
    ldh a, [hFFF0]
    and $03
    ret nz
    jr turn_round
; Every 32 passes the part turns round (hFFDD XOR 0x20).
.entry func_02_73fb
    ldh a, [hFFF0]
    and $1F
    ret nz
    jr turn_round
; Every 16 passes the part turns round (hFFDD XOR 0x20).
.entry func_02_7402
    ldh a, [hFFF0]
    and $0F
    ret nz
turn_round:
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $740E
; Flashing: attribute bit 3 toggled every 4 passes.
.entry func_02_740e
    ldh a, [hFFF0]
    and $03
    ret nz
    ldh a, [hFFDE]
    xor $08
    ldh [hFFDE], a
    ret
.assert $741A

.org $7554
parts_reload:
    ldh a, [hFFF5]
    cp $01
    jr z, .toggle
    ld a, $01
    ld [sAFC1], a
    ld a, $06
    ld [sAFC5], a
    ld a, $52
    ld [sAFCA], a
.assert $7569
    call func_02_4e6c
.assert $756C
    ld a, $01
    ldh [hFFF5], a
.toggle:
    ldh a, [hFFDB]
    xor $1F
    ldh [hFFDB], a
    ret
.assert $7577
.endbody
