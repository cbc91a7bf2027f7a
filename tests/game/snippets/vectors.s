; Restart and interrupt vectors of the test image. Each interrupt handler counts its calls
; in HRAM (0xFF81 VBlank, 0xFF82 STAT, 0xFF83 timer, 0xFF84 serial, 0xFF85 joypad).
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $0000, $003F
.also $0070, $007F
.entry rst_00
    ret
.org $0008
.entry rst_08
    ret
.org $0010
.entry rst_10
    ret
.org $0018
.entry rst_18
    inc b               ; shows that the vector ran
    ret
.org $0020
.entry rst_20
    ret
.org $0028
.entry rst_28
    jp jump_table
.org $0030
.entry rst_30
    ret
.org $0038
.entry rst_38
    ret

; A restart into the body that holds its own vector.
.org $0070
t_rst_same:
    ld b, 0
    rst $18
    inc b
    ret

.body $0040, $006F
.entry int_vblank
    push af
    ldh a, [$ff81]
    inc a
    ldh [$ff81], a
    pop af
    reti
.org $0048
.entry int_lcd_stat
    push af
    ldh a, [$ff82]
    inc a
    ldh [$ff82], a
    pop af
    reti
.org $0050
.entry int_timer
    push af
    ldh a, [$ff83]
    inc a
    ldh [$ff83], a
    pop af
    reti
.org $0058
.entry int_serial
    push af
    ldh a, [$ff84]
    inc a
    ldh [$ff84], a
    pop af
    reti
.org $0060
.entry int_joypad
    push af
    ldh a, [$ff85]
    inc a
    ldh [$ff85], a
    pop af
    reti
.assert $0068

; The jump table through RST 0x28: A selects a word of the table that follows the RST; the
; routine chosen returns to the caller of the routine that executed the RST.
.body $0080, $00FF
jump_table:
    add a, a
    pop hl
    ld e, a
    ld d, 0
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    jp hl
