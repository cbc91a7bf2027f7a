; Loop-heavy routines that run across frames, and a loop between two bodies.
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $0500, $05FF

; The sum of the bytes 0xC000-0xDFFF into HL.
t_checksum:
    ld hl, 0
    ld de, $c000
    ld bc, $2000
.loop:
    ld a, [de]
    add a, l
    ld l, a
    jr nc, .no_carry
    inc h
.no_carry:
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .loop
    ret

; Copies 0xC000-0xCFFF to 0xD000-0xDFFF.
t_copy:
    ld hl, $c000
    ld de, $d000
    ld bc, $1000
.loop:
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .loop
    ret

; Rotates, BCD and CALLs in a loop over 0xC000-0xC3FF, writing back in place.
t_mix:
    ld hl, $c000
    ld bc, $0400
.loop:
    ld a, [hl]
    call .step
    ld [hl+], a
    dec bc
    ld a, b
    or c
    jr nz, .loop
    ret
.step:
    swap a
    rlca
    add a, $27
    daa
    push af
    sla a
    pop de
    xor d
    sbc a, e
    ret

.body $0600, $061F
; DE rounds of 256 iterations, each a jump from one body to the other and back.
t_pingpong:
    ld b, 0
    ld hl, $c000
pp_a:
    ld a, [hl]
    jp pp_b

.body $0620, $063F
pp_b:
    dec b
    jp nz, pp_a
    dec de
    ld a, d
    or e
    jp nz, pp_a
    ret
